// A layer's key-frame animation: a small text, one key per line ("pos_x 400 0 60",
// "relative_scale 0.5 center center 10 30 quadratic"), turned into a list of keys, each an
// interpolator over one property from a start frame, and played one step per update.
//
// Parsing runs the values forward line by line from the layer's own, so relative keys add to
// what the earlier lines left, and what is left after the last line is what the layer holds
// once the list has played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/foundation/Interpolator.h"
#include "game/scenario/layers/TalkCgLayer.h"

class CTalkCgKeyList {
 public:
  enum KeyType : int32_t {
    kPositionX = 0,
    kPositionY = 1,
    kScale = 2,
    kScaleX = 3,
    kScaleY = 4,
    kRotation = 5,
    kAlpha = 6,
  };

  struct Key {
    int32_t type = kPositionX;
    IInterpolator* interpolator = nullptr;  // into the list's block of curves
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t start = 0;
  };

  // Longer lines are skipped whole: no key is that long, and the reader need not hold it.
  static constexpr size_t kMaxLineLength = 1024;

  CTalkCgKeyList() = default;
  CTalkCgKeyList(const CTalkCgKeyList&) = delete;
  CTalkCgKeyList& operator=(const CTalkCgKeyList&) = delete;

  // Clears the list (see Clear) and builds a new one for the layer; does not start it. owner
  // names the layer class in log lines; null parses quietly.
  TalkCgKeyResult Parse(CTalkCgLayer& layer, const std::string& text, const char* owner);
  // Stop, then forget every key.
  void Clear(CTalkCgLayer& layer);
  void Start(CTalkCgLayer& layer, bool loop);
  // A one-shot list is run to its end at once, so the layer takes its final values.
  void Stop(CTalkCgLayer& layer);
  bool IsPlaying() const { return m_Playing; }
  bool IsLooping() const { return m_Looping; }
  int64_t GetFrame() const { return m_Frame; }
  const std::vector<Key>& GetKeys() const { return m_Keys; }
  // One frame of playback; nothing while stopped.
  void Step(CTalkCgLayer& layer);

 private:
  static void _Apply(CTalkCgLayer& layer, const Key& key);

  // The curves of the keys, one block: key i plays m_Curves[i].
  using Curve = std::variant<CLinearInterpolator, CAccelInterpolator>;

  std::vector<Key> m_Keys;
  std::vector<Curve> m_Curves;
  bool m_Playing = false;
  bool m_Looping = false;
  int64_t m_Frame = 0;  // wide: a start frame may be near the int limit
};
