// Every full-screen transition id run for 60 frames between two different pictures, as a scene
// node drives the player, on a device with render-target textures and on one limited to
// 512 x 512 textures. Whatever a transition draws in between, each frame must define the whole
// screen, and the frame after the end must show exactly the new picture: a transition that
// leaves a state, a target or a viewport behind spoils it.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/effects/ScreenTransition.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/graphics/D3DTiledImage.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kCell = 40;
constexpr int kFrames = 60;
// What the back buffer holds before each frame: the screen of a frame before, which no frame
// may show. Neither picture contains it.
constexpr uint32_t kStale = 0xFF00FFu;

uint32_t Mix(uint32_t seed, uint32_t index) {
  uint32_t value = seed * 0x9E3779B1u ^ (index + 1) * 0x85EBCA77u;
  value ^= value >> 15;
  value *= 0xC2B2AE3Du;
  value ^= value >> 13;
  value &= 0xFFFFFFu;
  return value == kStale ? value ^ 1u : value;
}

// A picture of 40 x 40 cells crossed by one-pixel lines, so that a shift, a stretch or a
// filtered sample of any size shows.
struct Pattern {
  uint32_t seed;

  uint32_t Cell(int cx, int cy) const { return Mix(seed, static_cast<uint32_t>(cy * 100 + cx)); }
  uint32_t Row(int cy) const { return Mix(seed ^ 0x5555u, static_cast<uint32_t>(cy)); }
  uint32_t Column(int cx) const { return Mix(seed ^ 0xAAAAu, static_cast<uint32_t>(cx)); }

  uint32_t At(int x, int y) const {
    if (x % kCell == 17) return Column(x / kCell);
    if (y % kCell == 23) return Row(y / kCell);
    return Cell(x / kCell, y / kCell);
  }
  bool Paint(CD3DTiledImage& image) const {
    if (!image.Create(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false)) return false;
    bool painted = true;
    for (int cy = 0; cy < kHeight / kCell; ++cy)
      for (int cx = 0; cx < kWidth / kCell; ++cx)
        painted &= image.FillRect(0xFF000000u | Cell(cx, cy), cx * kCell, cy * kCell, (cx + 1) * kCell,
                                  (cy + 1) * kCell);
    for (int cy = 0; cy < kHeight / kCell; ++cy)
      painted &= image.FillRect(0xFF000000u | Row(cy), 0, cy * kCell + 23, kWidth, cy * kCell + 24);
    for (int cx = 0; cx < kWidth / kCell; ++cx)
      painted &= image.FillRect(0xFF000000u | Column(cx), cx * kCell + 17, 0, cx * kCell + 18, kHeight);
    return painted;
  }
};

constexpr Pattern kOld{0x0123u}, kNew{0x4567u};

struct RunCase {
  int id;
  UINT textureSide;
};

std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) {
  return "Id" + std::to_string(info.param.id) + (info.param.textureSide >= 1024 ? "Textures" : "Copies");
}

class AllTransitionsTest : public transitiontest::TransitionRunTest, public ::testing::WithParamInterface<RunCase> {
 protected:
  void SetUp() override {
    TransitionRunTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartGraphics(GetParam().textureSide));
    ASSERT_TRUE(kOld.Paint(old_));
    ASSERT_TRUE(kNew.Paint(new_));
  }
  void TearDown() override {
    old_.Release();
    new_.Release();
    TransitionRunTest::TearDown();
  }

  // The first pixel of the back buffer (in rows from the top) for which good(x, y, colour) is
  // false, if any. The loop stays free of assertions: it runs for every pixel of every frame.
  template <class Good>
  void FirstBadPixel(Good&& good, std::optional<std::pair<int, int>>* bad, uint32_t* colour) {
    CD3DSurface back;
    ASSERT_TRUE(back.Attach(device_->GetBackBuffer()));
    D3DFORMAT format = back.GetFormat();
    ASSERT_TRUE(format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8) << format;
    ASSERT_EQ(back.GetSize(), std::pair(kWidth, kHeight));
    ASSERT_TRUE(back.Lock());
    const auto* bits = static_cast<const uint8_t*>(back.GetBits());
    bad->reset();
    for (int y = 0; y < kHeight && !*bad; ++y) {
      const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * back.GetPitch();
      for (int x = 0; x < kWidth; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + x * 4, 4);
        pixel &= 0xFFFFFFu;
        if (!good(x, y, pixel)) {
          *bad = std::pair(x, y);
          *colour = pixel;
          break;
        }
      }
    }
    back.Unlock();
  }

  CD3DTiledImage old_, new_;
};

TEST_P(AllTransitionsTest, SixtyFramesEndOnExactlyTheNewPicture) {
  const int id = GetParam().id;
  CTransitionPlayer player;
  ASSERT_TRUE(player.Create(id)) << GetScreenTransitionName(id);

  // As a scene node: the update that reaches 1024 ends the transition before its frame.
  for (int frame = 1; frame < kFrames; ++frame) {
    const int progress = kTransitionProgressEnd * frame / kFrames;
    PlayFrame(player, old_, new_, progress, 0xFF000000u | kStale);
    if (HasFailure()) return;
    std::optional<std::pair<int, int>> undrawn;
    uint32_t colour = 0;
    ASSERT_NO_FATAL_FAILURE(FirstBadPixel([](int, int, uint32_t pixel) { return pixel != kStale; }, &undrawn, &colour));
    ASSERT_FALSE(undrawn) << GetScreenTransitionName(id) << " frame " << frame << " (progress " << progress
                          << ") leaves " << undrawn->first << ", " << undrawn->second << " undrawn";
  }
  player.Release();

  ASSERT_NO_FATAL_FAILURE(ShowAlone(new_, 0xFF000000u | kStale));
  std::optional<std::pair<int, int>> wrong;
  uint32_t colour = 0;
  ASSERT_NO_FATAL_FAILURE(
      FirstBadPixel([](int x, int y, uint32_t pixel) { return pixel == kNew.At(x, y); }, &wrong, &colour));
  ASSERT_FALSE(wrong) << GetScreenTransitionName(id) << " after the end, at " << wrong->first << ", "
                      << wrong->second << ": " << std::hex << colour << " where the picture has "
                      << kNew.At(wrong->first, wrong->second);
}

std::vector<RunCase> AllCases() {
  std::vector<RunCase> cases;
  for (UINT side : {2048u, 512u})
    for (int id = 1; id <= kLastTransitionId; ++id) cases.push_back({id, side});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryId, AllTransitionsTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
