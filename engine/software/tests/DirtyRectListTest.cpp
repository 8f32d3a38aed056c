/*
 * Pins down how a short list of changed rectangles merges, clips, collapses and reports itself
 * full. Rectangles go in through AddRect or AddRectXYWH, are clipped to the bounds in force, join
 * the entries they touch, and are read back through Count and GetRect. SetBounds only stores new
 * bounds; Clear empties the list and puts them in force, so the order SetBounds, Clear, AddRect
 * matters throughout. A list that covers its bounds ignores further rectangles until the next
 * Clear.
 */
#include "engine/software/DirtyRectList.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/software/tests/SurfaceTestSupport.h"

using namespace cpuimage_test;

namespace {

std::vector<RECT> Rects(CDirtyRectList& list) {
  std::vector<RECT> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetRect(i));
  return out;
}

// A list with bounds (0, 0, 800, 600) in force.
CDirtyRectList Bounded() {
  CDirtyRectList list;
  list.SetBounds(0, 0, 800, 600);
  // Without this Clear the bounds would stay pending and the rectangles of the test would not be
  // clipped.
  list.Clear();
  return list;
}

::testing::AssertionResult Holds(CDirtyRectList& list, std::vector<RECT> expected) {
  // Compares entry by entry in index order, so a test also fixes where a merged rectangle ends up
  // in the list.
  std::vector<RECT> got = Rects(list);
  // Leaves on a different count, which also keeps the loop below from indexing past the end of the
  // expected list.
  if (got.size() != expected.size()) return ::testing::AssertionFailure() << "count " << got.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (!Same(got[i], expected[i]))
      return ::testing::AssertionFailure() << "entry " << i << " is (" << got[i].left << ", " << got[i].top << ", "
                                           << got[i].right << ", " << got[i].bottom << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(DirtyRectList, RectanglesThatTouchMergeIntoTheirBoundingBox) {
  struct Case {
    RECT first, second;
    std::vector<RECT> expected;
  } cases[] = {
      {{10, 10, 20, 20}, {20, 10, 30, 20}, {{10, 10, 30, 20}}},  // a shared edge
      {{0, 0, 10, 10}, {10, 10, 20, 20}, {{0, 0, 20, 20}}},      // a shared corner
      {{0, 0, 10, 10}, {5, 5, 8, 8}, {{0, 0, 10, 10}}},          // already covered
      {{0, 0, 10, 10}, {12, 0, 20, 10}, {{0, 0, 10, 10}, {12, 0, 20, 10}}},  // a gap of two
  };
  for (const Case& c : cases) {
    CDirtyRectList list;
    list.AddRect(c.first);
    list.AddRect(c.second);
    EXPECT_TRUE(Holds(list, c.expected));
  }
  // The shared-edge merge keeps an area that a later full test counts right: 10 x 20.
  CDirtyRectList list;
  list.SetBounds(0, 0, 20, 10);
  list.Clear();
  list.AddRect(0, 0, 10, 10);
  list.AddRect(10, 0, 20, 10);
  // The merged box is 20 x 10 = 200, equal to the area of the bounds. Were the shared edge counted
  // twice or left out, the list would not come out as full.
  EXPECT_TRUE(list.IsFull());
}

TEST(DirtyRectList, AMergeChainsThroughEntriesOfLowerIndex) {
  CDirtyRectList list;
  list.AddRect(0, 0, 10, 10);
  list.AddRect(40, 0, 50, 10);
  list.AddRect(20, 0, 30, 10);
  ASSERT_EQ(list.Count(), 3);
  // Bridges the second and third; the grown third then reaches the first.
  list.AddRect(9, 0, 41, 5);
  // The one entry left is the union of all four: left min(0, 9) = 0, right max(50, 41) = 50, and
  // bottom 10 from the older entries, although the bridge itself is only 5 high.
  EXPECT_TRUE(Holds(list, {{0, 0, 50, 10}}));
}

// The list holds four separate entries at most. What a fifth turns them into depends on the
// bounds: without any, the list keeps the bounding box of all five; with bounds in force, it
// becomes the whole bounds and counts as full.
TEST(DirtyRectList, AFifthDisjointRectangleCollapsesTheList) {
  const RECT four[] = {{0, 0, 10, 10}, {100, 0, 110, 10}, {0, 100, 10, 110}, {100, 100, 110, 110}};
  CDirtyRectList unbounded;
  CDirtyRectList bounded = Bounded();
  for (const RECT& r : four) {
    unbounded.AddRect(r);
    bounded.AddRect(r);
  }
  EXPECT_EQ(unbounded.Count(), 4);
  EXPECT_EQ(bounded.Count(), 4);
  // The box runs from the first entry's corner at (0, 0) to the new right and bottom edges, 310
  // and 320. It is not full, as there are no bounds to compare it with.
  unbounded.AddRect(300, 300, 310, 320);
  EXPECT_TRUE(Holds(unbounded, {{0, 0, 310, 320}}));
  EXPECT_FALSE(unbounded.IsFull());
  bounded.AddRect(300, 300, 310, 320);
  EXPECT_TRUE(bounded.IsFull());
  EXPECT_TRUE(Holds(bounded, {{0, 0, 800, 600}}));
  // Even a fifth that touches one of the four collapses first.
  CDirtyRectList touching;
  for (const RECT& r : four) touching.AddRect(r);
  touching.AddRect(10, 0, 20, 10);
  // Merging with the touching entry would have left four. The single box 0 to 110 shows that the
  // check for room comes before the merge.
  EXPECT_TRUE(Holds(touching, {{0, 0, 110, 110}}));
}

TEST(DirtyRectList, BoundsClipAndTheFullListIgnoresChanges) {
  CDirtyRectList list = Bounded();
  list.AddRect(-50, -50, 10, 10);
  EXPECT_TRUE(Holds(list, {{0, 0, 10, 10}}));
  // Lies wholly to the right of the bounds, so nothing remains after clipping and no entry is
  // added.
  list.AddRect(900, 0, 950, 50);
  EXPECT_TRUE(Holds(list, {{0, 0, 10, 10}}));
  // A rectangle of width 0 adds no entry.
  list.AddRectXYWH(3, 4, 0, 7);
  EXPECT_EQ(list.Count(), 1);

  list.Clear();
  list.AddRect(0, 0, 800, 600);
  EXPECT_TRUE(list.IsFull());
  // Larger than the bounds on all sides. Neither this nor the tiny one after it may alter a full
  // list.
  list.AddRect(-10, -10, 5000, 5000);
  list.AddRect(1, 1, 2, 2);
  EXPECT_TRUE(Holds(list, {{0, 0, 800, 600}}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.IsFull());

  // Four quarters cover the bounds exactly, touch one another and fill the list.
  list.AddRect(0, 0, 400, 300);
  // This quarter meets the first at the corner (400, 300), so their bounding box is already the
  // whole 800 x 600. The other two quarters arrive at a full list and are ignored.
  list.AddRect(400, 300, 800, 600);
  list.AddRect(400, 0, 800, 300);
  list.AddRect(0, 300, 400, 600);
  EXPECT_TRUE(list.IsFull());
  EXPECT_TRUE(Holds(list, {{0, 0, 800, 600}}));
}

TEST(DirtyRectList, NewBoundsTakeEffectOnlyAtTheNextClear) {
  CDirtyRectList list;
  list.SetBounds(0, 0, 100, 100);
  // HasBounds speaks of the bounds in force and not of pending ones, so it is still false straight
  // after SetBounds.
  EXPECT_FALSE(list.HasBounds());
  list.AddRect(-10, -10, 200, 50);
  EXPECT_TRUE(Holds(list, {{-10, -10, 200, 50}})) << "not clipped yet";
  list.Clear();
  EXPECT_TRUE(list.HasBounds());
  EXPECT_TRUE(Same(list.GetBounds(), RECT{0, 0, 100, 100}));
  list.AddRect(-10, -10, 200, 50);
  EXPECT_TRUE(Holds(list, {{0, 0, 100, 50}}));

  // A replacement waits for its Clear as well; the old bounds stay in force until then.
  list.SetBounds(0, 0, 20, 20);
  EXPECT_TRUE(Same(list.GetBounds(), RECT{0, 0, 100, 100}));
  list.Clear();
  EXPECT_TRUE(Same(list.GetBounds(), RECT{0, 0, 20, 20}));
}

TEST(DirtyRectList, ACollapseKeepsItsBoxEvenPastBoundsItPutsInForce) {
  CDirtyRectList list;
  list.SetBounds(0, 0, 100, 100);
  // The left edges are -50, -10, 30, 70 and 110, each rectangle 5 wide, so none touch. The fifth
  // collapses the list while the bounds are still pending, which gives a box from -50 to 115 that
  // is not clipped to 0 to 100 afterwards.
  for (int i = 0; i < 5; ++i) list.AddRect(i * 40 - 50, 0, i * 40 - 45, 5);
  EXPECT_TRUE(list.HasBounds()) << "the collapse's Clear applied the pending bounds";
  EXPECT_TRUE(Holds(list, {{-50, 0, 115, 5}}));
}

TEST(DirtyRectList, FarOffRectanglesDoNotOverflow) {
  CDirtyRectList list;
  // The width is 2^32 - 1, which does not fit a signed 32-bit integer, so area and edge arithmetic
  // need a wider type.
  list.AddRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(list.Count(), 1);
  // The right edge would be INT32_MAX + 95. If it wrapped round to a negative number, the
  // rectangle would look empty or lie in the wrong place.
  list.AddRectXYWH(INT32_MAX - 5, 0, 100, 100);
  EXPECT_EQ(list.Count(), 1) << "covered by the first";
  CDirtyRectList bounded = Bounded();
  bounded.AddRectXYWH(INT32_MAX - 5, 0, 100, 100);
  EXPECT_EQ(bounded.Count(), 0);
}

}  // namespace
