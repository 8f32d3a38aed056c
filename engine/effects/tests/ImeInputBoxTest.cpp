/*
 * Drives the text input box through a real window: compositions and commits are injected at the
 * platform layer and reach the box through the message pump, while editing keys go straight to
 * OnMessage. The box takes input between Open and Close, so nearly every test opens it first. The
 * tests then compare the text, the caret index and the caret's pixel position, the last against
 * the glyph positions of the box's own text sprites. Literals marked u8 are UTF-8 for the input
 * method; the plain ones compared with the box's text have to be compiled as Shift-JIS.
 */
#include "engine/effects/ImeInputBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "platform/window/Ime.h"
#include "platform/window/testing/TestSeam.h"

namespace {

// A window on the test's thread with its input method detached, as every engine window starts;
// the desktop's input method is driven through the window layer's seam.
class ImeInputBoxTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // Static, so the blend tables are filled once for the whole run and not again for each test.
    static bool tables = false;
    if (!tables) {
      InitBlendTables();
      tables = true;
    }
    box_ = std::make_unique<CImeInputBox>();
  }
  void TearDown() override {
    // The box goes before the base fixture takes the window down, because a box that is still open
    // has to detach the input method from that window.
    box_.reset();
    GraphicsTest::TearDown();
  }
  // The cursor counts characters, not bytes. Pumping before returning lets the checks that follow
  // see the result.
  void Compose(const char* utf8, int cursor) {
    platform::testing::InjectImeComposition(hwnd_, utf8, cursor);
    app_.PumpMessages();
  }
  void Commit(const char* utf8) {
    platform::testing::InjectImeCommit(hwnd_, utf8);
    app_.PumpMessages();
  }
  // Returns what the box answers: 1 when it handled the key, 0 when it left the key to others.
  LRESULT Key(int vk) { return box_->OnMessage(hwnd_, WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }
  // The caret at the end of the entered text.
  void CaretToEnd() {
    // Presses once per byte, which is at least once per character, so the end is reached wherever
    // the caret starts. With double-byte text the surplus presses rely on the caret stopping at
    // the end.
    for (size_t i = 0; i < box_->GetText().size(); ++i) Key(VK_RIGHT);
  }
  // Where the glyph ends: its x plus its width.
  static int GlyphEnd(CTextSprite* sprite, int index) {
    POINT at{};
    SIZE size{};
    sprite->GetGlyphPosition(0, index, &at);
    sprite->GetGlyphSize(0, index, &size);
    return at.x + size.cx;
  }

  std::unique_ptr<CImeInputBox> box_;
};

TEST_F(ImeInputBoxTest, ABoxNeverOpenedTakesNothing) {
  // SetText works on a closed box; it is keys, messages and commits that are ignored.
  box_->SetText("abc");
  EXPECT_EQ(Key(VK_BACK), 0);
  EXPECT_EQ(box_->OnMessage(hwnd_, WM_IME_SETCONTEXT, 0, 0), 0);
  EXPECT_EQ(ImmGetContext(hwnd_), nullptr) << "the engine window keeps its input method detached";
  Commit("x");
  EXPECT_EQ(box_->GetText(), "abc");
  EXPECT_FALSE(platform::testing::IsTextInputOn());
}

TEST_F(ImeInputBoxTest, OpeningGivesTheWindowItsInputMethodAndClosingTakesItAway) {
  ASSERT_TRUE(box_->Open());
  HIMC context = ImmGetContext(hwnd_);
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(ImmGetOpenStatus(context));
  EXPECT_TRUE(platform::testing::IsTextInputOn());
  COMPOSITIONFORM form{};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, CFS_FORCE_POSITION);
  EXPECT_EQ(form.ptCurrentPos.x, -268435457) << "the system's composition window is off screen";
  EXPECT_TRUE(box_->HasCaretImage());
  EXPECT_EQ(box_->GetCaretAlpha(), 255);

  box_->Close();
  EXPECT_EQ(ImmGetContext(hwnd_), nullptr);
  // The handle kept from before Close is asked here, since the window itself no longer gives one
  // out.
  EXPECT_FALSE(ImmGetOpenStatus(context));
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, CFS_DEFAULT);
  EXPECT_EQ(form.ptCurrentPos.x, 0);
  EXPECT_FALSE(platform::testing::IsTextInputOn());
  EXPECT_FALSE(box_->HasCaretImage());
  EXPECT_EQ(Key(VK_LEFT), 0) << "closed again";
}

TEST_F(ImeInputBoxTest, ABoxThatGoesWhileOpenClosesFirst) {
  box_->Open();
  box_.reset();
  EXPECT_EQ(ImmGetContext(hwnd_), nullptr);
  EXPECT_FALSE(platform::testing::IsTextInputOn());
  Commit("a");  // no listener is left to take it
}

TEST_F(ImeInputBoxTest, ComposedTextArrivesAsShiftJisWithCaretAndBoxFollowing) {
  box_->SetPosition(100, 200);
  box_->Open();
  const POINT empty = box_->GetCaretPosition();
  EXPECT_EQ(empty.x, 100);

  Compose(u8"にほんご", 4);
  ASSERT_TRUE(box_->IsComposing());
  EXPECT_EQ(box_->GetCompositionText(), "にほんご");
  EXPECT_EQ(box_->GetCompositionCursor(), 4);
  CTextSprite* composition = box_->GetCompositionSprite();
  // Cursor 4 stands behind the last of four characters and has no glyph of its own, so the
  // expected x is the right edge of glyph 3.
  EXPECT_EQ(box_->GetCaretPosition().x, GlyphEnd(composition, 3)) << "the caret ends the composition";
  const int my = box_->GetTextSprite()->GetStyleMargin().second;
  EXPECT_EQ(box_->GetCompositionBoxPosition().x, 100);
  EXPECT_EQ(composition->GetPosition().y - box_->GetCompositionBoxPosition().y, 2 * my);
  EXPECT_EQ(Key(VK_BACK), 0) << "keys belong to the input method while it composes";

  // A new composition replaces the one before it as a whole; nothing of it enters the text until a
  // commit.
  Compose(u8"日本ご", 1);
  EXPECT_EQ(box_->GetCompositionCursor(), 1);
  POINT second{};
  composition->GetGlyphPosition(0, 1, &second);
  EXPECT_EQ(box_->GetCaretPosition().x, second.x) << "the caret stands before the cursor's character";

  Commit(u8"日本語");
  EXPECT_FALSE(box_->IsComposing());
  EXPECT_EQ(box_->GetText(), "日本語");
  EXPECT_TRUE(box_->GetCompositionText().empty());
  EXPECT_EQ(box_->GetCaretIndex(), 3);
  EXPECT_EQ(box_->GetCaretPosition().x, GlyphEnd(box_->GetTextSprite(), 2));

  // The next composition's box starts where the text ends.
  Compose(u8"か", 1);
  const int mx = box_->GetTextSprite()->GetStyleMargin().first;
  // The box starts one side margin left of the text's end, and its own text is drawn 2 * my below
  // its top edge, as checked above.
  EXPECT_EQ(box_->GetCompositionBoxPosition().x, GlyphEnd(box_->GetTextSprite(), 2) - mx);
  Compose("", 0);
  EXPECT_FALSE(box_->IsComposing());
  EXPECT_EQ(box_->GetText(), "日本語") << "a cancelled composition adds nothing";
}

TEST_F(ImeInputBoxTest, EditingKeysWorkInCharactersNotBytes) {
  box_->Open();
  EXPECT_EQ(Key(VK_BACK), 1) << "at index 0 the key is handled and nothing changes";
  EXPECT_EQ(box_->GetText(), "");
  Commit(u8"日本語");
  EXPECT_EQ(Key(VK_DELETE), 1) << "at the end: handled, nothing deleted";
  EXPECT_EQ(box_->GetText(), "日本語");
  EXPECT_EQ(Key(VK_BACK), 1);
  EXPECT_EQ(box_->GetText(), "日本");
  EXPECT_EQ(box_->GetCaretIndex(), 2);
  // The caret stands at 2, so three presses go 1, 0 and 0 again. The delete that follows therefore
  // removes the first character, both of its bytes at once.
  EXPECT_EQ(Key(VK_LEFT), 1);
  EXPECT_EQ(Key(VK_LEFT), 1);
  EXPECT_EQ(Key(VK_LEFT), 1);
  EXPECT_EQ(box_->GetCaretIndex(), 0) << "clamped at the start";
  EXPECT_EQ(Key(VK_DELETE), 1);
  EXPECT_EQ(box_->GetText(), "本");
  // Return is not taken by the box, which leaves it to the caller.
  EXPECT_EQ(Key(VK_RETURN), 0);
  Commit("a");
  EXPECT_EQ(box_->GetText(), "a本") << "inserted at the caret";
}

// The limit is 60 bytes and a kana takes two. 59 + 2 = 61 drops the kana whole and leaves 59
// bytes, 58 + 2 = 60 just fits, and of two kana after 58 bytes only the first stays.
TEST_F(ImeInputBoxTest, ACommitPastSixtyBytesDropsWholeCharacters) {
  struct Case {
    int before;          // single-byte characters already entered
    const char* commit;  // UTF-8
    std::string after;
  } cases[] = {
      {59, u8"bc", std::string(59, 'a') + "b"},
      {59, u8"あ", std::string(59, 'a')},
      {58, u8"あ", std::string(58, 'a') + "あ"},
      {58, u8"あい", std::string(58, 'a') + "あ"},
      {0, u8"x", "x"},
  };
  for (const Case& c : cases) {
    // Closed first so that each case sets its text and opens afresh; on the first round the box
    // has not been open yet.
    box_->Close();
    box_->SetText(std::string(static_cast<size_t>(c.before), 'a'));
    box_->Open();
    CaretToEnd();
    Commit(c.commit);
    EXPECT_EQ(box_->GetText(), c.after) << c.before << " + " << c.commit;
    EXPECT_LE(box_->GetText().size(), 60u);
    // Both sides count characters: 58 letters and one kana are 60 bytes but 59 characters. The
    // caret has to follow what was really inserted, not what was committed.
    EXPECT_EQ(box_->GetCaretIndex(), box_->GetTextSprite()->GetLineLength(0));
  }
}

TEST_F(ImeInputBoxTest, TheCaretBlinksAtItsHalfPeriod) {
  box_->SetCaretBlinkPeriod(3);
  box_->Open();
  std::string seen;
  for (int frame = 0; frame < 10; ++frame) {
    box_->Update();
    seen += box_->GetCaretAlpha() != 0 ? '#' : '.';
  }
  // With a half period of 3 the first lit run lasts four updates, and the runs after it three.
  EXPECT_EQ(seen, "####...###");
  box_->HideCaret();
  box_->Update();
  EXPECT_EQ(box_->GetCaretAlpha(), 0);
  EXPECT_FALSE(box_->IsCaretBlinking());
}

TEST(ShiftJisWalk, IndexesAndOffsets) {
  const std::string text = "a日b";  // 1 + 2 + 1 bytes
  EXPECT_EQ(sjis::CharacterCount(text), 3);
  EXPECT_EQ(sjis::ByteOffsetOf(text, 2), 3);
  EXPECT_EQ(sjis::ByteOffsetOf(text, 3), 4);
  // 0 is also the right answer for index 0, so the result alone does not tell a caller that the
  // index was out of range. Index 3, the end of the text, is still valid and gives 4.
  EXPECT_EQ(sjis::ByteOffsetOf(text, 4), 0) << "past the end";
  EXPECT_EQ(sjis::IndexOfByte(text, 3), 2);
  EXPECT_EQ(sjis::IndexOfByte(text, 2), 0) << "inside a double-byte character";
  EXPECT_EQ(sjis::IndexOfByte(text, 4), 3);
}

}  // namespace
