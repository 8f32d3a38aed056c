/*
 * Checks CTextSprite, which splits a text into lines of glyphs, renders a picture for each and
 * gives it an appear and a disappear sprite from a factory. SetText and AppendText lay glyphs out
 * and leave the new ones hidden; ShowNow and HideNow switch at once, while Appear and Disappear
 * start effects that Update carries on frame by frame. The tests read glyph positions, styles and
 * states directly, count sprites made and returned, and at the end read pixels back from the
 * screen. Overrides have to be set before the text they shape.
 */
#include "engine/effects/TextSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/effects/StringImageSoft.h"
#include "engine/effects/tests/TextSamples.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"

namespace {

// Counts what it makes and what it is given back, so a test sees every sprite returned.
class CountingFactory : public IEffectSpriteFactory {
 public:
  // The numbers are kept in call order, which shows that a glyph's appear effect is asked for
  // before its disappear effect.
  CEffectSprite* Create(int number) override {
    ++created;
    numbers.push_back(number);
    return inner.Create(number);
  }
  // Accepts sprites that another CountingFactory made, so destroyed may grow larger than created.
  void Destroy(CEffectSprite* sprite) override {
    ++destroyed;
    inner.Destroy(sprite);
  }
  CEffectSpriteFactory inner;
  int created = 0;
  int destroyed = 0;
  std::vector<int> numbers;
};

// A window on the thread and no graphics handle: the glyphs' pictures are rendered on the CPU.
class TextSpriteTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The flag is static, so the tables are filled once for all tests of this fixture, before the
    // first text is rendered.
    static bool tables = false;
    if (!tables) {
      InitBlendTables();
      tables = true;
    }
    sprite_ = std::make_unique<CTextSprite>();
    sprite_->GetFont()->SetSize(16, 0);
  }
  // The sprite goes first because its pictures may live on the renderer that graphics_ owns; the
  // base fixture is taken down last.
  void TearDown() override {
    sprite_.reset();
    graphics_.reset();
    GraphicsTest::TearDown();
  }

  // The position on the screen, with the sprite's own position added, unlike a glyph's m_X and
  // m_Y, which count from the sprite.
  POINT At(int line, int index) {
    POINT point{-1, -1};
    EXPECT_TRUE(sprite_->GetGlyphPosition(line, index, &point)) << line << ", " << index;
    return point;
  }
  // The index must be below GetGlyphCount, as the pointer is not checked.
  const CGlyphSprite& Glyph(size_t i) { return *sprite_->GetGlyph(i); }

  // The frame (0 = Appear's own update) in which each glyph's sprite first left `from`.
  std::vector<int> StartFrames(bool appear, int frames) {
    const size_t n = sprite_->GetGlyphCount();
    // -1 stays for a glyph that does not start within the given frames.
    std::vector<int> started(n, -1);
    auto sprite = [&](size_t i) { return appear ? Glyph(i).m_AppearSprite : Glyph(i).m_DisappearSprite; };
    auto note = [&](int frame) {
      for (size_t i = 0; i < n; ++i) {
        // A disappear effect that has already ended leaves its sprite invisible, so that counts as
        // started too. When appearing, a glyph that was visible beforehand is noted in frame 0.
        const bool moved = appear ? sprite(i)->IsVisible() : sprite(i)->IsDisappearing() || !sprite(i)->IsVisible();
        if (started[i] < 0 && moved) started[i] = frame;
      }
    };
    if (appear)
      sprite_->Appear();
    else
      sprite_->Disappear();
    // Looked at before the first Update, so frame 0 catches what Appear or Disappear starts by
    // itself.
    note(0);
    for (int frame = 1; frame <= frames; ++frame) {
      sprite_->Update();
      note(frame);
    }
    return started;
  }

  std::unique_ptr<CTextSprite> sprite_;
  std::unique_ptr<CGraphicsHandle> graphics_;
};

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(TextSpriteTest, TheTwentyFirstDoubleByteCharacterStartsTheSecondLine) {
  // Twenty double-byte characters fill the 40 bytes of a line, so the next one wraps.
  sprite_->SetText(Repeat("字", 20) + "終");
  EXPECT_EQ(sprite_->GetLineCount(), 2);
  EXPECT_EQ(sprite_->GetLineLength(0), 20);
  EXPECT_EQ(sprite_->GetLineBytes(0), 40);
  std::string text;
  ASSERT_TRUE(sprite_->GetGlyphText(1, 0, &text));
  EXPECT_EQ(text, "終");

  SIZE size{}, margin{};
  ASSERT_TRUE(sprite_->GetGlyphSize(0, 0, &size));
  ASSERT_TRUE(sprite_->GetGlyphMargin(0, 0, &margin));
  EXPECT_EQ(margin.cx, 2) << "style 8 outlines by two pixels";
  EXPECT_EQ(At(0, 1).x, size.cx - margin.cx) << "the next character starts where this one's text ends";
  EXPECT_EQ(At(1, 0).x, 0);
  // Line 1 starts below line 0's text and the gap; its picture's bottom is that line's bottom.
  const int lineHeight = size.cy - margin.cy;
  EXPECT_EQ(At(1, 0).y, lineHeight + sprite_->GetLineGap() + lineHeight - size.cy);

  EXPECT_FALSE(sprite_->GetGlyphText(1, 1, &text));
  EXPECT_TRUE(text.empty());
  // Filled with 7 first, so the zeros below prove that a failed lookup clears its result.
  POINT none{7, 7};
  EXPECT_FALSE(sprite_->GetGlyphPosition(2, 0, &none));
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

TEST_F(TextSpriteTest, EmptyLinesTakeNoRoomAndCarriageReturnsAreNoCharacters) {
  sprite_->SetText("A\nB");
  const POINT single = At(1, 0);
  sprite_->SetText("A\n\nB");
  EXPECT_EQ(sprite_->GetLineCount(), 3);
  EXPECT_EQ(sprite_->GetLineLength(1), 0);
  EXPECT_EQ(At(2, 0).x, single.x);
  EXPECT_EQ(At(2, 0).y, single.y) << "B lands where it would after one line feed";

  sprite_->SetText("A\r\nB\r");
  EXPECT_EQ(sprite_->GetGlyphCount(), 2u);
  EXPECT_EQ(At(1, 0).y, single.y);
  // The trailing carriage return is not counted in the line's bytes, though GetText still returns
  // it.
  EXPECT_EQ(sprite_->GetLineBytes(1), 1);
  EXPECT_EQ(sprite_->GetText(), "A\r\nB\r") << "the text is kept as given";
}

TEST_F(TextSpriteTest, TheLineLimitDropsLaterCharactersButKeepsThemInTheText) {
  sprite_->SetText("a\nb\nc\nd");
  EXPECT_EQ(sprite_->GetGlyphCount(), 3u);
  EXPECT_EQ(sprite_->GetText(), "a\nb\nc\nd");
  EXPECT_EQ(sprite_->GetLayout("a\nb\nc\nd").size(), 3u);

  // With no line allowed, the old glyphs are dropped but the old text stays, so a glyph count of 0
  // does not mean that GetText is empty.
  sprite_->SetMaxLines(0);
  sprite_->SetText("x");
  EXPECT_EQ(sprite_->GetGlyphCount(), 0u);
  EXPECT_EQ(sprite_->GetText(), "a\nb\nc\nd") << "no lines: the text is not taken either";
}

// Three dashes are one joined line: first, middle and last pieces, the first two overlapping
// their successors by two pixels; a dash alone is left as it is.
TEST_F(TextSpriteTest, DashRunsAreRenderedAsJoinedPieces) {
  sprite_->SetText("あ───い―");
  ASSERT_EQ(sprite_->GetGlyphCount(), 6u);
  // 1406 has no outline on its right, 1606 on neither side and 1306 none on its left, so no
  // outline cuts through the line where pieces meet. The dash at the end has no dash beside it and
  // keeps style 8.
  const int expected[] = {8, 1406, 1606, 1306, 8, 8};
  const int corrections[] = {0, -2, -2, 0, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    CStringImage& picture = const_cast<CStringImage&>(Glyph(i).m_Picture);
    EXPECT_EQ(picture.GetStyle(), expected[i]);
    EXPECT_EQ(Glyph(i).m_Style, 8) << "the recorded style stays the one asked for";
    EXPECT_EQ(Glyph(i).m_AdvanceCorrection, corrections[i]);
    EXPECT_EQ(Glyph(i).m_AppearSprite->GetImage(), &picture);
    if (i + 1 < 6) {
      // A picture 18 wide with a margin of 2, say, advances 16 as a normal character and 14 as a
      // piece that overlaps its successor.
      const int advance = Glyph(i + 1).m_X - Glyph(i).m_X;
      EXPECT_EQ(advance, Glyph(i).m_Width - Glyph(i).m_MarginX + corrections[i]);
    }
  }

  // Appending a dash to a run's end turns the old last piece into a middle piece.
  sprite_->SetText("──");
  // The second dash was a last piece without a correction. Now it has a neighbour on both sides,
  // so its picture and its advance must both change.
  sprite_->AppendText("─");
  CStringImage& middle = const_cast<CStringImage&>(Glyph(1).m_Picture);
  EXPECT_EQ(middle.GetStyle(), 1606);
  EXPECT_EQ(Glyph(1).m_AdvanceCorrection, -2);

  // A run broken by a line wrap is two runs.
  sprite_->SetCharsPerLine(4);
  sprite_->SetText("───");
  EXPECT_EQ(const_cast<CStringImage&>(Glyph(1).m_Picture).GetStyle(), 1306);
  EXPECT_EQ(const_cast<CStringImage&>(Glyph(2).m_Picture).GetStyle(), 8);
}

// This margin keeps the offset's sign, while a rendered CTextImage reports 3 for an offset of -3.
// Styles 3 to 5 follow the shadow offset, 6 and 8 give (2, 2) whatever the offset, and the other
// styles in the table give 0, the joined piece 1406 included.
TEST_F(TextSpriteTest, StyleMarginsFollowTheRenderStyle) {
  struct Case {
    int style, shadowX, shadowY, x, y;
  } cases[] = {
      {4, -3, 5, -3, 5}, {3, 1, 1, 1, 1}, {5, 2, -4, 2, -4}, {6, -3, 5, 2, 2},
      {8, 9, 9, 2, 2},   {0, 3, 3, 0, 0}, {2, 3, 3, 0, 0},   {1406, 3, 3, 0, 0},
  };
  for (const Case& c : cases) {
    sprite_->SetRenderStyle(c.style);
    sprite_->SetShadowOffset(c.shadowX, c.shadowY);
    EXPECT_EQ(sprite_->GetStyleMargin(), std::make_pair(c.x, c.y)) << "style " << c.style;
  }
}

TEST_F(TextSpriteTest, OverridesChangeOnePositionForOneTextOnly) {
  CFont big;
  big.SetSize(32, 0);
  // The first two arguments are line and index, so (1, 0) is the c of the text below, glyph 2 in
  // reading order.
  sprite_->SetOverrideRenderStyle(1, 0, 0);
  sprite_->SetOverrideFont(1, 0, big);
  sprite_->SetOverrideAppearDelay(1, 0, 5);
  sprite_->SetOverrideAppearEffect(0, 1, 3, 7);
  sprite_->SetText("ab\ncd");
  ASSERT_EQ(sprite_->GetGlyphCount(), 4u);
  EXPECT_EQ(Glyph(2).m_Style, 0);
  EXPECT_EQ(Glyph(2).m_AppearDelay, 5);
  EXPECT_GT(Glyph(2).m_Height, Glyph(3).m_Height) << "the bigger font";
  EXPECT_EQ(Glyph(2).m_MarginX, 0);
  EXPECT_EQ(Glyph(3).m_Style, 8);
  EXPECT_EQ(Glyph(3).m_AppearDelay, 1);
  EXPECT_EQ(Glyph(0).m_Style, 8);
  EXPECT_EQ(Glyph(1).m_AppearSprite->GetDuration(), 7);
  EXPECT_EQ(Glyph(0).m_AppearSprite->GetDuration(), 0);
  // Both pictures on line 1 sit on its bottom, set by the taller one.
  EXPECT_EQ(Glyph(2).m_Y + Glyph(2).m_Height, Glyph(3).m_Y + Glyph(3).m_Height);
  EXPECT_GT(Glyph(3).m_Y, Glyph(0).m_Y + Glyph(0).m_Height);

  sprite_->SetText("ab\ncd");
  EXPECT_EQ(Glyph(2).m_Style, 8) << "the override is gone after the text it applied to";
  EXPECT_EQ(Glyph(2).m_AppearDelay, 1);
}

TEST_F(TextSpriteTest, AppendingContinuesAfterTheLastCharacterAndFromLineZeroWhenEmpty) {
  sprite_->AppendText("ab");
  EXPECT_EQ(sprite_->GetLineCount(), 1) << "an empty sprite starts at line 0, not before it";
  EXPECT_EQ(At(0, 0).x, 0);
  std::string text;
  ASSERT_TRUE(sprite_->GetGlyphText(0, 1, &text));
  EXPECT_EQ(text, "b");

  sprite_->SetText("ab");
  sprite_->AppendText("cd");
  EXPECT_EQ(sprite_->GetLineLength(0), 4);
  EXPECT_EQ(sprite_->GetText(), "abcd");
  // Appended characters must land where one text of all four puts them, so the layout has to
  // resume right after the last glyph.
  const POINT appended = At(0, 2);
  sprite_->SetText("abcd");
  EXPECT_EQ(At(0, 2).x, appended.x);

  // Pending line feeds open lines for the appended text, as in one text.
  sprite_->SetText("A\n\n");
  // Line feeds after the last glyph leave no glyph of their own, so the sprite has to remember
  // them until the next append.
  sprite_->AppendText("B");
  const POINT continued = At(2, 0);
  sprite_->SetText("A\n\nB");
  EXPECT_EQ(At(2, 0).y, continued.y);

  // Line feeds alone, with no character before them, still count.
  sprite_->SetText("\n");
  sprite_->AppendText("B");
  ASSERT_TRUE(sprite_->GetGlyphText(1, 0, &text));
  EXPECT_EQ(text, "B");

  // The byte limit counts the bytes already on the line.
  sprite_->SetText(Repeat("a", 39));
  // 39 bytes and the b make 40 and fill the line; the c is the 41st and wraps.
  sprite_->AppendText("bc");
  ASSERT_TRUE(sprite_->GetGlyphText(1, 0, &text));
  EXPECT_EQ(text, "c");
}

TEST_F(TextSpriteTest, PositionAlphaAndSizeReachEveryGlyph) {
  sprite_->SetText("ab\nc");
  sprite_->SetPosition(100, 50);
  EXPECT_EQ(At(0, 0).x, 100);
  EXPECT_EQ(Glyph(1).m_AppearSprite->GetPosition().x, 100 + Glyph(1).m_X);
  EXPECT_EQ(Glyph(2).m_DisappearSprite->GetPosition().y, 50 + Glyph(2).m_Y);

  sprite_->SetAlpha(300);
  EXPECT_EQ(sprite_->GetAlpha(), 255);
  sprite_->SetAlpha(-4);
  EXPECT_EQ(sprite_->GetAlpha(), 0);
  sprite_->SetAlpha(90);
  EXPECT_EQ(Glyph(0).m_AppearSprite->GetAlpha(), 90);
  EXPECT_EQ(Glyph(2).m_DisappearSprite->GetAlpha(), 90);

  const SIZE size = sprite_->GetTextSize();
  EXPECT_EQ(size.cx, Glyph(1).m_X + Glyph(1).m_Width);
  EXPECT_EQ(size.cy, Glyph(2).m_Y + Glyph(2).m_Height);

  // The far edges are measured from 0: glyphs left of or above the origin, or none at all,
  // give the sprite's negated position, which callers compute positions with.
  sprite_->SetPosition(-500, -400);
  // The glyphs' edges lie left of and above 0, so 0 is the largest, and 0 - (-500) = 500.
  const SIZE offScreen = sprite_->GetTextSize();
  EXPECT_EQ(offScreen.cx, 500);
  EXPECT_EQ(offScreen.cy, 400);
  sprite_->SetPosition(100, 50);
  // Clear keeps the position, so without glyphs the edges stay 0 and the size becomes 0 - 100 and
  // 0 - 50.
  sprite_->Clear();
  const SIZE empty = sprite_->GetTextSize();
  EXPECT_EQ(empty.cx, -100);
  EXPECT_EQ(empty.cy, -50);
}

TEST_F(TextSpriteTest, EverySpriteGoesBackToTheFactorySetWhenItsGlyphGoes) {
  CountingFactory first, second;
  sprite_->SetAppearEffect(5);
  sprite_->SetDisappearEffect(2);
  sprite_->SetEffectSpriteFactory(&first);
  sprite_->SetText("abc");
  EXPECT_EQ(first.created, 6);
  EXPECT_EQ(first.numbers, (std::vector<int>{5, 2, 5, 2, 5, 2}));
  sprite_->SetEffectSpriteFactory(&second);
  sprite_->AppendText("d");
  EXPECT_EQ(second.created, 2);
  sprite_->ShowNow();
  sprite_->Clear();
  // The six sprites that first made and the two that second made, all returned to second.
  EXPECT_EQ(second.destroyed, 8) << "given back to whichever factory is set";
  EXPECT_EQ(sprite_->GetGlyphCount(), 0u);
  EXPECT_TRUE(sprite_->GetText().empty());
  EXPECT_FALSE(sprite_->IsVisible());

  sprite_->SetText("xy");
  // Done here and not left to TearDown, because second is a local that is gone by then. The two
  // glyphs still return four sprites to it, and 8 + 4 = 12.
  sprite_.reset();
  EXPECT_EQ(second.destroyed, 12) << "the destructor gives them back too";
}

// The CPU picture of a glyph as rows of its colour and alpha planes.
std::vector<uint8_t> GlyphPixels(const CGlyphSprite& glyph) {
  auto& picture = const_cast<CStringImage&>(glyph.m_Picture);
  auto* soft = dynamic_cast<CStringImageSoft*>(picture.GetImplementation());
  // The result is empty when the glyph has no CPU picture or the picture holds no image. The
  // caller checks for that, because two empty results would compare equal.
  CTextImage* image = soft != nullptr ? soft->GetInnerImage() : nullptr;
  if (image == nullptr || !image->IsCreated()) return {};
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  std::vector<uint8_t> pixels;
  // Padding is left out, since its bytes are not part of the picture and need not agree.
  const int rowBytes = width * SurfaceBytesPerPixel(image->GetBpp());
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image->GetBits() + y * image->GetPitch();
    pixels.insert(pixels.end(), row, row + rowBytes);
    const uint8_t* alpha = image->GetAlphaBits() + y * image->GetAlphaPitch();
    pixels.insert(pixels.end(), alpha, alpha + width);
  }
  return pixels;
}

TEST_F(TextSpriteTest, HeldGlyphsServeOnlyCharactersRenderedAlikeAndLookAsIfNew) {
  const std::string text = "あA──字\nBa―";
  auto setUp = [](CTextSprite& sprite) {
    sprite.GetFont()->SetSize(16, 0);
    sprite.SetColor(0xFF20C0FFu);
    sprite.SetShadowColor(0xFF102030u);
  };
  // Declared before previous, so it is destroyed after it and outlives the sprite that points to
  // it.
  CountingFactory old;
  CTextSprite previous;
  setUp(previous);
  previous.SetEffectSpriteFactory(&old);
  previous.SetText(text);
  previous.ShowNow();
  // The implementation's address identifies a rendered picture: it stays the same when a held
  // glyph is used and differs when the character is rendered anew.
  std::vector<const IImage*> pictures;
  for (size_t i = 0; i < previous.GetGlyphCount(); ++i)
    pictures.push_back(const_cast<CStringImage&>(previous.GetGlyph(i)->m_Picture).GetImplementation());

  setUp(*sprite_);
  // Takes the glyphs out of previous and returns their effect sprites; the pictures are kept for
  // the next SetText to match against.
  sprite_->HoldGlyphsOf(previous);
  EXPECT_EQ(previous.GetGlyphCount(), 0u);
  EXPECT_EQ(old.destroyed, old.created) << "the effect sprites go back to the factory that made them";
  sprite_->SetOverrideRenderStyle(1, 1, 3);
  sprite_->SetText(text);
  // The same text and settings with nothing held, as the standard for pixels and layout.
  CTextSprite fresh;
  setUp(fresh);
  fresh.SetOverrideRenderStyle(1, 1, 3);
  fresh.SetText(text);
  ASSERT_EQ(sprite_->GetGlyphCount(), fresh.GetGlyphCount());
  ASSERT_EQ(sprite_->GetGlyphCount(), pictures.size());
  for (size_t i = 0; i < fresh.GetGlyphCount(); ++i) {
    SCOPED_TRACE(i);
    const CGlyphSprite& mine = Glyph(i);
    const CGlyphSprite& theirs = *fresh.GetGlyph(i);
    // "a" (line 1, index 1) is asked in another style; the joined dashes were rendered as pieces.
    const bool renderedAnew = i == 6 || i == 2 || i == 3;
    // The two dashes were rendered as joined pieces, so glyphs 2 and 3 are made again although the
    // text is the same. The lone dash, glyph 7, was rendered in plain style 8 and is used as it
    // is.
    EXPECT_EQ(const_cast<CStringImage&>(mine.m_Picture).GetImplementation() == pictures[i], !renderedAnew);
    EXPECT_EQ(GlyphPixels(mine), GlyphPixels(theirs));
    EXPECT_FALSE(GlyphPixels(mine).empty());
    // A glyph that is used again must not bring its old position or state along: previous had been
    // shown, yet the new text has to start hidden.
    EXPECT_EQ(std::tie(mine.m_X, mine.m_Y, mine.m_Width, mine.m_Height, mine.m_MarginX, mine.m_MarginY,
                       mine.m_AdvanceCorrection, mine.m_Style, mine.m_RevealState),
              std::tie(theirs.m_X, theirs.m_Y, theirs.m_Width, theirs.m_Height, theirs.m_MarginX, theirs.m_MarginY,
                       theirs.m_AdvanceCorrection, theirs.m_Style, theirs.m_RevealState));
    // The sprite has to point at the picture inside the new glyph, not at its place in the glyph
    // it was taken from.
    EXPECT_EQ(mine.m_AppearSprite->GetImage(), &mine.m_Picture);
  }

  // Held glyphs of another colour serve nothing.
  CTextSprite other;
  setUp(other);
  other.SetText(text);
  std::vector<const IImage*> otherPictures;
  for (size_t i = 0; i < other.GetGlyphCount(); ++i)
    otherPictures.push_back(const_cast<CStringImage&>(other.GetGlyph(i)->m_Picture).GetImplementation());
  sprite_->HoldGlyphsOf(other);
  // The colour changes after the glyphs are held, so the match has to be made in SetText, with the
  // settings of that moment.
  sprite_->SetColor(0xFFFFFFFFu);
  sprite_->SetText(text);
  for (size_t i = 0; i < sprite_->GetGlyphCount(); ++i) {
    CStringImage& picture = const_cast<CStringImage&>(Glyph(i).m_Picture);
    EXPECT_EQ(std::count(otherPictures.begin(), otherPictures.end(), picture.GetImplementation()), 0) << i;
    EXPECT_EQ(picture.GetColor(), 0xFFFFFFFFu) << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Revealing and hiding

TEST_F(TextSpriteTest, ANewTextIsHiddenUntilShown) {
  sprite_->SetText("abc");
  EXPECT_FALSE(sprite_->IsVisible());
  // Update does not reveal a text on its own; ShowNow or Appear has to come first.
  sprite_->Update();
  EXPECT_FALSE(Glyph(0).m_AppearSprite->IsVisible());
  sprite_->ShowNow();
  EXPECT_TRUE(sprite_->IsVisible());
  EXPECT_FALSE(sprite_->IsAnimating());
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Glyph(i).m_AppearSprite->IsVisible());

  // Characters appended to a shown text are shown by the next ShowNow too.
  sprite_->AppendText("d");
  // The text now holds glyphs in two states, so what to show is decided glyph by glyph.
  EXPECT_EQ(Glyph(3).m_RevealState, CGlyphSprite::kNotShown);
  sprite_->ShowNow();
  EXPECT_TRUE(Glyph(3).m_AppearSprite->IsVisible());
  EXPECT_EQ(Glyph(3).m_RevealState, CGlyphSprite::kShown);

  sprite_->SetText("e");
  EXPECT_FALSE(sprite_->IsVisible()) << "a new text hides the old one";
}

// Each row: the delays; the frames in which the characters' appear effects start.
TEST_F(TextSpriteTest, RevealingStartsTheCharactersOneAfterAnotherByTheirDelays) {
  // The first delayed character starts at once, and a later one after the sum of the delays of the
  // delayed characters before it. A character with delay 0 starts with Appear and takes no part in
  // the sum. Delays 2, 2, 0, 2, 2 give frames 0, 2, 0, 4, 6, and delays 4, 1, 1, 1, 1 give 0, 4,
  // 5, 6, 7.
  struct Case {
    int delay;
    int overrideIndex, overrideDelay;  // -1: none
    std::vector<int> frames;
  } cases[] = {
      {1, -1, 0, {0, 1, 2, 3, 4}},
      {2, -1, 0, {0, 2, 4, 6, 8}},
      {3, -1, 0, {0, 3, 6, 9, 12}},
      {0, -1, 0, {0, 0, 0, 0, 0}},
      {2, 2, 0, {0, 2, 0, 4, 6}},   // the undelayed third starts with Appear
      {1, 0, 4, {0, 4, 5, 6, 7}},   // the first waits its own delay before the second
      {0, 3, 2, {0, 0, 0, 0, 0}},   // the only delayed one starts at once
  };
  for (const Case& c : cases) {
    // One number that tells the rows apart: delay 2 with override index 2 shows as 202.
    SCOPED_TRACE(c.delay * 100 + c.overrideIndex);
    sprite_->SetAppearEffect(1);
    sprite_->SetAppearDuration(4);
    sprite_->SetAppearDelay(c.delay);
    // Has to come before SetText, which uses the override up, so the next row starts without it.
    if (c.overrideIndex >= 0) sprite_->SetOverrideAppearDelay(0, c.overrideIndex, c.overrideDelay);
    sprite_->SetText("あいうえお");
    // The slowest row starts its last effect in frame 12 and runs it for 4 frames, so 20 updates
    // see the whole text through.
    EXPECT_EQ(StartFrames(true, 20), c.frames);
    EXPECT_FALSE(sprite_->IsAnimating());
    EXPECT_TRUE(sprite_->IsVisible());
  }
}

TEST_F(TextSpriteTest, TheTextIsShownOnceTheLastAppearEffectHasEnded) {
  sprite_->SetAppearEffect(1);
  sprite_->SetAppearDuration(4);
  sprite_->SetAppearDelay(2);
  sprite_->SetText("あいう");
  sprite_->Appear();
  EXPECT_TRUE(sprite_->IsAppearing());
  int frame = 0;
  // The bound of 100 ends the loop if the text does not stop appearing; the exact count is checked
  // below.
  while (sprite_->IsAppearing() && frame < 100) {
    sprite_->Update();
    ++frame;
  }
  // The last starts in frame 4 and its effect ends in its fourth update, frame 7; the sprite
  // notices in the next one.
  EXPECT_EQ(frame, 8);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Glyph(i).m_RevealState, CGlyphSprite::kShown);
  sprite_->Appear();
  EXPECT_TRUE(sprite_->IsAppearing()) << "a shown text can be revealed again";

  // Appearing again while appearing changes nothing.
  sprite_->HideNow();
  sprite_->Appear();
  ASSERT_FALSE(Glyph(1).m_AppearSprite->IsVisible());
  // With a delay of 2 the second character is still waiting, and a repeated Appear must not start
  // it early.
  sprite_->Appear();
  EXPECT_FALSE(Glyph(1).m_AppearSprite->IsVisible()) << "no second start";
}

TEST_F(TextSpriteTest, HidingStartsTheDisappearEffectsOneAfterAnotherAndKeepsTheRestVisible) {
  sprite_->SetDisappearEffect(1);
  sprite_->SetDisappearDuration(3);
  sprite_->SetDisappearDelay(2);
  sprite_->SetText("あいうえ");

  sprite_->Disappear();
  EXPECT_FALSE(sprite_->IsVisible()) << "hiding a hidden text does nothing";

  sprite_->ShowNow();
  sprite_->Disappear();
  EXPECT_TRUE(sprite_->IsDisappearing());
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Glyph(i).m_DisappearSprite->IsVisible()) << "each waits its turn";
  // HideNow and ShowNow drop the effect already started, so StartFrames measures from a fully
  // shown text.
  sprite_->HideNow();
  sprite_->ShowNow();
  // The last effect starts in frame 6 and lasts 3 frames, so 12 updates are enough to see the text
  // hidden.
  EXPECT_EQ(StartFrames(false, 12), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_FALSE(sprite_->IsVisible()) << "hidden once every disappear effect ended";

  // Undelayed: all at once.
  sprite_->SetDisappearDelay(0);
  sprite_->SetText("あいう");
  sprite_->ShowNow();
  EXPECT_EQ(StartFrames(false, 5), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(sprite_->IsVisible());
}

TEST_F(TextSpriteTest, AppearingDuringHidingStartsAgainFromTheFirstCharacter) {
  sprite_->SetAppearEffect(1);
  sprite_->SetAppearDuration(2);
  sprite_->SetDisappearEffect(1);
  sprite_->SetDisappearDuration(5);
  sprite_->SetDisappearDelay(1);
  sprite_->SetText("あいう");
  sprite_->ShowNow();
  sprite_->Disappear();
  // With a delay of 1 this update starts the second character's effect as well, so the text is
  // partly on its way out when Appear is called.
  sprite_->Update();
  ASSERT_TRUE(sprite_->IsDisappearing());
  // No appear delay was set, so the default of 1 puts the starts one frame apart.
  EXPECT_EQ(StartFrames(true, 8), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(sprite_->IsVisible());
  EXPECT_FALSE(sprite_->IsAnimating());

  // Hiding while appearing first shows everything, then hides.
  sprite_->HideNow();
  sprite_->Appear();
  // The third character would not start appearing before frame 2, yet it must be visible now: it
  // is shown first and then waits for its turn to be hidden.
  sprite_->Disappear();
  EXPECT_TRUE(sprite_->IsDisappearing());
  EXPECT_TRUE(Glyph(2).m_DisappearSprite->IsVisible());
}

// Only the appended characters are revealed; the others stay shown and drawn meanwhile.
TEST_F(TextSpriteTest, AppearAfterAppendingRevealsOnlyTheNewCharacters) {
  sprite_->SetAppearEffect(1);
  sprite_->SetAppearDuration(3);
  sprite_->SetText("あい");
  sprite_->ShowNow();
  sprite_->AppendText("うえ");
  // The first two characters are visible from the beginning and would be noted in frame 0 in any
  // case, so the checks look at the entries of the appended ones.
  const std::vector<int> frames = StartFrames(true, 10);
  EXPECT_EQ(frames[2], 0);
  EXPECT_EQ(frames[3], 1);
  EXPECT_FALSE(Glyph(0).m_AppearSprite->IsAnimating());
  EXPECT_TRUE(sprite_->IsVisible());
  EXPECT_FALSE(sprite_->IsAnimating());
}

// ---------------------------------------------------------------------------------------------
// On the Direct3D renderer

TEST_F(TextSpriteTest, CharactersLandOnTheScreenWhereTheLayoutPutsThem) {
  // The handle has to exist before SetText, because the pictures are made for the renderer when
  // there is one and on the CPU otherwise.
  graphics_ = std::make_unique<CGraphicsHandle>(true);
  CScreenRenderer* renderer = graphics_->GetRenderer();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->AsDirect3D(), nullptr);
  ASSERT_TRUE(renderer->IsUsable());

  sprite_->SetRenderStyle(0);
  // The top byte of 0x80 does not dim the text: the squares are expected in full green below.
  // Opacity is set through SetAlpha.
  sprite_->SetColor(0x8000FF00u);
  sprite_->SetCharsPerLine(4);
  sprite_->SetLineGap(6);
  // Solid squares, two to a line; each line feed comes right after a wrap and adds no line.
  sprite_->SetText("■■\n■■\n■");
  sprite_->SetPosition(100, 50);
  ASSERT_EQ(sprite_->GetGlyphCount(), 5u);
  EXPECT_EQ(sprite_->GetLineCount(), 3);
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_EQ(const_cast<CStringImage&>(Glyph(i).m_Picture).GetImplementation()->GetKind(), 4);
  }

  // Clearing to black each time means that a pixel other than 0 was drawn by the text in this
  // frame.
  auto frame = [&] {
    EXPECT_TRUE(renderer->Clear(0xFF000000));
    EXPECT_TRUE(renderer->BeginScene());
    sprite_->Update();
    sprite_->Draw();
    EXPECT_TRUE(renderer->EndScene());
  };
  // GetBackBuffer adds a reference to the surface, so it has to be matched by the Release at the
  // end of the test.
  IDirect3DSurface8* back = renderer->AsDirect3D()->GetDevice()->GetBackBuffer();
  D3DLOCKED_RECT locked{};
  // Usable between LockRect and UnlockRect. Pitch is in bytes and is divided by 4 to step in
  // 32-bit pixels; the mask drops the top byte, which holds no colour.
  auto pixel = [&](LONG x, LONG y) {
    return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu;
  };

  frame();
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // This point is 10 right of and 8 below the sprite's position, within the first character's
  // cell.
  EXPECT_EQ(pixel(110, 58), 0u) << "hidden: nothing drawn";
  back->UnlockRect();

  sprite_->ShowNow();
  frame();
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  const SIZE extent = sprite_->GetTextSize();
  int lit = 0, litInside = 0;
  // The whole 800 x 600 screen is searched, so a stray pixel far from the text is found too.
  for (LONG y = 0; y < 600; ++y) {
    for (LONG x = 0; x < 800; ++x) {
      if (pixel(x, y) == 0) continue;
      ++lit;
      if (x >= 100 && x < 100 + extent.cx && y >= 50 && y < 50 + extent.cy) ++litInside;
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(litInside, lit) << "nothing outside the text's extent";
  const int lines[] = {0, 0, 1, 1, 2};
  const int indexes[] = {0, 1, 0, 1, 0};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    POINT at{};
    ASSERT_TRUE(sprite_->GetGlyphPosition(lines[i], indexes[i], &at));
    const CGlyphSprite& glyph = Glyph(i);
    EXPECT_EQ(at.x, 100 + glyph.m_X);
    EXPECT_EQ(pixel(at.x + glyph.m_Width / 2, at.y + glyph.m_Height / 2), 0x00FF00u) << "the square's middle";
    EXPECT_EQ(pixel(at.x + glyph.m_Width / 2, at.y - 3), 0u) << "above it, in the line gap or outside";
  }
  EXPECT_EQ(Glyph(4).m_Y - Glyph(2).m_Y, Glyph(2).m_Height + 6);
  EXPECT_EQ(Glyph(3).m_X, Glyph(2).m_Width) << "plain style: no margin to overlap";
  // Unlocked before the next frame, because a surface cannot be drawn to while it is locked.
  back->UnlockRect();

  // Drawn at the sprite's opacity: half of the green.
  sprite_->SetAlpha(128);
  frame();
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // No m_X is added, since glyph 0 starts its line at 0.
  const uint32_t half = pixel(100 + Glyph(0).m_Width / 2, 50 + Glyph(0).m_Y + Glyph(0).m_Height / 2);
  // Full green over black at opacity 128 gives 255 * 128 / 255 = 128, or 0x80, and the tolerance
  // of 2 takes up rounding. The shift by 8 picks green out of the pixel.
  EXPECT_NEAR(static_cast<int>(half >> 8 & 0xFF), 0x80, 2);
  back->UnlockRect();
  back->Release();
}

}  // namespace
