// Every member's fast loops against its plain loop, at every processor level, on seeded images,
// rectangles and arguments; a difference prints the case to replay.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "engine/effects/RuleImage.h"
#include "engine/software_effects/RuleBlit.h"
#include "engine/software_effects/SoftEffectPixels.h"
#include "engine/software/tests/BlitReference.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

// Sets the shared fast-path switch for one scope. The destructor turns it on instead of restoring
// the earlier value, so an inner scope ending inside a FastPaths(false) scope would bring the fast
// loops back too early.
class FastPaths {
 public:
  explicit FastPaths(bool on) { soft_effects::testing::SetFastPaths(on); }
  ~FastPaths() { soft_effects::testing::SetFastPaths(true); }
};

class FastPathEqualityTest : public SoftEffectTest {
 protected:
  // This hides the base class version, which therefore has to be called by name. Both rule images
  // are built once from the same seeded mask and stay shared by the suite's tests until
  // TearDownTestSuite frees them.
  static void SetUpTestSuite() {
    SoftEffectTest::SetUpTestSuite();
    CMemorySurface mask;
    ASSERT_TRUE(mask.Create(37, 29, 24, false));
    FillRandom(mask, 99);
    ASSERT_TRUE(GetSoftEffectRuleImage().Build(&mask, 0, 0));
    ASSERT_TRUE(GetSoftTransitionRuleImage().Build(&mask, 0, 0));
    GetSoftEffectRuleImage().SetLevel(40);
    GetSoftTransitionRuleImage().SetLevel(200);
  }
  static void TearDownTestSuite() {
    GetSoftEffectRuleImage().Free();
    GetSoftTransitionRuleImage().Free();
  }
};

// Takes one number from the generator; values must not be empty because of the modulo. A value
// listed twice is picked twice as often.
int Pick(std::mt19937& random, const std::vector<int>& values) { return values[random() % values.size()]; }

TEST_F(FastPathEqualityTest, EveryEffectMemberDrawsWhatItsPlainLoopDraws) {
  std::mt19937 random(4141);
  int cases = 0;
  for (long level : kLevelBits) {
    CpuLevel forced(level);
    for (int depth : {15, 16, 24, 32}) {
      for (int mode = 0; mode <= 14; ++mode) {
        for (int kind = 0; kind < 3; ++kind) {
          for (bool ontoAlpha : {false, true}) {
            // The seed fills the images and holds the clock, while sizes and rectangles come from
            // later draws of the same generator. Adding or removing a draw changes the cases after
            // it.
            const uint32_t seed = static_cast<uint32_t>(random());
            CMemorySurface source, fast, plain;
            const int sw = 5 + static_cast<int>(random() % 40), sh = 3 + static_cast<int>(random() % 30);
            ASSERT_TRUE(source.Create(sw, sh, depth, false));
            ASSERT_TRUE(fast.Create(45, 37, depth, false));
            ASSERT_TRUE(plain.Create(45, 37, depth, false));
            FillRandom(source, seed, true);
            // Both targets start with the same pixels, so a difference at the end comes from the
            // draw itself.
            FillRandom(fast, seed + 1, ontoAlpha);
            FillRandom(plain, seed + 1, ontoAlpha);
            if (kind == 1) PlantKeys(source, seed);
            source.SetColorKeyEnable(kind == 1);
            source.SetAlphaEnable(kind == 2);
            fast.SetAlphaEnable(ontoAlpha);
            plain.SetAlphaEnable(ontoAlpha);
            // x runs from -8 to 41 and y from -6 to 33 on a 45 by 37 target, so the picture may
            // hang over any edge. The source rectangle may start at -2 and be up to sw + 1 wide,
            // reaching past the image, but is never under 2 by 2.
            const int x = static_cast<int>(random() % 50) - 8, y = static_cast<int>(random() % 40) - 6;
            const int left = static_cast<int>(random() % 6) - 2, top = static_cast<int>(random() % 4) - 1;
            const RECT rect{left, top, left + 2 + static_cast<int>(random() % sw), top + 2 + static_cast<int>(random() % sh)};
            const RECT clip{static_cast<LONG>(random() % 6), static_cast<LONG>(random() % 6), 45 - static_cast<LONG>(random() % 6),
                            37 - static_cast<LONG>(random() % 6)};
            const int p1 = Pick(random, {255, 255, 200, 128, 17, 0, 300});
            // Whichever branch is taken costs one draw. Modes 2 and 3 get any value from 0 to
            // 1023, modes from 10 up get small numbers, and the rest get chosen points that
            // include both ends of that range.
            const int p2 = mode == 2 || mode == 3 ? static_cast<int>(random() % 1024)
                           : mode == 10         ? Pick(random, {2, 3, 4})
                           : mode >= 11         ? Pick(random, {1, 3, 8, 13})
                                                : Pick(random, {0, 64, 300, 512, 960, 1023});
            {
              // Members that seed a generator from the clock must see the same millisecond in both
              // passes, or they would draw different pixels for reasons unrelated to the loops.
              StillClock clock(seed);
              FastPaths on(true);
              fast.EffectClipped(mode, &source, x, y, rect, clip, p1, p2);
            }
            {
              StillClock clock(seed);
              FastPaths off(false);
              plain.EffectClipped(mode, &source, x, y, rect, clip, p1, p2);
            }
            ASSERT_EQ(Snap(fast), Snap(plain)) << "level " << level << " depth " << depth << " mode " << mode
                                               << " kind " << kind << (ontoAlpha ? " onto alpha" : "") << " seed "
                                               << seed;
            ++cases;
          }
        }
      }
    }
  }
  // 3 levels, 4 depths, 15 modes, 3 kinds and 2 targets make 1080 cases; the count catches a loop
  // that was cut short, such as one over a shortened level list.
  EXPECT_EQ(cases, 3 * 4 * 15 * 3 * 2);
}

TEST_F(FastPathEqualityTest, EveryTransitionMemberDrawsWhatItsPlainLoopDraws) {
  std::mt19937 random(3636);
  for (long level : kLevelBits) {
    CpuLevel forced(level);
    for (int depth : {15, 16, 24, 32}) {
      for (int mode = -1; mode <= 36; ++mode) {
        for (int round = 0; round < 3; ++round) {
          const uint32_t seed = static_cast<uint32_t>(random());
          CMemorySurface oldImage, newImage, fast, plain;
          ASSERT_TRUE(oldImage.Create(41, 33, depth, false));
          ASSERT_TRUE(newImage.Create(39, 35, depth, false));
          ASSERT_TRUE(fast.Create(43, 31, depth, false));
          ASSERT_TRUE(plain.Create(43, 31, depth, false));
          FillRandom(oldImage, seed);
          FillRandom(newImage, seed + 1);
          FillRandom(fast, seed + 2);
          FillRandom(plain, seed + 2);
          const POINT d{static_cast<LONG>(random() % 10) - 3, static_cast<LONG>(random() % 10) - 3};
          const POINT o{static_cast<LONG>(random() % 8) - 2, static_cast<LONG>(random() % 8) - 2};
          const POINT n{static_cast<LONG>(random() % 8) - 2, static_cast<LONG>(random() % 8) - 2};
          // Sizes go up to 40 by 36 and the new point up to 5, so a row can ask for columns up to
          // 45 of the 39 wide new image. Clipping against the images is thus part of the
          // comparison.
          const SIZE size{17 + static_cast<LONG>(random() % 24), 17 + static_cast<LONG>(random() % 20)};
          const RECT clip{static_cast<LONG>(random() % 5), static_cast<LONG>(random() % 5), 43, 31};
          const int progress = Pick(random, {0, 3, 100, 333, 511, 512, 700, 1019, 1020, 1023});
          // The random arguments are all drawn before this loop, so both passes get the same ones.
          // The placed form draws over the result of the first call, and one held clock serves
          // both.
          for (bool on : {true, false}) {
            StillClock clock(seed);
            FastPaths paths(on);
            (on ? fast : plain).TransitionAt(mode, &oldImage, &newImage, d, o, n, size, clip, progress);
            (on ? fast : plain).TransitionPlacedAt(mode, &oldImage, &newImage, d, n, o, o, size, SIZE{20, 20}, clip,
                                                   progress);
          }
          ASSERT_EQ(Snap(fast), Snap(plain)) << "level " << level << " depth " << depth << " mode " << mode
                                             << " progress " << progress << " seed " << seed;
        }
      }
    }
  }
}

// Long rows reach the wide loops' every group and tail width.
TEST_F(FastPathEqualityTest, WideRowsAtEveryWidth) {
  for (long level : kLevelBits) {
    CpuLevel forced(level);
    for (int depth : {15, 16, 24, 32}) {
      // Widths 30 to 47 take in every remainder of a division by 16.
      for (int width = 30; width < 48; ++width) {
        CMemorySurface oldImage, newImage, fast, plain;
        ASSERT_TRUE(oldImage.Create(width, 2, depth, false));
        ASSERT_TRUE(newImage.Create(width, 2, depth, false));
        ASSERT_TRUE(fast.Create(width, 2, depth, false));
        ASSERT_TRUE(plain.Create(width, 2, depth, false));
        FillRandom(oldImage, width);
        FillRandom(newImage, width + 1);
        for (int mode : {1, 2, 21}) {
          for (bool on : {true, false}) {
            FastPaths paths(on);
            (on ? fast : plain).Transition(mode, &oldImage, &newImage, 301 + width);
          }
          ASSERT_EQ(Snap(fast), Snap(plain)) << level << " " << depth << " " << width << " mode " << mode;
        }
      }
    }
  }
}

}  // namespace
