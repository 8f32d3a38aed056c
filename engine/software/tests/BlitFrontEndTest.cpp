/*
 * Drives the drawing calls of memory surfaces and checks two results: the pixels written and the
 * change notifications sent. Recording stores each notification with its rectangle and whether it
 * came from a copy or a stretch. The tests use this to tell which path a call took, and whether it
 * stopped before notifying at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/software/MemorySurface.h"
#include "engine/software/tests/SurfaceTestSupport.h"

using namespace cpuimage_test;

namespace {

// Records the change notifications it receives; it can also ask for smooth scaling as a source.
class Recording : public CMemorySurface {
 public:
  struct Note {
    bool stretch;
    RECT changed;
  };
  std::vector<Note> notes;

  void SetSmoothing(bool on) { m_Smoothing = on; }
  // Keeps just the changed rectangle, the last four arguments, and does not forward to the base
  // class.
  int OnBlt(CSurface*, const POINT*, const RECT*, const RECT*, int, int, int l, int t, int r, int b) override {
    notes.push_back({false, RECT{l, t, r, b}});
    return 0;
  }
  int OnStretchBlt(CSurface*, const RECT*, const RECT*, const RECT*, int, int, int l, int t, int r,
                   int b) override {
    notes.push_back({true, RECT{l, t, r, b}});
    return 0;
  }
};

class BlitFrontEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureBlendTables(); }
  // Fresh surfaces for each test mean the notes start empty. The source is larger than the
  // destination, so drawing it whole must clip.
  void SetUp() override {
    ASSERT_TRUE(source_.Create(100, 50, 32, false));
    ASSERT_TRUE(destination_.Create(64, 32, 32, false));
    FillRandom(source_, 11);
    destination_.FillAll(0);
  }
  Recording source_, destination_;
};

TEST_F(BlitFrontEndTest, DrawAllAtANegativePointShowsTheSourcesMiddle) {
  destination_.DrawAll(&source_, -10, -5, 255);
  for (int y = 0; y < 32; ++y) {
    // At (-10, -5) destination pixel (0, 0) shows source pixel (10, 5), and (63, 31) shows (73,
    // 36).
    for (int x = 0; x < 64; ++x) ASSERT_EQ(Raw(destination_, x, y), Raw(source_, x + 10, y + 5)) << x << "," << y;
  }
  ASSERT_EQ(destination_.notes.size(), 1u);
  EXPECT_FALSE(destination_.notes[0].stretch);
  EXPECT_TRUE(Same(destination_.notes[0].changed, RECT{0, 0, 64, 32}));
}

TEST_F(BlitFrontEndTest, EmptyRequestsDrawNothing) {
  // The first rectangle has left equal to right, the second has its bottom above its top, and the
  // third call has no source.
  destination_.Draw(&source_, 0, 0, 5, 0, 5, 10, 255);
  destination_.Draw(&source_, 0, 0, 0, 0, 10, -1, 255);
  destination_.Draw(nullptr, 0, 0, 0, 0, 10, 10, 255);
  EXPECT_TRUE(destination_.notes.empty()) << "Draw checks before it blits";

  POINT point{0, 0};
  // The clip's right of -1 lies left of its left edge, so nothing survives clipping and the
  // reported rectangle is all zeros.
  RECT sourceRect{0, 0, 10, 10}, clip{0, 0, -1, 100};
  destination_.Blt(&source_, &point, &sourceRect, &clip, 255, 0);
  EXPECT_EQ(Raw(destination_, 0, 0), 0u);
  ASSERT_EQ(destination_.notes.size(), 1u) << "Blt always notifies";
  EXPECT_TRUE(Same(destination_.notes[0].changed, RECT{0, 0, 0, 0}));
}

TEST_F(BlitFrontEndTest, BltRectCopiesEqualSizesAndStretchesOthers) {
  RECT whole{0, 0, 64, 32};
  // A 1-pixel-wide source stretched to 10 draws nothing: a stretch needs 2 x 2 on both sides.
  EXPECT_EQ(destination_.BltRect(&source_, RECT{0, 0, 10, 10}, RECT{3, 0, 4, 10}, whole, 255), 0);
  EXPECT_EQ(Raw(destination_, 5, 5), 0u);
  // The stretch path notifies even though it wrote no pixel.
  ASSERT_EQ(destination_.notes.size(), 1u);
  EXPECT_TRUE(destination_.notes[0].stretch);
  // At equal size the same column is copied, smoothing or not.
  source_.SetSmoothing(true);
  destination_.BltRect(&source_, RECT{0, 0, 1, 10}, RECT{3, 0, 4, 10}, whole, 255);
  EXPECT_EQ(Raw(destination_, 0, 9), Raw(source_, 3, 9));
  EXPECT_FALSE(destination_.notes.back().stretch);
  // Rectangles that are empty or end left of or above the origin draw nothing.
  const size_t before = destination_.notes.size();
  EXPECT_EQ(destination_.BltRect(&source_, RECT{0, 0, 0, 10}, RECT{0, 0, 10, 10}, whole, 255), 0);
  EXPECT_EQ(destination_.BltRect(&source_, RECT{-20, 0, -5, 10}, RECT{0, 0, 10, 10}, whole, 255), 0);
  EXPECT_EQ(destination_.BltRect(&source_, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, RECT{0, 0, 64, -2}, 255), 0);
  EXPECT_EQ(destination_.BltRect(nullptr, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, whole, 255), 0);
  // Unlike Blt, BltRect turns these requests down before any notification goes out.
  EXPECT_EQ(destination_.notes.size(), before);
}

TEST_F(BlitFrontEndTest, TheSourcesSmoothingSwitchChoosesTheStretch) {
  Recording gradient;
  ASSERT_TRUE(gradient.Create(2, 2, 32, false));
  // Column 0 holds 0 and column 1 holds 0xC8, so an interpolated pixel is easy to tell from a
  // copied one.
  for (int y = 0; y < 2; ++y) SetRaw(gradient, 0, y, 0), SetRaw(gradient, 1, y, 0xC8);
  RECT whole{0, 0, 64, 32};
  destination_.BltRect(&gradient, RECT{0, 0, 3, 2}, RECT{0, 0, 2, 2}, whole, 255);
  EXPECT_EQ(Raw(destination_, 1, 0), 0u) << "nearest";
  gradient.SetSmoothing(true);
  destination_.BltRect(&gradient, RECT{0, 0, 3, 2}, RECT{0, 0, 2, 2}, whole, 255);
  // The middle of three pixels falls midway between the two columns: (0 + 200) / 2 = 100, which is
  // 0x64.
  EXPECT_EQ(Raw(destination_, 1, 0), 0x64u) << "smooth";
}

TEST_F(BlitFrontEndTest, DrawStretchedClipsWhatHangsOffTheDestination) {
  Recording small, wide;
  ASSERT_TRUE(small.Create(3, 2, 32, false));
  ASSERT_TRUE(wide.Create(8, 2, 32, false));
  for (int x = 0; x < 3; ++x) SetRaw(small, x, 0, x + 1), SetRaw(small, x, 1, x + 1);
  wide.FillAll(0);
  // The target is 8 wide, from -2 to 6, with two columns hanging off the left. Clipping must not
  // change the scale, so the visible columns must match columns 2 to 7 of the unclipped stretch
  // into wide.
  destination_.DrawStretched(&small, -2, 0, 6, 2, 0, 0, 3, 2, 255);
  wide.DrawStretched(&small, 0, 0, 8, 2, 0, 0, 3, 2, 255);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Raw(destination_, x, 0), Raw(wide, x + 2, 0)) << x;
  ASSERT_EQ(destination_.notes.size(), 1u);
  EXPECT_TRUE(Same(destination_.notes[0].changed, RECT{0, 0, 6, 2})) << "the stretch reports what it may touch";
  // A bottom above the top returns 0 and adds no note.
  EXPECT_EQ(destination_.DrawStretched(&small, 0, 0, 6, -1, 0, 0, 3, 2, 255), 0);
  EXPECT_EQ(destination_.notes.size(), 1u);
}

}  // namespace
