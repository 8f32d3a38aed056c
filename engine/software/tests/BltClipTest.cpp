/*
 * Checks the rectangle arithmetic that runs before a blit, without looking at pixels. One function
 * trims a point and source rectangle to what can be drawn, and two others report the destination
 * area a copy or a stretch may touch. In these cases an empty outcome is expected as zeros rather
 * than as an inverted rectangle.
 */
#include "engine/software/BltClip.h"

#include <gtest/gtest.h>

#include "engine/software/MemorySurface.h"

namespace {

class BltClipTest : public ::testing::Test {
 protected:
  // The sizes matter: the expected values below come from a 64 x 32 destination and a 100 x 50
  // source.
  void SetUp() override {
    ASSERT_TRUE(destination_.Create(64, 32, 32, false));
    ASSERT_TRUE(source_.Create(100, 50, 32, false));
  }
  CMemorySurface destination_, source_;
};

struct Clip {
  POINT point;
  RECT source;
  RECT clip;
  POINT wantPoint;
  RECT wantSource;
};

TEST_F(BltClipTest, ClippingCutsToClipSourceAndDestination) {
  const RECT whole{0, 0, 64, 32};
  // In the first case the left edge moves by 10 and the top by 5, so the source ends at 10 + 64 =
  // 74 and 5 + 32 = 37. In the extreme cases, INT32_MIN + INT32_MAX is -1, which ends left of the
  // origin, while INT32_MAX + 10 would overflow a 32-bit sum.
  const Clip cases[] = {
      // The whole source at (-10, -5): the part from (10, 5) fills the destination.
      {{-10, -5}, {0, 0, 100, 50}, whole, {0, 0}, {10, 5, 74, 37}},
      // Reaching past the source's right: the right part is cut, nothing moves left.
      {{4, 4}, {90, 0, 110, 10}, whole, {4, 4}, {90, 0, 100, 10}},
      // A source rectangle starting left of the source moves the point right.
      {{0, 0}, {-3, 0, 5, 5}, whole, {3, 0}, {0, 0, 5, 5}},
      // A smaller clip rectangle.
      {{0, 0}, {0, 0, 100, 50}, {10, 8, 20, 12}, {10, 8}, {10, 8, 20, 12}},
      // At (W, 0) nothing is left.
      {{64, 0}, {0, 0, 10, 10}, whole, {0, 0}, {0, 0, 0, 0}},
      // A clip rectangle with a negative right.
      {{0, 0}, {0, 0, 10, 10}, {0, 0, -1, 100}, {0, 0}, {0, 0, 0, 0}},
      // Inverted source.
      {{0, 0}, {10, 0, 5, 10}, whole, {0, 0}, {0, 0, 0, 0}},
      // Extremes do not wrap around.
      {{INT32_MIN, INT32_MIN}, {0, 0, INT32_MAX, INT32_MAX}, whole, {0, 0}, {0, 0, 0, 0}},
      {{INT32_MAX, 0}, {0, 0, 10, 10}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const Clip& c : cases) {
    // ClipBltRects edits the point and source in place, so each case works on copies and the table
    // keeps the original point for the failure messages.
    POINT point = c.point;
    RECT source = c.source;
    ClipBltRects(&destination_, &source_, &point, &source, &c.clip, 255, 0);
    EXPECT_EQ(point.x, c.wantPoint.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(point.y, c.wantPoint.y) << c.point.x << "," << c.point.y;
    EXPECT_EQ(source.left, c.wantSource.left) << c.point.x << "," << c.point.y;
    EXPECT_EQ(source.top, c.wantSource.top) << c.point.x << "," << c.point.y;
    EXPECT_EQ(source.right, c.wantSource.right) << c.point.x << "," << c.point.y;
    EXPECT_EQ(source.bottom, c.wantSource.bottom) << c.point.x << "," << c.point.y;
  }
}

TEST_F(BltClipTest, TheTouchedRectangleMayPassTheDestinationsFarEdges) {
  RECT result;
  POINT point{-10, -5};
  RECT source{0, 0, 100, 50};
  RECT whole{0, 0, 64, 32}, large{0, 0, 1000, 1000};
  GetBltDestRect(&result, &destination_, &source_, &point, &source, &whole, 255, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.right, 64);
  EXPECT_EQ(result.bottom, 32);
  // Only the source and the clip limit this result: 100 - 10 = 90 and 50 - 5 = 45 lie beyond the
  // 64 x 32 destination. The function also returns its first argument.
  EXPECT_EQ(GetBltDestRect(&result, &destination_, &source_, &point, &source, &large, 255, 0), &result);
  EXPECT_EQ(result.right, 90);
  EXPECT_EQ(result.bottom, 45);
  // Without a destination surface the result is empty.
  GetBltDestRect(&result, nullptr, &source_, &point, &source, &whole, 255, 0);
  EXPECT_EQ(result.right, 0);
  POINT far{200, 0};
  GetBltDestRect(&result, &destination_, &source_, &far, &source, &whole, 255, 0);
  EXPECT_EQ(result.right, 0) << "nothing touched";
}

TEST_F(BltClipTest, StretchesTouchTheIntersectionOfDestinationAndClip) {
  RECT result;
  RECT dest{-5, 10, 30, 40}, clip{0, 0, 64, 32}, source{0, 0, 1, 1};
  // The two surfaces are null because the result comes from the rectangles alone: -5..30 meets
  // 0..64 as 0..30, and 10..40 meets 0..32 as 10..32.
  IntersectBltRect(&result, nullptr, nullptr, &dest, &source, &clip, 0, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.top, 10);
  EXPECT_EQ(result.right, 30);
  EXPECT_EQ(result.bottom, 32);
  // Starts at 70, past the clip's right edge of 64, so there is no overlap.
  RECT apart{70, 0, 80, 10};
  IntersectBltRect(&result, nullptr, nullptr, &apart, &source, &clip, 0, 0);
  EXPECT_EQ(result.left, 0);
  EXPECT_EQ(result.right, 0);
}

}  // namespace
