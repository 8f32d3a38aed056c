/*
 * Runs the interpolators through their shared interface and compares the integers they give with
 * written-out expectations. Walk sets a range and step count, then records the value before the
 * first Next and after each one until the end is reached, so one table row spells out a whole
 * curve with both endpoints. The second test keeps a single linear interpolator, and its calls
 * depend on their order because each starts from the position left by the one before.
 */
#include "engine/foundation/Interpolator.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

std::vector<int> Walk(IInterpolator& interpolator, int from, int to, int steps) {
  interpolator.Set(from, to, steps);
  std::vector<int> values{interpolator.GetValue()};
  while (!interpolator.IsAtEnd()) {
    interpolator.Next();
    values.push_back(interpolator.GetValue());
  }
  return values;
}

TEST(Interpolator, CurvesFromTheTable) {
  struct Case {
    const char* name;
    std::unique_ptr<IInterpolator> (*make)();
    // The sign of steps picks the curve and its magnitude the number of steps. Accel with 4 gives
    // 100 * (1/4)^2 = 6.25, stored as 6, while -4 mirrors it to 100 * (1 - (3/4)^2) = 43.75,
    // stored as 43. Zero steps behaves as a single step, so the walk is just 0, 100.
    int from, to, steps;
    // Fractions are cut toward zero: a third of -100 is expected as -33. In the wide range the
    // difference, 2^32 - 1, does not fit an int, and its halfway value is -1.
    std::vector<int> values;
  } cases[] = {
      {"linear", [] { return std::unique_ptr<IInterpolator>(new CLinearInterpolator); }, 0, 100, 4, {0, 25, 50, 75, 100}},
      {"linear negative", [] { return std::unique_ptr<IInterpolator>(new CLinearInterpolator); }, 0, 100, -4, {0, 25, 50, 75, 100}},
      {"linear down", [] { return std::unique_ptr<IInterpolator>(new CLinearInterpolator); }, 0, -100, 3, {0, -33, -66, -100}},
      {"accel", [] { return std::unique_ptr<IInterpolator>(new CAccelInterpolator); }, 0, 100, 4, {0, 6, 25, 56, 100}},
      {"decel", [] { return std::unique_ptr<IInterpolator>(new CAccelInterpolator); }, 0, 100, -4, {0, 43, 75, 93, 100}},
      {"log", [] { return std::unique_ptr<IInterpolator>(new CLogInterpolator); }, 0, 100, 4, {0, 43, 68, 86, 100}},
      {"log reversed", [] { return std::unique_ptr<IInterpolator>(new CLogInterpolator); }, 0, 100, -4, {0, 13, 31, 56, 100}},
      {"sine", [] { return std::unique_ptr<IInterpolator>(new CSineInterpolator); }, 0, 100, 4, {0, 38, 70, 92, 100}},
      {"sine reversed", [] { return std::unique_ptr<IInterpolator>(new CSineInterpolator); }, 0, 100, -4, {0, 7, 29, 61, 100}},
      {"zero steps", [] { return std::unique_ptr<IInterpolator>(new CAccelInterpolator); }, 0, 100, 0, {0, 100}},
      {"wide range", [] { return std::unique_ptr<IInterpolator>(new CLinearInterpolator); }, INT_MIN, INT_MAX, 2, {INT_MIN, -1, INT_MAX}},
  };
  for (Case& c : cases) {
    std::unique_ptr<IInterpolator> interpolator = c.make();
    EXPECT_EQ(Walk(*interpolator, c.from, c.to, c.steps), c.values) << c.name;
  }
}

TEST(Interpolator, PositionsClampAndEndsStay) {
  CLinearInterpolator linear;
  // Before any Set, start and end coincide at value 0, and Next must leave it there.
  EXPECT_TRUE(linear.IsAtStart());
  EXPECT_TRUE(linear.IsAtEnd());
  linear.Next();
  EXPECT_EQ(linear.GetValue(), 0);
  linear.Set(0, 100, 4);
  // A negative position is taken by magnitude, so -3 lands on step 3 and gives 75; 9 is clamped to
  // the last step, 4.
  linear.SetPosition(-3);
  EXPECT_EQ(linear.GetPosition(), 3);
  EXPECT_EQ(linear.GetValue(), 75);
  linear.SetPosition(9);
  EXPECT_EQ(linear.GetPosition(), 4);
  EXPECT_EQ(linear.GetValue(), 100);
  linear.Next();
  EXPECT_EQ(linear.GetValue(), 100);
  linear.SetPosition(0);
  linear.Prev();
  EXPECT_EQ(linear.GetPosition(), 0);
  linear.SetPosition(INT_MIN);  // no positive counterpart: the end
  EXPECT_TRUE(linear.IsAtEnd());
  EXPECT_EQ(linear.GetSteps(), 4);
  EXPECT_EQ(linear.GetFrom(), 0);
  EXPECT_EQ(linear.GetTo(), 100);
}

}  // namespace
