/*
 * Checks the two-image transitions: which image each pixel comes from at a given progress, how far
 * drawing and notifications reach, and what happens with unusable input. The fixture tags the old
 * and new images with different bases and clears a recording destination, so one raw read names
 * both the image and the source position. Transition covers the whole image, TransitionAt adds
 * placement, size and clip, and TransitionPlaced also accepts a missing image. Tests that need
 * another size call Make again, which also drops the notes recorded so far.
 */
#include <gtest/gtest.h>

#include "engine/effects/RuleImage.h"
#include "engine/software_effects/RuleBlit.h"
#include "engine/software_effects/SoftTransitionOp.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

// Tags of a 64 x 64 image add at most 4096 (0x1000) to the base, so the bits under 0xF00000 still
// tell which image a pixel came from.
constexpr uint32_t kOld = 0x100000, kNew = 0x200000;

class SoftTransitionOpTest : public SoftEffectTest {
 protected:
  void SetUp() override { Make(64, 64); }
  void Make(int width, int height, int depth = 32) {
    ASSERT_TRUE(oldImage.Create(width, height, depth, false));
    ASSERT_TRUE(newImage.Create(width, height, depth, false));
    ASSERT_TRUE(destination.Create(width, height, depth, false));
    Tagged(oldImage, kOld);
    Tagged(newImage, kNew);
    Solid(destination, 0);
    destination.notes.clear();
  }
  // Holds just for images placed at the origin and drawn unscaled, since the tag is computed from
  // the destination position.
  bool IsNew(int x, int y) { return Raw(destination, x, y) == Tag(x, y, kNew); }
  bool IsOld(int x, int y) { return Raw(destination, x, y) == Tag(x, y, kOld); }
  CMemorySurface oldImage, newImage;
  CRecordingSurface destination;
};

TEST_F(SoftTransitionOpTest, PatternModesShowTheNewImageInTheirCells) {
  destination.Transition(15, &oldImage, &newImage, 64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool on = (y % 4 == 0 && x % 4 == 2) || (y % 4 == 2 && x % 4 == 0);
      ASSERT_TRUE(on ? IsNew(x, y) : IsOld(x, y)) << x << "," << y;
    }
  // The destination still holds the result of mode 15, so (2, 0), which was new there, must be
  // written back to the old image here.
  destination.Transition(16, &oldImage, &newImage, 32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_TRUE(x % 4 == 0 && y % 4 == 0 ? IsNew(x, y) : IsOld(x, y)) << x << "," << y;
  EXPECT_EQ(destination.Kinds(), "ee");
  EXPECT_EQ(destination.notes[0].rect, (RECT{0, 0, 64, 64}));
}

TEST_F(SoftTransitionOpTest, ModeZeroAndUnknownModesDoNothingAndWhiteFillsEverything) {
  destination.Transition(0, &oldImage, &newImage, 512);
  destination.Transition(37, &oldImage, &newImage, 512);
  destination.Transition(-2, &oldImage, &newImage, 512);
  EXPECT_TRUE(destination.notes.empty());
  EXPECT_EQ(Raw(destination, 5, 5), 0u);
  EXPECT_EQ(destination.GetTransitionBounds(0, &oldImage, &newImage, 0), (RECT{0, 0, 0, 0}));
  EXPECT_EQ(destination.GetTransitionBounds(37, &oldImage, &newImage, 0), (RECT{0, 0, 0, 0}));
  EXPECT_EQ(destination.GetTransitionBounds(-1, &oldImage, &newImage, 0),
            destination.GetTransitionBounds(1, &oldImage, &newImage, 0));

  // The white fill ignores the 5 x 5 size and reaches both far corners, while the notification
  // still reports only the placed rectangle. The fourth byte is left out of the comparison.
  destination.TransitionAt(-1, &oldImage, &newImage, POINT{10, 10}, POINT{0, 0}, POINT{0, 0}, SIZE{5, 5},
                           RECT{0, 0, 64, 64}, 0);
  EXPECT_EQ(Raw(destination, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Raw(destination, 63, 63) & 0xFFFFFF, 0xFFFFFFu);
  ASSERT_EQ(destination.Kinds(), "e");
  EXPECT_EQ(destination.notes[0].rect, (RECT{10, 10, 15, 15}));
}

TEST_F(SoftTransitionOpTest, BlindsByCopiesGrowDownEveryBand) {
  // Bands are 32 rows high, and 512 x 32 / 1024 = 16 of those rows show the new image.
  destination.TransitionAt(3, &oldImage, &newImage, POINT{0, 0}, POINT{0, 0}, POINT{0, 0}, SIZE{64, 40},
                           RECT{0, 0, 64, 64}, 512);
  for (int y = 0; y < 64; ++y) {
    const bool fresh = y < 16 || (y >= 32 && y < 48);
    ASSERT_TRUE(fresh ? IsNew(7, y) : IsOld(7, y)) << y;  // the last band runs 32 rows past h = 40
  }
}

TEST_F(SoftTransitionOpTest, StripWipesOpenStripsFourStepsApart) {
  Make(8, 64);
  destination.Transition(5, &oldImage, &newImage, 512);
  for (int strip = 0; strip < 16; ++strip) {
    // The counts equal 34 - 4 x strip held between 0 and 4: strip 7 gives 6 and so 4, strip 8
    // gives 2, and strip 9 gives -2 and so 0.
    const int shown = strip < 8 ? 4 : strip == 8 ? 2 : 0;
    for (int row = 0; row < 4; ++row) ASSERT_TRUE(row < shown ? IsNew(3, 4 * strip + row) : IsOld(3, 4 * strip + row)) << strip << " " << row;
  }
  // Under 16 rows only the old copy is drawn.
  Make(8, 15);
  destination.Transition(5, &oldImage, &newImage, 1024);
  EXPECT_TRUE(IsOld(3, 14));
  destination.Transition(6, &oldImage, &newImage, 1023);
  EXPECT_TRUE(IsOld(3, 0));
}

TEST_F(SoftTransitionOpTest, ZoomAndMosaicEnds) {
  Make(16, 16);
  destination.Transition(25, &oldImage, &newImage, 1023);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_TRUE(IsNew(x, y));
  // Clearing first means that a pixel the zoom misses stays 0 and counts for neither image, so a
  // total of 256 also proves full coverage.
  Solid(destination, 0);
  destination.Transition(25, &oldImage, &newImage, 1022);
  int fromNew = 0, fromOld = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t v = Raw(destination, x, y);
      fromNew += (v & 0xF00000) == kNew;
      fromOld += (v & 0xF00000) == kOld;
    }
  EXPECT_EQ(fromNew, 0);
  EXPECT_EQ(fromOld, 256);
  // The old image at nearly twice its size: its middle pixel lands in the middle.
  EXPECT_EQ(Raw(destination, 8, 8), Tag(7, 7, kOld));

  Make(64, 64);
  // The grid is split at the middle in both directions: (31, 31) still belongs to the first cell,
  // and (32, 32) starts a cell with its own source pixel.
  destination.Transition(21, &oldImage, &newImage, 511);  // old image, cells of 63
  EXPECT_TRUE(IsOld(0, 0));
  EXPECT_EQ(Raw(destination, 30, 30), Tag(0, 0, kOld));
  EXPECT_EQ(Raw(destination, 31, 31), Tag(0, 0, kOld));
  EXPECT_EQ(Raw(destination, 32, 32), Tag(32, 32, kOld));
  // At this size the rows no longer split but the columns still do, so (32, 32) takes its colour
  // from column 32 of row 0.
  destination.Transition(21, &oldImage, &newImage, 512);  // new image, cells of 64: one band of all rows
  EXPECT_EQ(Raw(destination, 31, 31), Tag(0, 0, kNew));
  EXPECT_EQ(Raw(destination, 32, 32), Tag(32, 0, kNew));
}

TEST_F(SoftTransitionOpTest, FadingZoomsKeepToTheCallersClip) {
  Make(32, 32);
  for (int mode : {29, 30}) {
    Solid(destination, 0);
    destination.TransitionAt(mode, &oldImage, &newImage, POINT{0, 0}, POINT{0, 0}, POINT{0, 0}, SIZE{32, 32},
                             RECT{8, 8, 24, 24}, 700);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (x < 8 || x >= 24 || y < 8 || y >= 24) {
          ASSERT_EQ(Raw(destination, x, y), 0u) << mode << " " << x << "," << y;
        }
  }
}

TEST_F(SoftTransitionOpTest, RuleWipeDrawsOnlyWithAMaskAndAPlainDestination) {
  CRuleImage& rule = GetSoftTransitionRuleImage();
  // Transition takes its mask from this image and not from an argument, so it outlives the test.
  // It is freed before and after, because a mask left behind would change what mode 2 draws
  // elsewhere.
  rule.Free();
  destination.Transition(2, &oldImage, &newImage, 1024);
  EXPECT_EQ(Raw(destination, 3, 3), 0u);
  EXPECT_EQ(destination.Kinds(), "e");
  CMemorySurface mask;
  ASSERT_TRUE(mask.Create(64, 64, 24, false));
  // A mask of zeros has no gradient, so one pixel is enough to check both ends of the progress.
  Solid(mask, 0);
  ASSERT_TRUE(rule.Build(&mask, 0, 0));
  destination.Transition(2, &oldImage, &newImage, 1024);
  EXPECT_TRUE(IsNew(3, 3));
  destination.Transition(2, &oldImage, &newImage, 0);
  EXPECT_TRUE(IsOld(3, 3));
  rule.Free();
}

TEST_F(SoftTransitionOpTest, ScatterModesNotifyWhatTheyMayMove) {
  // A 32 x 32 transition at (8, 8) leaves a margin of 8 on each side, so that pixels moved past
  // the copy can be seen.
  Make(48, 48);
  const RECT bounds = destination.GetTransitionBoundsAt(31, &oldImage, &newImage, POINT{8, 8}, POINT{0, 0},
                                                        POINT{0, 0}, SIZE{32, 32}, RECT{0, 0, 48, 48}, 256);
  EXPECT_LT(bounds.left, 8);
  EXPECT_GT(bounds.right, 40);
  EXPECT_EQ(bounds.top, 8);
  EXPECT_EQ(bounds.bottom, 40);
  {
    // The random pattern depends on the clock, so holding it makes the run repeatable. The scope
    // ends before the checks and gives the clock back even when one of them fails.
    StillClock clock(5);
    destination.TransitionAt(34, &oldImage, &newImage, POINT{8, 8}, POINT{0, 0}, POINT{0, 0}, SIZE{32, 32},
                             RECT{0, 0, 48, 48}, 300);
  }
  EXPECT_EQ(destination.Kinds(), "bbe");
  // The last note is the effect's own; the two before it come from plain copies. Every pixel that
  // was drawn must lie inside this rectangle, or a caller redrawing by notification would miss it.
  const RECT area = destination.notes.back().rect;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if (Raw(destination, x, y) != 0u) {
        ASSERT_TRUE(x >= area.left && x < area.right && y >= area.top && y < area.bottom) << x << "," << y;
      }
}

TEST_F(SoftTransitionOpTest, PlacedModesDrawWhatIsThereAndAlwaysNotify) {
  Solid(destination, 0x00FFFFFF);
  // With no old image, the new one is blended at half progress over the white already there, so
  // the pixel is neither white nor the plain tag.
  destination.TransitionPlaced(1, nullptr, &newImage, 512);
  ASSERT_EQ(destination.Kinds(), "bt");
  EXPECT_NE(Raw(destination, 5, 5), 0x00FFFFFFu);
  EXPECT_NE(Raw(destination, 5, 5), Tag(5, 5, kNew));
  destination.notes.clear();
  const Snapshot before = Snap(destination);
  destination.TransitionPlaced(33, &oldImage, nullptr, 600);
  EXPECT_EQ(destination.Kinds(), "t");
  EXPECT_EQ(Snap(destination), before);
  // The notes were not cleared after mode 33, so a single t here means that mode 2 added no
  // notification.
  destination.TransitionPlaced(2, &oldImage, &newImage, 600);
  EXPECT_EQ(destination.Kinds(), "t");
  // With neither image the result is an inverted rectangle, left and top above right and bottom,
  // and not the {0, 0, 0, 0} that GetTransitionBounds gives for an unknown mode.
  EXPECT_EQ(destination.GetTransitionPlacedBounds(1, nullptr, nullptr, 0),
            (RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}));
}

TEST_F(SoftTransitionOpTest, OtherDepthsDrawNothingButStillNotify) {
  CMemorySurface other;
  ASSERT_TRUE(other.Create(64, 64, 24, false));
  for (int mode : {1, 3, 4, 5, 9, 15, 17, 18, 21, 31, 36}) {
    // The old image has 24 bits against the destination's 32, and each of the eleven modes must
    // leave the pixel alone yet send one notification. The count below has to follow the list.
    destination.Transition(mode, &other, &newImage, 700);
    ASSERT_EQ(Raw(destination, 9, 9), 0u) << mode;
  }
  EXPECT_EQ(destination.Kinds(), std::string(11, 'e'));
  destination.notes.clear();
  // A null image is refused earlier than a wrong depth, so here even the notification is absent.
  destination.Transition(1, nullptr, &newImage, 700);
  EXPECT_TRUE(destination.notes.empty());
}

}  // namespace
