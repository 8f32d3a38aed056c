/*
 * Checks what SoftCopyBlt and DrawAll draw, against a slow pixel-by-pixel model and against
 * hand-worked values. ReferenceCopy draws into an image that starts with the same random contents
 * as the real destination, and the two snapshots must then be equal. The arithmetic depends on
 * depth, source and destination kind, opacity, the processor level that a CpuLevel object forces,
 * and whether a pixel lies in a full group or in the tail of its row. The smaller tests pin single
 * rules, and CountingDIB shows which locks and device contexts a blit takes.
 */
#include "engine/software/CopyBlt.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/software/BltClip.h"
#include "engine/software/DIBSurface.h"
#include "engine/software/tests/BlitReference.h"
#include "engine/software/tests/SurfaceTestSupport.h"

using namespace cpuimage_test;

namespace {

// Processor feature bits that give each level: integer, MMX, MMX with SSE (prefetching).
constexpr long kLevelBits[] = {0, 1, 3};

// ---------------------------------------------------------------------------------------------
// The rules of every member, pixel by pixel, written out plainly as the reference the blitters
// must match byte for byte at every level.

unsigned Lerp(unsigned d, unsigned s, unsigned w) { return d + static_cast<unsigned>(((static_cast<int>(s) - static_cast<int>(d)) * static_cast<int>(w)) >> 8); }
// Green starts at bit 5 and blue at bit 0 in both 16-bit layouts, so only red's shift and green's
// width vary with the depth.
struct Channels16 {
  int redShift, greenBits;
};
Channels16 Layout(int depth) { return depth == 15 ? Channels16{10, 5} : Channels16{11, 6}; }

// Lerp's shift rounds down: from 31 to 0 at weight 128 the step is -15.5, taken as -16, which
// leaves 15. Weight 256 gives the source channels exactly. At depth 15 the result loses bit 15,
// even at weight 0.
uint16_t LerpPixel16(int depth, uint16_t d, uint16_t s, unsigned w) {
  Channels16 l = Layout(depth);
  unsigned gm = (1u << l.greenBits) - 1;
  unsigned r = Lerp((d >> l.redShift) & 31, (s >> l.redShift) & 31, w);
  unsigned g = Lerp((d >> 5) & gm, (s >> 5) & gm, w);
  unsigned b = Lerp(d & 31, s & 31, w);
  return static_cast<uint16_t>((r << l.redShift) | (g << 5) | b);
}

// Rounds differently from LerpPixel16: the division cuts toward zero, so from 31 to 0 at weight
// 128 the step is -15 and the result 16. The arithmetic must stay signed, because the step is
// negative where the source is darker.
uint16_t Weighted16(int depth, uint16_t d, uint16_t s, int k) {
  Channels16 l = Layout(depth);
  int gm = (1 << l.greenBits) - 1;
  auto c = [k](int dc, int sc) { return dc + (sc - dc) * k / 256; };
  int r = c((d >> l.redShift) & 31, (s >> l.redShift) & 31);
  int g = c((d >> 5) & gm, (s >> 5) & gm);
  int b = c(d & 31, s & 31);
  return static_cast<uint16_t>((r << l.redShift) | (g << 5) | b);
}

// Whether a keyed source pixel is left out.
bool Keyed(int depth, const uint8_t* s, uint32_t key, unsigned opacity, bool ontoAlpha) {
  uint32_t v = 0;
  std::memcpy(&v, s, SurfaceBytesPerPixel(depth));
  // Only an unfaded copy onto a destination without an alpha plane ignores bit 15. With a key that
  // packs to 0x03E0, the pixel 0x83E0 is skipped there but drawn at lower opacities.
  if (depth == 15 && !ontoAlpha && opacity == 255) return (v & 0x7FFF) == PackedKey(15, key);
  // The fourth byte counts only onto an alpha plane: 0xFF00FF00 matches the key 0x0000FF00 on a
  // plain destination and is drawn on one with a plane.
  if (depth == 32) return ontoAlpha ? v == key : (v & 0xFFFFFF) == (key & 0xFFFFFF);
  return v == PackedKey(depth, key);
}

// Takes the point and rectangle by value, so clipping them here leaves the caller's own for the
// real blit. Both images must have the same depth, since the source's depth is used for both.
void ReferenceCopy(CSurface& destination, CSurface& source, POINT point, RECT sourceRect, int opacityIn, int level) {
  RECT clip{0, 0, destination.GetSize().cx, destination.GetSize().cy};
  ClipBltRects(&destination, &source, &point, &sourceRect, &clip, opacityIn, 0);
  const int w = sourceRect.right - sourceRect.left, h = sourceRect.bottom - sourceRect.top;
  if (w <= 0 || h <= 0) return;
  const unsigned o = static_cast<unsigned>(std::clamp(opacityIn, 0, 255));
  const int depth = source.GetBpp(), bytes = SurfaceBytesPerPixel(depth);
  // The low two bits of the kind are 0 for a plain image, 1 for a keyed one and 2 for one with an
  // alpha plane; with both switches on, alpha wins.
  const int sourceType = source.GetKind() & 3;
  const bool ontoAlpha = (destination.GetKind() & 3) == 2;
  const uint32_t key = source.GetColorKey();
  for (int y = 0; y < h; ++y) {
    const int sy = sourceRect.top + y, dy = point.y + y;
    // Raw alphas of the row, for the group rules.
    auto alphaAt = [&](int i) { return static_cast<unsigned>(source.GetAlpha(sourceRect.left + i, sy)); };
    for (int i = 0; i < w; ++i) {
      uint8_t* d = PixelAt(destination, point.x + i, dy);
      const uint8_t* s = PixelAt(source, sourceRect.left + i, sy);
      uint8_t* da = ontoAlpha ? destination.GetAlphaBits() + dy * destination.GetAlphaPitch() + point.x + i : nullptr;
      const unsigned a = alphaAt(i);
      // A keyed pixel leaves the destination's alpha alone as well as its colour, so this test
      // comes before the branches that write.
      if (sourceType == 1 && Keyed(depth, s, key, o, ontoAlpha)) continue;
      if (ontoAlpha && sourceType != 2) {
        if (o == 255) {
          std::memcpy(d, s, bytes);
          *da = 255;
        } else {
          Composite(depth, d, s, da, o);
        }
        continue;
      }
      if (ontoAlpha) {
        // Below full opacity, Effective first takes 255 - opacity off the alpha: 100 at opacity
        // 156 becomes 1.
        Composite(depth, d, s, da, o == 255 ? a : Effective(a, o));
        continue;
      }
      if (sourceType == 1 || (sourceType == 0 && o == 255)) {
        if (o == 255) {
          std::memcpy(d, s, bytes);
        } else {
          Blend(depth, d, s, o);
        }
        continue;
      }
      if (sourceType == 0 && level == 0) {
        Blend(depth, d, s, o);
        continue;
      }
      if (sourceType == 2 && level == 0) {
        if (Effective(a, o) > 0) Blend(depth, d, s, Effective(a, o));
        continue;
      }
      uint16_t dv, sv;
      std::memcpy(&dv, d, 2), std::memcpy(&sv, s, 2);
      if (sourceType == 0) {  // blends at levels 1 to 3
        // The grouped rule steps from the source back toward the destination, so its weight is
        // what the opacity leaves over. Opacity 0 needs 256: with d = 255 and s = 0, a weight of
        // 255 would give 254, while 256 gives d back exactly.
        const unsigned v = o == 0 ? 256 : 255 - o;
        if (depth == 15 || depth == 16) {
          if (i < (w & ~3)) {
            uint16_t r = LerpPixel16(depth, dv, sv, o);
            std::memcpy(d, &r, 2);
          } else {
            Blend(depth, d, s, o);
          }
        } else if (depth == 24) {
          for (int c = 0; c < 3; ++c) {
            const int index = 3 * i + c;
            // The 24-bit groups are eight bytes, not whole pixels, so one pixel can fall under
            // both rules. With w = 3 the row has 9 bytes, and only the third byte of the last
            // pixel is tail. The rules differ: 255 over 0 at opacity 128 gives 128 in a group and
            // 127 in the tail.
            d[c] = static_cast<uint8_t>(index < ((3 * w) & ~7) ? Lerp(s[c], d[c], v) : Lerp(d[c], s[c], o));
          }
        } else if (i < (w & ~1)) {
          for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(Lerp(s[c], d[c], v));
        } else {
          Blend(depth, d, s, o);
        }
        continue;
      }
      // Alpha-plane source at levels 1 to 3.
      const unsigned e = Effective(a, o);
      const int group = i & ~7;
      // Groups are counted from the left edge of the clipped rectangle, not of the image, so
      // clipping moves the border between groups and tail.
      if (i < (w & ~7)) {
        if (depth == 15 || depth == 16) {
          const int half = i & ~3;
          // The raw alphas decide here, not those reduced by opacity. The skip is visible at depth
          // 15: a blended group loses bit 15 even in pixels of weight 0, while a skipped one keeps
          // it.
          if (alphaAt(half) + alphaAt(half + 1) + alphaAt(half + 2) + alphaAt(half + 3) == 0) continue;
          // Adding 1 turns 255 into 256, which copies the channels exactly; 0 stays 0 so that a
          // transparent pixel in a mixed group keeps its colour.
          uint16_t r = LerpPixel16(depth, dv, sv, e > 0 ? e + 1 : 0);
          std::memcpy(d, &r, 2);
          continue;
        }
        unsigned sum = 0;
        for (int k = group; k < group + 8; ++k) sum += alphaAt(k);
        if (sum == 0) continue;
        if (depth == 32 && alphaAt(i & ~1) + alphaAt((i & ~1) + 1) == 0) continue;
        // The weight is e out of 256 without the extra 1, so full alpha falls just short: 255 over
        // 0 gives 255 * 255 >> 8 = 254.
        for (int c = 0; c < bytes; ++c) d[c] = static_cast<uint8_t>(Lerp(d[c], s[c], e));
        continue;
      }
      if (e == 0) continue;
      if (e == 255) {
        std::memcpy(d, s, bytes);
        continue;
      }
      if (depth == 15 || depth == 16) {
        uint16_t r = Weighted16(depth, dv, sv, static_cast<int>(e));
        std::memcpy(d, &r, 2);
      } else if (depth == 24) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(T(e, s[c]) + T(255 - e, d[c]));
      } else {
        Blend(depth, d, s, e);
      }
    }
  }
}

class CopyBltTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureBlendTables(); }
};

// Every member at every level, on seeded images and rectangles, against the plain rules.
TEST_F(CopyBltTest, EveryMemberMatchesItsRulesAtEveryLevel) {
  // The fixed seed makes the run repeatable. The cases draw from this one generator in turn, so an
  // added or removed call to random() changes the images and rectangles of later cases.
  std::mt19937 random(20240611);
  const int opacities[] = {0, 1, 7, 100, 128, 155, 156, 200, 248, 254, 255};
  int cases = 0;
  for (int depth : {15, 16, 24, 32}) {
    for (int sourceType : {0, 1, 2}) {
      for (bool ontoAlpha : {false, true}) {
        for (int level = 0; level < 3; ++level) {
          CpuLevel forced(kLevelBits[level]);
          for (int opacity : opacities) {
            for (int round = 0; round < 3; ++round) {
              const uint32_t seed = static_cast<uint32_t>(random());
              CMemorySurface source, destination, expected;
              ASSERT_TRUE(source.Create(19 + round * 7, 9, depth, false));
              ASSERT_TRUE(destination.Create(23, 11, depth, false));
              ASSERT_TRUE(expected.Create(23, 11, depth, false));
              FillRandom(source, seed, true);
              FillRandom(destination, seed + 1, ontoAlpha);
              // Uses the destination's seed, so the two images start equal and can differ later
              // only through the blits.
              FillRandom(expected, seed + 1, ontoAlpha);
              if (sourceType == 1) PlantKeys(source, seed);
              source.SetColorKeyEnable(sourceType == 1);
              source.SetAlphaEnable(sourceType == 2);
              destination.SetAlphaEnable(ontoAlpha);
              expected.SetAlphaEnable(ontoAlpha);
              // x runs from -6 to 23 and y from -3 to 10, so sources hang over the edges, and at x
              // = 23 nothing of them is left to draw.
              POINT point{static_cast<LONG>(random() % 30) - 6, static_cast<LONG>(random() % 14) - 3};
              int left = static_cast<int>(random() % 8) - 2, top = static_cast<int>(random() % 4) - 1;
              RECT rect{left, top, left + 1 + static_cast<int>(random() % 24), top + 1 + static_cast<int>(random() % 10)};
              RECT clip{0, 0, 23, 11};

              ReferenceCopy(expected, source, point, rect, opacity, level);
              SoftCopyBlt(&destination, &source, &point, &rect, &clip, opacity, 0);
              ASSERT_EQ(Snap(destination), Snap(expected))
                  << "depth " << depth << " source kind " << sourceType << (ontoAlpha ? " onto alpha" : "")
                  << " level " << level << " opacity " << opacity << " seed " << seed;
              ++cases;
            }
          }
        }
      }
    }
  }
  // The product is 2376; a loop that ran short without failing would show up here.
  EXPECT_EQ(cases, 4 * 3 * 2 * 3 * 11 * 3);
}

// Rows long enough for every group width, with every tail length, at the two MMX levels.
TEST_F(CopyBltTest, WideRowsMatchTheRulesAtTheMMXLevels) {
  // Widths 33 to 48 give each remainder of 8 twice, behind at least four full groups. Keyed
  // sources are left out because one rule covers their whole row.
  for (int depth : {15, 16, 24, 32}) {
    for (int sourceType : {0, 2}) {
      for (int level = 1; level < 3; ++level) {
        CpuLevel forced(kLevelBits[level]);
        for (int width = 33; width < 49; ++width) {
          CMemorySurface source, destination, expected;
          ASSERT_TRUE(source.Create(width, 2, depth, false));
          ASSERT_TRUE(destination.Create(width, 2, depth, false));
          ASSERT_TRUE(expected.Create(width, 2, depth, false));
          FillRandom(source, width, true);
          FillRandom(destination, width + 100);
          FillRandom(expected, width + 100);
          source.SetAlphaEnable(sourceType == 2);
          POINT point{0, 0};
          RECT rect{0, 0, width, 2}, clip{0, 0, width, 2};
          ReferenceCopy(expected, source, point, rect, 200, level);
          SoftCopyBlt(&destination, &source, &point, &rect, &clip, 200, 0);
          ASSERT_EQ(Snap(destination), Snap(expected)) << depth << " kind " << sourceType << " width " << width;
        }
      }
    }
  }
}

// A single pixel is narrower than a group, so the result is the same at each level and none is
// forced. The destination is not filled, so the first 0 also rests on a new image being black.
TEST_F(CopyBltTest, OpacityRemovesFromTheAlphaBeforeItDraws) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(1, 1, 32, false));
  ASSERT_TRUE(destination.Create(1, 1, 32, false));
  source.SetPixel(0, 0, 0x00FFFFFF);
  source.SetAlphaEnable(true);
  source.FillAlphaAll(100);
  destination.DrawAll(&source, 0, 0, 155);
  EXPECT_EQ(destination.GetPixel(0, 0), 0u) << "100 - (255 - 155) leaves nothing";
  destination.DrawAll(&source, 0, 0, 156);
  EXPECT_EQ(destination.GetPixel(0, 0), 0x00010101u) << "effective alpha 1";
}

// Nine pixels are one group of eight and a tail of one, so pixels 0 and 8 show both rules in one
// row. Level 0 has no groups and copies both exactly.
TEST_F(CopyBltTest, TheMMXWeightsOutOf256InsideGroupsOnly) {
  for (int depth : {24, 32}) {
    CMemorySurface source, destination;
    ASSERT_TRUE(source.Create(9, 1, depth, false));
    ASSERT_TRUE(destination.Create(9, 1, depth, false));
    source.FillAll(RGB(255, 255, 255));
    source.SetAlphaEnable(true);
    source.FillAlphaAll(255);
    for (int level = 0; level < 2; ++level) {
      CpuLevel forced(kLevelBits[level]);
      destination.FillAll(0);
      destination.DrawAll(&source, 0, 0, 255);
      const uint32_t inGroup = level == 1 ? 0xFEFEFE : 0xFFFFFF;
      EXPECT_EQ(destination.GetPixel(0, 0) & 0xFFFFFF, inGroup) << depth << " level " << level;
      EXPECT_EQ(destination.GetPixel(8, 0) & 0xFFFFFF, 0xFFFFFFu) << "the tail copies exactly";
    }
  }
  // The 15-bit member weighs by e + 1, so full alpha copies inside the groups too.
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(8, 1, 15, false));
  ASSERT_TRUE(destination.Create(8, 1, 15, false));
  source.FillAll(RGB(255, 255, 255));
  source.SetAlphaEnable(true);
  source.FillAlphaAll(255);
  destination.FillAll(0);
  CpuLevel forced(1);
  destination.DrawAll(&source, 0, 0, 255);
  EXPECT_EQ(destination.GetPixel(3, 0), 0xF8F8F8u);
}

TEST_F(CopyBltTest, KeysAreComparedAsEachDestinationNeedsThem) {
  // A 32-bit pixel with a fourth byte: its colour is the key, the whole pixel is not.
  CMemorySurface source, plain, withPlane;
  ASSERT_TRUE(source.Create(1, 1, 32, false));
  ASSERT_TRUE(plain.Create(1, 1, 32, false));
  ASSERT_TRUE(withPlane.Create(1, 1, 32, false));
  SetRaw(source, 0, 0, 0xFF00FF00u);
  source.SetColorKeyEnable(true);
  plain.FillAll(0);
  withPlane.FillAll(0);
  withPlane.SetAlphaEnable(true);
  withPlane.FillAlphaAll(0);
  plain.DrawAll(&source, 0, 0, 255);
  withPlane.DrawAll(&source, 0, 0, 255);
  EXPECT_EQ(Raw(plain, 0, 0), 0u) << "skipped";
  EXPECT_EQ(Raw(withPlane, 0, 0), 0xFF00FF00u) << "drawn";
  EXPECT_EQ(withPlane.GetAlpha(0, 0), 255);

  // A 15-bit key with bit 15 set: skipped when copied, blended when faded.
  CMemorySurface narrow, target;
  ASSERT_TRUE(narrow.Create(1, 1, 15, false));
  ASSERT_TRUE(target.Create(1, 1, 15, false));
  SetRaw(narrow, 0, 0, 0x8000 | (31 << 5));
  narrow.SetColorKeyEnable(true);
  target.FillAll(0);
  target.DrawAll(&narrow, 0, 0, 255);
  EXPECT_EQ(Raw(target, 0, 0), 0u);
  target.DrawAll(&narrow, 0, 0, 128);
  // The faded draw compares all 16 bits, so 0x83E0 is no longer the key. Its green of 31 becomes
  // 16 over black, and bit 15 does not survive.
  EXPECT_EQ(Raw(target, 0, 0), 16u << 5);
}

TEST_F(CopyBltTest, PlainSourcesOntoAnAlphaPlaneSetOrCoverIt) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(2, 1, 24, false));
  ASSERT_TRUE(destination.Create(2, 1, 24, false));
  source.FillAll(RGB(10, 20, 30));
  destination.FillAll(0);
  destination.SetAlphaEnable(true);
  destination.FillAlphaAll(0);
  destination.DrawAll(&source, 0, 0, 128);
  // RGB() puts red in the lowest byte while GetPixel answers with red in the highest, so 10, 20,
  // 30 reads as 0x0A141E. With nothing beneath, the opacity goes into the alpha and not into the
  // colour.
  EXPECT_EQ(destination.GetPixel(0, 0), 0x0A141Eu) << "over alpha 0 the pixel is copied";
  EXPECT_EQ(destination.GetAlpha(0, 0), 128);
  destination.DrawAll(&source, 0, 0, 255);
  EXPECT_EQ(destination.GetAlpha(1, 0), 255);
}

TEST_F(CopyBltTest, FullOpacityCopiesWholePixelsAndZeroChangesNothing) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(5, 3, 32, false));
  ASSERT_TRUE(destination.Create(5, 3, 32, false));
  FillRandom(source, 1);
  destination.DrawAll(&source, 0, 0, 255);
  EXPECT_EQ(Snap(destination), Snap(source)) << "fourth bytes included";
  CMemorySurface deep, flat;
  // Seven pixels are 21 bytes, 16 in groups and 5 in the tail, so opacity 0 is tried on both
  // rules.
  ASSERT_TRUE(deep.Create(7, 2, 24, false));
  ASSERT_TRUE(flat.Create(7, 2, 24, false));
  FillRandom(deep, 2);
  FillRandom(flat, 3);
  const Snapshot before = Snap(flat);
  for (long bits : kLevelBits) {
    CpuLevel forced(bits);
    flat.DrawAll(&deep, 0, 0, 0);
    EXPECT_EQ(Snap(flat), before) << bits;
  }
}

TEST_F(CopyBltTest, DifferentDepthsAndUnusableImagesDrawNothing) {
  CMemorySurface wide, narrow, none;
  ASSERT_TRUE(wide.Create(8, 8, 32, false));
  ASSERT_TRUE(narrow.Create(8, 8, 16, false));
  FillRandom(wide, 4);
  FillRandom(narrow, 5);
  const Snapshot before = Snap(narrow);
  POINT point{0, 0};
  RECT rect{0, 0, 8, 8};
  for (int opacity : {255, 100}) {
    SoftCopyBlt(&narrow, &wide, &point, &rect, &rect, opacity, 0);
    EXPECT_EQ(Snap(narrow), before);
  }
  SoftCopyBlt(&narrow, &none, &point, &rect, &rect, 255, 0);
  EXPECT_EQ(SoftCopyBlt(nullptr, &wide, &point, &rect, &rect, 255, 0), 0);
  EXPECT_EQ(SoftCopyBlt(&wide, nullptr, &point, &rect, &rect, 255, 0), 0);
  EXPECT_EQ(Snap(narrow), before);
}

// Counts locks and device contexts, and can refuse its lock.
class CountingDIB : public CDIBSurface {
 public:
  bool refuseLock = false;
  int locks = 0, unlocks = 0, contexts = 0;
  bool Lock() override {
    if (refuseLock) return false;
    ++locks;
    return CDIBSurface::Lock();
  }
  void Unlock() override {
    // Counted even when nothing is locked, so that a stray Unlock shows.
    ++unlocks;
    CDIBSurface::Unlock();
  }
  HDC GetDC() override {
    ++contexts;
    return CDIBSurface::GetDC();
  }
};

TEST_F(CopyBltTest, WithoutSSETwoImagesWithContextsAreCopiedByGDI) {
  CountingDIB source, destination;
  ASSERT_TRUE(source.Create(6, 4, 24, false));
  ASSERT_TRUE(destination.Create(9, 5, 24, false));
  FillRandom(source, 9);
  destination.FillAll(0);
  for (long bits : {1L, 3L}) {
    CpuLevel forced(bits);
    source.contexts = destination.contexts = 0;
    destination.FillAll(0);
    destination.DrawAll(&source, 2, 1, 255);
    // Bits of 1 mean MMX without SSE, where each image hands out one context for the GDI copy.
    // With 3 neither is asked for one.
    EXPECT_EQ(destination.contexts, bits == 1 ? 1 : 0);
    EXPECT_EQ(source.contexts, bits == 1 ? 1 : 0);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_EQ(destination.GetPixel(x + 2, y + 1), source.GetPixel(x, y)) << bits;
    }
    EXPECT_EQ(destination.GetPixel(1, 1), 0u);
  }
}

TEST_F(CopyBltTest, ARefusedSourceLockGivesTheDestinationBack) {
  CountingDIB source, destination;
  ASSERT_TRUE(source.Create(4, 4, 32, false));
  ASSERT_TRUE(destination.Create(4, 4, 32, false));
  source.refuseLock = true;
  source.unlocks = destination.locks = destination.unlocks = 0;
  destination.DrawAll(&source, 0, 0, 100);
  // The destination is locked before the source, so a refusal by the source must be answered with
  // one unlock of the destination. The source got no lock and must not be unlocked.
  EXPECT_EQ(destination.locks, 1);
  EXPECT_EQ(destination.unlocks, 1);
  EXPECT_EQ(source.unlocks, 0);
}

TEST_F(CopyBltTest, WeightedTailsRoundTowardZero) {
  uint16_t d = 0, s = 31 << 10;
  BlendPixel555Weighted(&d, &s, 128);
  EXPECT_EQ(d, 15 << 10);
  d = 31, s = 0;
  BlendPixel555Weighted(&d, &s, 128);
  EXPECT_EQ(d, 16) << "31 - 15.5 rounds toward zero to 16";
  d = 0x8000, s = 0x7FFF;
  BlendPixel555Weighted(&d, &s, 255);
  EXPECT_EQ(d & 0x8000, 0);
  d = 0, s = 0xFFFF;
  BlendPixel565Weighted(&d, &s, 255);
  // At weight 255 full channels end one short: 31 * 255 / 256 = 30.9 gives 30, and 63 * 255 / 256
  // = 62.8 gives 62.
  EXPECT_EQ(d, (30 << 11) | (62 << 5) | 30);
}

}  // namespace
