// The time-of-day backdrop: a fixed background for morning, evening or night with five small
// parts on top, each cross-fading endlessly through the three phases of its picture and shown
// only while a story parameter allows it, so the place changes as the play-through goes on.
#pragma once

#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"

class CLayeredBackdrop {
 public:
  static constexpr int kPartCount = 5;
  enum TimeOfDay : int { kMorning = 0, kEvening = 1, kNight = 2 };

  CLayeredBackdrop() = default;
  virtual ~CLayeredBackdrop() = default;
  CLayeredBackdrop(const CLayeredBackdrop&) = delete;
  CLayeredBackdrop& operator=(const CLayeredBackdrop&) = delete;

  // The seven pictures of the time of day; any other type loads nothing. True when the
  // background loaded; each picture that does not load is left empty with one log line.
  bool Load(int type);
  // Everything but the extra picture, which stays until the next load.
  void Release();
  void Update();
  void Draw();

  bool IsLoaded() { return m_Background.IsCreated(); }
  // Whether Draw paints the whole screen opaquely: the background is drawn first, at (0, 0), in
  // full alpha, so it does when the picture is at least screen-sized and has no transparent
  // pixel (on the Direct3D renderer, whose draw sets its own blending).
  bool CoversScreen() { return m_OpaqueBackground && m_Background.IsCreated(); }
  int GetPhase(int part) const { return m_Phases[part]; }
  const IInterpolator& GetFade(int part) const { return m_Fades[part]; }

 private:
  CImage m_Background;
  CImage m_Parts[kPartCount];
  CCellImage m_Cells[kPartCount];
  CImage m_Extra;
  bool m_OpaqueBackground = false;
  int32_t m_Phases[kPartCount] = {};
  CLinearInterpolator m_Fades[kPartCount];
};
