/*
 * Checks the streak blits, which smear a picture along its rows or columns, and the two
 * transitions built on them. Reference repeats the streak rule one pixel at a time, and every pair
 * of formats is compared with it byte for byte on random pictures. This works only if both sides
 * draw the same random numbers in the same order, so the blit fixture holds the clock still.
 * Surfaces carries the buffers and pitches for both sides, and Convert gives the expected colour.
 * The later tests run the transitions on a device and judge the target by the few colours the
 * pictures contain.
 */
#include "engine/effects/StreakTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/effects/tests/TransitionFixture.h"
#include "engine/foundation/RandomMT.h"
#include "engine/graphics/D3DTiledImage.h"
#include "platform/kernel/Time.h"

namespace {

using transitiontest::TransitionTest;
namespace seam = platform::d3d8::testing;

constexpr D3DFORMAT kSources[] = {D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                  D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,
                                  D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4};
constexpr D3DFORMAT kDestinations[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};

// The default covers the 16-bit formats of the two lists above. A format of another size added to
// those lists needs its own case here, or every pitch and offset would be wrong.
int Bytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R3G3B2: return 1;
    default: return 2;
  }
}

// A pixel of either side as a number (little-endian bytes).
uint32_t Read(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  // Assembling byte by byte also handles the three-byte format, which has no integer type of its
  // size: 56 34 12 in memory reads as 0x123456.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
void Write(uint8_t* p, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The source table read channel by channel, packed as the destination stores it.
uint32_t Convert(uint32_t v, D3DFORMAT source, D3DFORMAT destination) {
  // Alpha starts opaque, so a source without an alpha channel gives 255 even if its spare bits are
  // zero.
  uint32_t a = 255, r = 0, g = 0, b = 0;
  switch (source) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8: b = v & 0xFF, g = v >> 8 & 0xFF, r = v >> 16 & 0xFF; break;
    case D3DFMT_A8R8G8B8: b = v & 0xFF, g = v >> 8 & 0xFF, r = v >> 16 & 0xFF, a = v >> 24; break;
    // Channels are shifted up and their low bits stay zero, so full white does not reach 255:
    // 0xFFFF becomes r = 0xF8, g = 0xFC, b = 0xF8.
    case D3DFMT_R5G6B5: b = (v & 0x1F) << 3, g = (v >> 3) & 0xFC, r = (v >> 8) & 0xF8; break;
    case D3DFMT_X1R5G5B5: b = (v & 0x1F) << 3, g = (v >> 2) & 0xF8, r = (v >> 7) & 0xF8; break;
    case D3DFMT_A1R5G5B5:
      b = (v & 0x1F) << 3, g = (v >> 2) & 0xF8, r = (v >> 7) & 0xF8, a = (v & 0x8000) ? 255 : 0;
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      b = (v & 0x0F) << 4, g = v & 0xF0, r = (v >> 4) & 0xF0;
      // Four-bit alpha is widened unlike the colours, so that both ends are exact: 0 stays 0, 1
      // becomes 0x1F and 15 becomes 0xFF.
      if (source == D3DFMT_A4R4G4B4) a = (v >> 12) == 0 ? 0 : ((v >> 12) << 4) + 15;
      break;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2:
      b = (v & 0x03) << 6, g = (v & 0x1C) << 3, r = v & 0xE0;
      if (source == D3DFMT_A8R3G3B2) a = v >> 8;
      break;
    default: break;
  }
  if (destination == D3DFMT_A8R8G8B8) return a << 24 | r << 16 | g << 8 | b;
  // Narrowing drops the low four bits without rounding: opaque 0x123456 packs to 0xF135.
  return ((a & 0xF0) << 8) | ((r & 0xF0) << 4) | (g & 0xF0) | (b >> 4);
}

// Two pictures of width x height with spare bytes at the end of each row.
struct Surfaces {
  // The pitches must be declared before the vectors, which are sized from them in declaration
  // order. The 0xA5 filling of the destination marks pixels and row padding that nothing wrote, so
  // a stray write shows when whole buffers are compared.
  D3DFORMAT source, destination;
  int width, height, sourcePitch, destinationPitch;
  std::vector<uint8_t> from, to;
  Surfaces(D3DFORMAT s, D3DFORMAT d, int w, int h)
      : source(s), destination(d), width(w), height(h), sourcePitch(w * Bytes(s) + 5),
        destinationPitch(w * Bytes(d) + 6), from(static_cast<size_t>(sourcePitch * h + 1)),
        to(static_cast<size_t>(destinationPitch * h + 1), 0xA5) {}
  uint8_t* Source(int x, int y) { return from.data() + y * sourcePitch + x * Bytes(source); }
  uint8_t* Destination(int x, int y) { return to.data() + y * destinationPitch + x * Bytes(destination); }
  void Run(StreakBlitFunction blit, int progress) {
    blit(to.data(), from.data(), destinationPitch, sourcePitch, width, height, progress);
  }
};

// The streak rule pixel by pixel, as a second reading: same generator, same order of draws.
void Reference(Surfaces& s, int progress, bool rows) {
  // The span b rises from 0 to 1024 at the middle and falls again: progress 1 gives 2, 511 gives
  // 1022, 512 gives 1024 and 513 gives 1022.
  int b = progress < 512 ? 2 * progress : 2 * (1024 - progress);
  int lines = rows ? s.height : s.width, length = rows ? s.width : s.height;
  // A zero span leaves no range to draw a start or a length from, so nothing is painted at
  // progress 0.
  if (b == 0 || lines <= 0) return;
  // One generator serves all lines, so a single number more or less in one line would shift every
  // line after it.
  CRandomMT random;
  for (int line = 0; line < lines; ++line) {
    // The start lies in -b / 2 to b / 2 - 1. It takes one number per line, before any segment
    // length is drawn.
    int at = static_cast<int>(random.NextBelow(static_cast<uint32_t>(b))) - b / 2;
    // Segments starting at or beyond length paint nothing, yet the loop runs on to length + b.
    // Those passes still use up random numbers, and stopping early would put the following lines
    // out of step with the blit.
    while (at < length + b) {
      int n = static_cast<int>(random.NextBelow(static_cast<uint32_t>(b)));
      // Lengths 0 and 1 become 2, so the step of n / 2 is at least 1 and the loop ends.
      if (n / 2 == 0) n = 2;
      int c = at + n / 2;
      // A segment takes its colour from its centre, so one whose centre is off the line is dropped
      // whole. With at = -5 and n = 8 the centre is -1, and pixels 0 to 2 stay unpainted by it.
      if (c >= 0 && c < length) {
        for (int i = 0; i < n; ++i) {
          if (at + i < 0 || at + i >= length) continue;
          const uint8_t* from = rows ? s.Source(c, line) : s.Source(line, c);
          uint8_t* to = rows ? s.Destination(at + i, line) : s.Destination(line, at + i);
          Write(to, Bytes(s.destination), Convert(Read(from, Bytes(s.source)), s.source, s.destination));
        }
      }
      // The next segment starts at this one's centre and paints over its second half, so the order
      // of painting decides the result.
      at += n / 2;
    }
  }
}

// Holds the clock at a fixed value so that the generator in Reference and the one in the blit give
// the same sequence. The real clock is put back afterwards, since the setting is global.
class StreakBlitTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetManualClock(true, 4711); }
  void TearDown() override { platform::SetManualClock(false); }
};

// Every member of both families against the pixel-by-pixel rule on random pictures: the same
// streaks, the same colours, and the pixels no streak covers keep what they held.
TEST_F(StreakBlitTest, EveryMemberDrawsTheStreaksOfTheRule) {
  CRandomMT noise(99);
  for (bool rows : {true, false}) {
    for (D3DFORMAT destination : kDestinations) {
      for (D3DFORMAT source : kSources) {
        StreakBlitFunction blit =
            rows ? StreakRowsBlit::Find(destination, source) : StreakColumnsBlit::Find(destination, source);
        ASSERT_NE(blit, nullptr) << rows << " " << destination << " " << source;
        for (int progress : {1, 2, 37, 300, 511, 512, 513, 900, 1021, 1022}) {
          // The odd, unequal sizes tell width from height. Both destinations start with the same
          // filling, so pixels that no streak covers must match as well.
          Surfaces fast(source, destination, 61, 47), slow(source, destination, 61, 47);
          // The noise also fills the row padding, so a blit that reads past a row's end picks up
          // colours that Reference doesn't have.
          for (uint8_t& byte : fast.from) byte = static_cast<uint8_t>(noise.Next());
          slow.from = fast.from;
          fast.Run(blit, progress);
          Reference(slow, progress, rows);
          ASSERT_EQ(fast.to, slow.to) << (rows ? "rows " : "columns ") << destination << " from " << source
                                      << " at " << progress;
        }
      }
    }
  }
}

// One source pixel and the exact value it must become, written out by hand so that Convert itself
// is checked against something independent.
struct WideningCase {
  D3DFORMAT source;
  uint32_t pixel;
  D3DFORMAT destination;
  uint32_t expected;
};

class StreakWidening : public StreakBlitTest, public ::testing::WithParamInterface<WideningCase> {};

// At progress 1 every segment is two pixels long and moves on by one: each pixel takes its right
// (lower) neighbour's colour and the last one of a line keeps its own.
TEST_P(StreakWidening, AtProgressOneEachPixelTakesItsNeighbour) {
  const WideningCase& c = GetParam();
  for (bool rows : {true, false}) {
    // One line of five pixels, lying or standing. The span is 2, so the start is -1 or 0 and every
    // length becomes 2. The segment at 0 paints pixels 0 and 1 from 1, the one at 1 repaints 1
    // from 2, and the one at 3 paints 3 and 4 from 4. The segment at 4 has its centre at 5 and is
    // dropped.
    int width = rows ? 5 : 1, height = rows ? 1 : 5;
    Surfaces s(c.source, c.destination, width, height);
    int bytes = Bytes(c.source);
    // The pixel under test at 1 and 4; the others differ from it.
    for (int i = 0; i < 5; ++i) {
      uint8_t* p = rows ? s.Source(i, 0) : s.Source(0, i);
      Write(p, bytes, (i == 1 || i == 4) ? c.pixel : 0);
    }
    s.Run(rows ? StreakRowsBlit::Find(c.destination, c.source) : StreakColumnsBlit::Find(c.destination, c.source),
          1);
    int out = Bytes(c.destination);
    auto at = [&](int i) { return Read(rows ? s.Destination(i, 0) : s.Destination(0, i), out); };
    EXPECT_EQ(at(0), c.expected) << "from its neighbour";
    EXPECT_EQ(at(3), c.expected) << "from its neighbour";
    EXPECT_EQ(at(4), c.expected) << "the last keeps its own";
    // Pixel 1 takes pixel 2's zero. The expected value is converted too, because a source without
    // alpha turns zero into opaque black.
    EXPECT_EQ(at(1), Convert(0, c.source, c.destination));
  }
}

INSTANTIATE_TEST_SUITE_P(
    SourcesAndDestinations, StreakWidening,
    ::testing::Values(WideningCase{D3DFMT_A1R5G5B5, 0x7FFF, D3DFMT_A8R8G8B8, 0x00F8F8F8},
                      WideningCase{D3DFMT_A1R5G5B5, 0xFC1F, D3DFMT_A8R8G8B8, 0xFFF800F8},
                      WideningCase{D3DFMT_A4R4G4B4, 0x1ABC, D3DFMT_A8R8G8B8, 0x1FA0B0C0},
                      WideningCase{D3DFMT_A4R4G4B4, 0x0ABC, D3DFMT_A8R8G8B8, 0x00A0B0C0},
                      WideningCase{D3DFMT_A4R4G4B4, 0x1ABC, D3DFMT_A4R4G4B4, 0x1ABC},
                      WideningCase{D3DFMT_R8G8B8, 0x123456, D3DFMT_A4R4G4B4, 0xF135},
                      WideningCase{D3DFMT_X8R8G8B8, 0x00123456, D3DFMT_A4R4G4B4, 0xF135},
                      WideningCase{D3DFMT_X8R8G8B8, 0x00123456, D3DFMT_A8R8G8B8, 0xFF123456},
                      WideningCase{D3DFMT_A8R8G8B8, 0x80123456, D3DFMT_A8R8G8B8, 0x80123456},
                      WideningCase{D3DFMT_R5G6B5, 0xFFFF, D3DFMT_A8R8G8B8, 0xFFF8FCF8},
                      WideningCase{D3DFMT_R3G3B2, 0xFF, D3DFMT_A8R8G8B8, 0xFFE0E0C0},
                      WideningCase{D3DFMT_A8R3G3B2, 0x40FF, D3DFMT_A8R8G8B8, 0x40E0E0C0},
                      WideningCase{D3DFMT_X4R4G4B4, 0x0ABC, D3DFMT_A8R8G8B8, 0xFFA0B0C0}));

TEST_F(StreakBlitTest, EmptyPicturesAndPairsWithoutAMember) {
  for (auto find : {&StreakRowsBlit::Find, &StreakColumnsBlit::Find}) {
    // Find takes the destination first and then the source. A8 is no source here, and X8R8G8B8 and
    // R5G6B5 are no destinations, so these pairs have no member.
    EXPECT_EQ(find(D3DFMT_A8R8G8B8, D3DFMT_A8), nullptr);
    EXPECT_EQ(find(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8), nullptr);
    EXPECT_EQ(find(D3DFMT_R5G6B5, D3DFMT_R5G6B5), nullptr);
    for (auto [width, height] : {std::pair{0, 4}, {4, 0}, {0, 0}}) {
      // The buffers are really 4 x 4 although the blit is told of an empty picture, so any write
      // would land in valid memory and show in the comparison.
      Surfaces s(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 4, 4);
      std::vector<uint8_t> before = s.to;
      find(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8)(s.to.data(), s.from.data(), s.destinationPitch, s.sourcePitch, width,
                                              height, 512);
      EXPECT_EQ(s.to, before) << width << " x " << height;
    }
  }
}

// The longest streaks at the middle: starts within half a span before or after the line's start,
// segments of up to 1023 pixels, so a 2000-pixel line is covered by long runs of one colour.
TEST_F(StreakBlitTest, MiddleOfTheTransitionDrawsTheLongestStreaks) {
  // Each source pixel holds its own x, so a drawn pixel tells which column it came from. The
  // opaque alpha added by the conversion keeps even column 0 apart from the zero of unpainted
  // pixels.
  Surfaces s(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 2000, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 2000; ++x) Write(s.Source(x, y), 4, static_cast<uint32_t>(x));
  std::fill(s.to.begin(), s.to.end(), 0);
  s.Run(StreakRowsBlit::Find(D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8), 512);
  int longest = 0;
  for (int y = 0; y < 40; ++y) {
    int run = 1;
    for (int x = 1; x < 2000; ++x) {
      uint32_t here = Read(s.Destination(x, y), 4), before = Read(s.Destination(x - 1, y), 4);
      run = here == before ? run + 1 : 1;
      longest = std::max(longest, run);
      if (here != 0) {
        int from = static_cast<int>(here & 0xFFFFFF);
        // Lengths go up to 1023, so the centre is at most 511 pixels from either end of its
        // segment.
        EXPECT_LT(std::abs(from - x), 512) << "a segment's centre lies within half its length";
      }
    }
    // Unpainted pixels can only precede the first segment, which starts before 512.
    EXPECT_NE(Read(s.Destination(511, y), 4), 0u) << y;
  }
  EXPECT_GT(longest, 100);
  // Successive segments have different centres and so different colours here, which means a run
  // can't be longer than one segment.
  EXPECT_LE(longest, 1023);
}

// The cross draw of ids 54 and 55 on the device.
class StreakDrawTest : public TransitionTest {
 protected:
  static constexpr uint32_t kOld[2] = {0xFF8000u, 0x208040u};  // left and right half
  static constexpr uint32_t kNew[2] = {0x1020F0u, 0xE0E0E0u};
  void SetUp() override {
    // The base set-up must come first, because device_ is used below. TearDown goes the other way:
    // it ends the scene and releases the pictures before the base fixture is torn down.
    TransitionTest::SetUp();
    ASSERT_TRUE(old_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(new_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(old_.FillRect(0xFF000000u | kOld[0], 0, 0, 400, 600));
    ASSERT_TRUE(old_.FillRect(0xFF000000u | kOld[1], 400, 0, 800, 600));
    ASSERT_TRUE(new_.FillRect(0xFF000000u | kNew[0], 0, 0, 400, 600));
    ASSERT_TRUE(new_.FillRect(0xFF000000u | kNew[1], 400, 0, 800, 600));
    ASSERT_TRUE(device_->BeginScene());
  }
  void TearDown() override {
    device_->EndScene();
    old_.Release();
    new_.Release();
    TransitionTest::TearDown();
  }
  // Every pixel of the target, compared in the bits of quantised, is one of the picture's two
  // colours or black (the start of a line that no streak reached), and black is the minority.
  void ExpectOnly(const uint32_t (&colours)[2], uint32_t quantised = 0xFFFFFFu) {
    // Works on the locked target directly to look at all 480000 pixels. The colours of both
    // pictures differ from black, so black can only mean an unpainted pixel.
    CD3DSurface target;
    ASSERT_TRUE(target.Attach(device_->GetRenderTargetSurface()));
    ASSERT_TRUE(target.Lock());
    int black = 0;
    for (int y = 0; y < 600; ++y) {
      auto* row = reinterpret_cast<const uint8_t*>(target.GetBits()) + y * target.GetPitch();
      for (int x = 0; x < 800; ++x) {
        uint32_t c = Read(row + x * 4, 4) & quantised;
        if (c == 0) {
          ++black;
          continue;
        }
        ASSERT_TRUE(c == (colours[0] & quantised) || c == (colours[1] & quantised))
            << std::hex << c << " at " << std::dec << x << ", " << y;
      }
    }
    target.Unlock();
    EXPECT_LT(black, 800 * 600 / 2);
  }
  CD3DTiledImage old_, new_;
};

TEST_F(StreakDrawTest, TheOldPictureStreaksBeforeTheMiddleAndTheNewOneFromIt) {
  for (int id : {54, 55}) {
    Trans_Streak1 rows;
    Trans_Streak2 columns;
    // One branch is cast to the base so that the conditional has a common type; the other then
    // converts by itself.
    CScreenTransition& t = id == 54 ? static_cast<CScreenTransition&>(rows) : columns;
    EXPECT_EQ(t.GetKind(), kTransitionCross);
    // Blue is in neither picture and is not black, so any pixel of the cleared target that shows
    // through fails ExpectOnly. Leftover pixels must therefore come out black and not keep the
    // previous frame.
    ASSERT_TRUE(device_->ClearTarget(0xFF0000FFu));
    ASSERT_TRUE(t.DrawCross(device_, &old_, &new_, 511)) << id;
    ExpectOnly(kOld);
    ASSERT_TRUE(device_->ClearTarget(0xFF0000FFu));
    ASSERT_TRUE(t.DrawCross(device_, &old_, &new_, 512)) << id;
    ExpectOnly(kNew);
    // At 1 the picture has moved by at most one pixel: the border of the halves.
    ASSERT_TRUE(t.DrawCross(device_, &old_, &new_, 1));
    EXPECT_EQ(Target(0, 0), kOld[0]);
    EXPECT_EQ(Target(398, 300), kOld[0]);
    EXPECT_EQ(Target(399, 300), id == 54 ? kOld[1] : kOld[0]) << "the right neighbour's for rows only";
    EXPECT_EQ(Target(799, 599), kOld[1]);
  }
}

TEST_F(StreakDrawTest, BoundariesDrawThePicturesWholeAndMissingPartsRefuse) {
  Trans_Streak1 t;
  ASSERT_TRUE(t.DrawCross(device_, &old_, &new_, 0));
  EXPECT_EQ(Target(0, 0), kOld[0]);
  EXPECT_EQ(Target(799, 0), kOld[1]);
  ASSERT_TRUE(t.DrawCross(device_, &old_, &new_, 1023));
  EXPECT_EQ(Target(0, 0), kNew[0]);
  EXPECT_EQ(Target(799, 599), kNew[1]);
  // Each refusal is tried with the other arguments valid, so it has a single cause.
  EXPECT_FALSE(t.DrawCross(nullptr, &old_, &new_, 512));
  EXPECT_FALSE(t.DrawCross(device_, nullptr, &new_, 512));
  EXPECT_FALSE(t.DrawCross(device_, &old_, nullptr, 512));
  CD3DTiledImage empty;
  EXPECT_FALSE(t.DrawCross(device_, &empty, &new_, 300)) << "a picture without pixels";
}

// A device that cannot make A8R8G8B8 surfaces streaks into A4R4G4B4: four bits a channel.
TEST_F(StreakDrawTest, WithoutA8R8G8B8TheStreaksAreA4R4G4B4) {
  // Support is withdrawn only for the draw and restored before the check, because the setting
  // reaches beyond this test.
  seam::SetFormatSupported(D3DFMT_A8R8G8B8, false);
  Trans_Streak2 t;
  ASSERT_TRUE(t.DrawCross(device_, &old_, &new_, 600));
  seam::SetFormatSupported(D3DFMT_A8R8G8B8, true);
  // The mask keeps the upper four bits of each channel, so the check doesn't depend on how a
  // four-bit value is widened on its way to the target. Both colours of kNew have zero low bits
  // and survive it unchanged.
  ExpectOnly(kNew, 0xF0F0F0u);
}

}  // namespace
