/*
 * Checks the rectangle arithmetic of the effects against written-out values: the bounds of a
 * turned picture, the part of a transition that lies in the destination, both images and the clip,
 * and the union of two placed images. A last test covers the checked copies, which must refuse bad
 * rectangles and report the draws they accept. The fixture gives each test fresh 40 by 30
 * surfaces, and its destination logs notifications in notes.
 */
#include <gtest/gtest.h>

#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/RotateBlt.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

class EffectRectsTest : public SoftEffectTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(destination.Create(40, 30, 32, false));
    ASSERT_TRUE(oldImage.Create(40, 30, 32, false));
    ASSERT_TRUE(newImage.Create(40, 30, 32, false));
  }
  CRecordingSurface destination;
  CMemorySurface oldImage, newImage;
};

TEST_F(EffectRectsTest, RotatedBoundsAtTheLastAngleAreTheUnturnedCornersWidened) {
  const RotatePivot pivot;
  const POINT point{0, 0};
  const RECT rect{0, 0, 10, 10};
  // Null surfaces and a null clip are accepted here. The rectangle {0,0,10,10} grows by 2 to the
  // left and top and by 3 to the right and bottom.
  EXPECT_EQ(GetRotatedBounds(&pivot, nullptr, nullptr, &point, &rect, nullptr, 0, 1023), (RECT{-2, -2, 13, 13}));
}

TEST_F(EffectRectsTest, TransitionRectStaysInsideTheImagesAndTheClip) {
  // In the third row the old point of -5 leaves the first 5 columns without old pixels, so the
  // result runs from 5 to 20. In the fourth the new image has just 40 - 30 by 30 - 25 pixels left,
  // hence 10 by 5. A placement wholly outside gives {0,0,0,0}, not an inverted rectangle.
  struct Row {
    POINT d, o, n;
    SIZE size;
    RECT clip;
    RECT expected;
  } rows[] = {
      {{0, 0}, {0, 0}, {0, 0}, {40, 30}, {-100, -100, 500, 500}, {0, 0, 40, 30}},
      {{5, 3}, {0, 0}, {0, 0}, {40, 30}, {0, 0, 40, 30}, {5, 3, 40, 30}},
      {{0, 0}, {-5, 0}, {0, 0}, {20, 10}, {0, 0, 40, 30}, {5, 0, 20, 10}},
      {{0, 0}, {0, 0}, {30, 25}, {20, 10}, {0, 0, 40, 30}, {0, 0, 10, 5}},
      {{-4, -4}, {0, 0}, {0, 0}, {10, 10}, {2, 2, 40, 30}, {2, 2, 6, 6}},
      {{50, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0, 40, 30}, {0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ClipTransitionRect(&destination, &oldImage, &newImage, &r.d, &r.o, &r.n, &r.size, &r.clip), r.expected)
        << Show(r.expected);
  }
  const POINT p{0, 0};
  const SIZE s{10, 10};
  const RECT clip{0, 0, 40, 30};
  EXPECT_EQ(ClipTransitionRect(&destination, nullptr, &newImage, &p, &p, &p, &s, &clip), (RECT{0, 0, 0, 0}));
}

TEST_F(EffectRectsTest, TransitionAreaMovesAllThreePointsTogether) {
  POINT d{0, 0}, o{-5, 0}, n{0, 0};
  SIZE size{20, 10};
  const RECT clip{0, 0, 40, 30};
  // The old point lies 5 columns left of its image, so all three points move 5 to the right and
  // the width drops from 20 to 15, which keeps them on matching pixels.
  ClipTransitionArea(&destination, &oldImage, &newImage, &d, &o, &n, &size, &clip, 0);
  EXPECT_EQ(d.x, 5);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(n.x, 5);
  EXPECT_EQ(size.cx, 15);
  EXPECT_EQ(size.cy, 10);

  // Nothing left: every value zero. A negative clip edge only empties the size.
  POINT d2{60, 3}, o2{1, 1}, n2{2, 2};
  SIZE size2{5, 5};
  ClipTransitionArea(&destination, &oldImage, &newImage, &d2, &o2, &n2, &size2, &clip, 0);
  EXPECT_EQ(d2.x + d2.y + o2.x + o2.y + n2.x + n2.y + size2.cx + size2.cy, 0);
  POINT d3{7, 3};
  SIZE size3{5, 5};
  const RECT negative{0, 0, -1, 30};
  ClipTransitionArea(&destination, &oldImage, &newImage, &d3, &o2, &n2, &size3, &negative, 0);
  EXPECT_EQ(d3.x, 7);
  EXPECT_EQ(size3.cx, 0);
  EXPECT_EQ(size3.cy, 0);

  // Extreme points do not wrap around while they are cut.
  POINT d4{INT32_MAX - 2, 0}, o4{0, 0}, n4{0, 0};
  SIZE size4{INT32_MAX, 10};
  ClipTransitionArea(&destination, &oldImage, &newImage, &d4, &o4, &n4, &size4, &clip, 0);
  EXPECT_EQ(size4.cx, 0);
}

TEST_F(EffectRectsTest, PlacedRectsTakeInOnlyThePresentImages) {
  const POINT a{3, 4}, b{-2, 10};
  const SIZE sa{10, 5}, sb{4, 4};
  // With no image present the result is the inverted rectangle a minimum and maximum search starts
  // from, unlike the {0,0,0,0} of the pair form below.
  EXPECT_EQ(GetPlacedUnionRect(nullptr, nullptr, &a, &b, &sa, &sb), (RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}));
  EXPECT_EQ(GetPlacedUnionRect(&oldImage, nullptr, &a, &b, &sa, &sb), (RECT{3, 4, 13, 9}));
  EXPECT_EQ(GetPlacedUnionRect(&oldImage, &newImage, &a, &b, &sa, &sb), (RECT{-2, 4, 13, 14}));

  const POINT zero{0, 0};
  const RECT clip{0, 0, 40, 30};
  // The new part is clipped to the destination's left edge; a part clipped away counts as {0,0,0,0}.
  EXPECT_EQ(GetPlacedPairRect(&destination, &oldImage, &newImage, &a, &b, &zero, &zero, &sa, &sb, &clip, 512),
            (RECT{0, 4, 13, 14}));
  const POINT far{100, 100};
  EXPECT_EQ(GetPlacedPairRect(&destination, &oldImage, nullptr, &far, &b, &zero, &zero, &sa, &sb, &clip, 512),
            (RECT{0, 0, 0, 0}));
  EXPECT_EQ(GetPlacedPairRect(nullptr, &oldImage, &newImage, &a, &b, &zero, &zero, &sa, &sb, &clip, 0),
            (RECT{0, 0, 0, 0}));
}

TEST_F(EffectRectsTest, CheckedCopiesRefuseBadRectanglesWithoutNotifying) {
  Solid(oldImage, 0x112233);
  const RECT good{0, 0, 4, 4}, clip{0, 0, 40, 30};
  // The bad rectangles have no width, a right edge below zero although the width is 4, and a right
  // edge before the left. Each is tried as source, clip and target.
  for (RECT bad : {RECT{0, 0, 0, 4}, RECT{-5, 0, -1, 4}, RECT{3, 3, 1, 5}}) {
    destination.BltChecked(&oldImage, 0, 0, &bad, &clip, 255);
    destination.BltChecked(&oldImage, 0, 0, &good, &bad, 255);
    destination.DrawToRect(&oldImage, &bad, 255);
  }
  destination.BltChecked(nullptr, 0, 0, &good, &clip, 255);
  EXPECT_TRUE(destination.notes.empty());
  destination.BltChecked(&oldImage, 2, 2, &good, &clip, 255);
  EXPECT_EQ(destination.Kinds(), "b");
  EXPECT_EQ(destination.notes[0].rect, (RECT{2, 2, 6, 6}));
  EXPECT_EQ(Raw(destination, 2, 2), 0x112233u);
  // The whole source stretched onto the rectangle.
  const RECT target{0, 0, 80, 60};
  destination.DrawToRect(&oldImage, &target, 255);
  EXPECT_EQ(destination.Kinds(), "bs");
  EXPECT_EQ(Raw(destination, 39, 29), 0x112233u);
}

}  // namespace
