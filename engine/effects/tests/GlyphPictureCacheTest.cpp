/*
 * Checks that keeping drawn characters in a shared cache never shows in the pixels. Text is
 * rendered into plain data with the cache off, empty or already filled, and the results are
 * compared in full. The cache is one object for the whole process, so the fixture empties it
 * around each test and restores the default budget. Further tests cover which settings must tell
 * pictures apart, how the byte budget evicts old ones, and several threads rendering at once.
 */
#include "engine/effects/GlyphPictureCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/effects/TextImage.h"
#include "engine/effects/tests/TextResourceTest.h"

namespace {

// A rendered text image as plain data: size, margin, depth, switches and both planes' rows.
struct Rendered {
  bool ok = false;
  int width = 0, height = 0, bpp = 0, kind = 0;
  std::pair<int, int> margin;
  bool alphaEnabled = false;
  std::vector<uint8_t> colour, alpha;

  // Compares the size, the margin and both planes, so a single differing byte makes two renders
  // unequal.
  bool operator==(const Rendered&) const = default;
};

// The tests fill this by position, as in {"字", 3, 22, FW_DONTCARE, 32}, so reordering the fields
// would silently change what they render.
struct Settings {
  std::string text;
  int style = 0;
  int height = 22;
  int weight = FW_DONTCARE;
  int bpp = 32;
  COLORREF colour = 0xFFFFFF;
  COLORREF shadowColour = 0x000000;
  int shadowX = 2, shadowY = 2;
  int shadowAlpha = 255;
};

// Each call uses an image of its own, so the only thing two renders can share is the process-wide
// state such as the cache.
Rendered Render(const Settings& s) {
  CTextImage image;
  image.SetAutoRestore(false);
  image.GetFont()->SetSize(s.height, 0);
  image.GetFont()->SetWeight(s.weight);
  image.SetColor(s.colour);
  image.SetShadowColor(s.shadowColour);
  image.SetShadowOffset(s.shadowX, s.shadowY);
  image.SetShadowAlpha(s.shadowAlpha);
  Rendered r;
  r.ok = image.Render(s.text, s.style, s.bpp, false);
  // A failed render returns the defaults, and two failures would compare equal; callers therefore
  // check ok as well.
  if (!r.ok) return r;
  image.GetSize(&r.width, &r.height);
  r.bpp = image.GetBpp();
  r.kind = image.GetKind();
  r.margin = image.GetMargin();
  r.alphaEnabled = image.IsAlphaEnabled();
  EXPECT_TRUE(image.Lock());
  // Only the visible bytes of a row are copied. The pitch may be larger, and the padding would add
  // bytes that say nothing about the picture.
  const int rowBytes = r.width * SurfaceBytesPerPixel(r.bpp);
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* row = image.GetBits() + y * image.GetPitch();
    r.colour.insert(r.colour.end(), row, row + rowBytes);
    const uint8_t* alphaRow = image.GetAlphaBits() + y * image.GetAlphaPitch();
    r.alpha.insert(r.alpha.end(), alphaRow, alphaRow + r.width);
  }
  image.Unlock();
  return r;
}

class GlyphPictureCacheTest : public TextResourceTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before the cache is touched and, in TearDown, taken down after
    // it.
    TextResourceTest::SetUp();
    Cache().Clear();
  }
  void TearDown() override {
    Cache().Clear();
    Cache().SetBudget(CGlyphPictureCache::kDefaultBudget);
    TextResourceTest::TearDown();
  }
  static CGlyphPictureCache& Cache() { return CGlyphPictureCache::Get(); }

  // Drawn with no cache at all, then cold (drawn and kept) and warm (copied back).
  void ExpectSameCachedOrNot(const Settings& s) {
    Cache().Clear();
    Cache().SetBudget(0);
    const Rendered uncached = Render(s);
    // With a budget of 0 nothing may be kept, which makes this render a true reference.
    EXPECT_EQ(Cache().GetCount(), 0u);
    Cache().SetBudget(CGlyphPictureCache::kDefaultBudget);
    const Rendered cold = Render(s);
    // Taken after the cold render, so that a rise in the count can come only from the warm one.
    const uint64_t hits = Cache().GetHits();
    const Rendered warm = Render(s);
    ASSERT_TRUE(uncached.ok);
    EXPECT_GT(Cache().GetHits(), hits) << "the warm render came from the cache";
    EXPECT_EQ(cold, uncached);
    EXPECT_EQ(warm, uncached);
  }
};

TEST_F(GlyphPictureCacheTest, CachedPicturesAreByteForByteTheDrawnOnes) {
  struct Case {
    const char* name;
    Settings settings;
  };
  const Case cases[] = {
      {"plain kanji", {"字", 0}},
      {"plain ascii 2x", {"A", 1, 16}},
      {"plain kana 4x, 30 px", {"あ", 2, 30}},
      {"bold", {"字", 0, 22, FW_BOLD}},
      {"bold outlined", {"g", 8, 22, FW_BOLD}},
      {"shadowed", {"字", 3, 22, FW_DONTCARE, 32, 0x20C0FF, 0x402010, 3, 1, 128}},
      {"shadow up-left", {"W", 5, 18, FW_DONTCARE, 32, 0xFFFFFF, 0x0000FF, -2, -3, 200}},
      {"outline without top", {"漢", 1103, 22}},
      {"mixed name", {"【語り手】", 8, 22}},
      {"mixed ascii and kanji", {"A字b", 4, 20}},
      {"16-bit", {"字", 8, 22, FW_DONTCARE, 16, 0x00FF80}},
      {"24-bit", {"y", 3, 24, FW_DONTCARE, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameCachedOrNot(c.settings);
  }
}

TEST_F(GlyphPictureCacheTest, EverySettingThatChangesPixelsGetsItsOwnPicture) {
  // Written out in full, so that each change below alters one field of a known starting point.
  const Settings base{"字", 3, 22, FW_DONTCARE, 32, 0xFFFFFF, 0x000000, 2, 2, 255};
  const std::vector<std::pair<const char*, std::function<void(Settings&)>>> changes = {
      {"character", [](Settings& s) { s.text.assign(1, 'A'); }},
      {"style", [](Settings& s) { s.style = 8; }},
      {"sampling", [](Settings& s) { s.style = 4; }},
      {"size", [](Settings& s) { s.height = 26; }},
      {"weight", [](Settings& s) { s.weight = FW_BOLD; }},
      {"depth", [](Settings& s) { s.bpp = 16; }},
      {"colour", [](Settings& s) { s.colour = 0x0000FF; }},
      {"shadow colour", [](Settings& s) { s.shadowColour = 0xFF0000; }},
      {"shadow offset", [](Settings& s) { s.shadowX = 4; }},
      {"shadow alpha", [](Settings& s) { s.shadowAlpha = 100; }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Settings changed = base;
    change(changed);
    Cache().Clear();
    Cache().SetBudget(0);
    const Rendered expected = Render(changed);
    // If the change had no effect on the pixels, the test below would pass even with the setting
    // missing from the cache's key.
    ASSERT_NE(expected, Render(base)) << "the change shows in the pixels";
    Cache().SetBudget(CGlyphPictureCache::kDefaultBudget);
    // With the base picture in the cache, a key that ignored the changed setting would find it and
    // give back the wrong pixels.
    Render(base);  // kept warm
    EXPECT_EQ(Render(changed), expected);
  }
}

TEST_F(GlyphPictureCacheTest, TheBudgetBoundsTheBytesAndTheLeastRecentlyUsedGo) {
  ASSERT_TRUE(Render({"A", 0}).ok);
  ASSERT_EQ(Cache().GetCount(), 1u);
  // The size of one kept picture is the unit for the budgets below, so the test does not depend on
  // how the cache counts its bytes.
  const size_t glyph = Cache().GetBytes();
  ASSERT_GT(glyph, 0u);
  // Room for about four pictures of this size; rendering three times as many never passes it.
  const size_t budget = glyph * 4 + glyph / 2;
  // At 1000 bytes a picture the budget would be 4500: four fit and a fifth forces one out.
  Cache().SetBudget(budget);
  const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M"};
  for (const char* letter : letters) {
    ASSERT_TRUE(Render({letter, 0}).ok);
    EXPECT_LE(Cache().GetBytes(), budget);
    // "A" used again each time stays, while older letters go.
    Render({"A", 0});
    EXPECT_LE(Cache().GetBytes(), budget);
  }
  uint64_t hits = Cache().GetHits();
  Render({"A", 0});
  // A one-character text makes a single lookup, so a hit raises the count by exactly one.
  EXPECT_EQ(Cache().GetHits(), hits + 1) << "the most recently used is kept";
  hits = Cache().GetHits();
  Render({"B", 0});
  // B was drawn once near the start, and ten other letters followed it into a cache with room for
  // about four.
  EXPECT_EQ(Cache().GetHits(), hits) << "the oldest went";

  // A picture larger than the whole budget is drawn but not kept; a zero budget keeps nothing.
  Cache().SetBudget(glyph / 2);
  // Lowering the budget evicts at once, without waiting for the next render.
  EXPECT_EQ(Cache().GetCount(), 0u);
  EXPECT_TRUE(Render({"Q", 0}).ok);
  EXPECT_EQ(Cache().GetCount(), 0u);
  EXPECT_EQ(Cache().GetBytes(), 0u);
  // One byte over the limit is refused, and so is an empty text.
  EXPECT_FALSE(CGlyphPictureCache::IsCacheable(std::string(CGlyphPictureCache::kMaxTextBytes + 1, 'x')));
  EXPECT_FALSE(CGlyphPictureCache::IsCacheable(""));
}

TEST_F(GlyphPictureCacheTest, ThreadsRenderingTheSameCharactersGetTheSamePixels) {
  const std::vector<Settings> texts = {{"字", 8}, {"A", 3}, {"あ", 0}, {"【", 8, 18}, {"x", 1}};
  // The expected pictures are drawn on this thread with the cache off, before any other thread
  // starts.
  Cache().SetBudget(0);
  std::vector<Rendered> expected;
  for (const Settings& s : texts) expected.push_back(Render(s));
  // Small enough that the threads also evict one another's pictures.
  Cache().SetBudget(4096);
  // One counter for each thread, so they can count without a lock.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads are already running.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 15; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
          // Each thread starts at a different text: thread 1 goes 1, 2, 3, 4, 0. Different
          // pictures are then likely to be wanted at the same moment.
          const size_t at = (i + static_cast<size_t>(t)) % texts.size();
          if (!(Render(texts[at]) == expected[at])) ++mismatches[static_cast<size_t>(t)];
        }
      }
    });
  }
  // The threads use locals of this test by reference, and the counters may be read only once they
  // have all finished.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
  EXPECT_LE(Cache().GetBytes(), 4096u);
}

}  // namespace
