// Helpers of the software effect suites: images that record their change notifications, solid
// and seeded images, and pixel reads by position.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/software/MemorySurface.h"
#include "engine/software/tests/SurfaceTestSupport.h"
#include "platform/kernel/Time.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace softfx_test {

using namespace cpuimage_test;

inline std::string Show(const RECT& r) {
  return std::string("{").append(std::to_string(r.left)).append(", ").append(std::to_string(r.top)).append(", ")
      .append(std::to_string(r.right)).append(", ").append(std::to_string(r.bottom)).append("}");
}

// A memory image that keeps every change notification it receives, by kind.
class CRecordingSurface : public CMemorySurface {
 public:
  struct Note {
    char kind;  // 'b' blit, 's' stretch, 'e' effect, 't' placed transition
    RECT rect;
    int opacity;
    int trailing;
  };
  std::vector<Note> notes;

  int OnStretchBlt(CSurface*, const RECT*, const RECT*, const RECT*, int opacity, int trailing, int l, int t, int r,
                   int b) override {
    notes.push_back({'s', RECT{l, t, r, b}, opacity, trailing});
    return 0;
  }
  int OnBlt(CSurface*, const POINT*, const RECT*, const RECT*, int opacity, int trailing, int l, int t, int r,
            int b) override {
    notes.push_back({'b', RECT{l, t, r, b}, opacity, trailing});
    return 0;
  }
  int OnEffect(CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*, int progress,
               int l, int t, int r, int b) override {
    notes.push_back({'e', RECT{l, t, r, b}, 0, progress});
    return 0;
  }
  int OnTransition(CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const POINT*, const SIZE*,
                   const SIZE*, const RECT*, int progress, int l, int t, int r, int b) override {
    notes.push_back({'t', RECT{l, t, r, b}, 0, progress});
    return 0;
  }
  std::string Kinds() const {
    std::string s;
    for (const Note& n : notes) s += n.kind;
    return s;
  }
};

// Every pixel of the image one raw value.
inline void Solid(CSurface& image, uint32_t value) {
  int width = 0, height = 0;
  image.GetSize(&width, &height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetRaw(image, x, y, value);
}

// A raw value that names its pixel: distinct for every (x, y) of a small image.
inline uint32_t Tag(int x, int y, uint32_t base) { return base + static_cast<uint32_t>(y * 64 + x + 1); }

inline void Tagged(CSurface& image, uint32_t base) {
  int width = 0, height = 0;
  image.GetSize(&width, &height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetRaw(image, x, y, Tag(x, y, base));
}

// Holds the millisecond clock still, so every random pattern drawn meanwhile is the same.
class StillClock {
 public:
  explicit StillClock(DWORD ms) { platform::SetManualClock(true, ms); }
  ~StillClock() { platform::SetManualClock(false); }
  StillClock(const StillClock&) = delete;
  StillClock& operator=(const StillClock&) = delete;
};

class SoftEffectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureBlendTables(); }
};

}  // namespace softfx_test
