/*
 * Drives the Imm calls and the WM_IME messages through a real window, with typed text injected by
 * the test seam. Input goes in as UTF-8 and must come back as Shift-JIS. The window procedure
 * reads the context while it handles each message and appends what it saw to a record that the
 * fixture owns and reaches it through a global pointer. A test opens the context, injects, pumps,
 * then compares the record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Cp932.h"
#include "platform/window/Ime.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace {

struct Seen {
  UINT message;
  LPARAM lParam;
  std::string composition;  // as the window reads it while handling the message
  std::string result;
  LONG cursor;
};
// Set to the running test's record in SetUp and null between tests, when ImeProc leaves every
// message to the default handling.
std::vector<Seen>* g_seen = nullptr;

// Asks for the byte count first, then fills a string of that size. Zero and the negative error
// codes both give an empty string, so a negative count never becomes a huge size.
std::string Read(HIMC context, DWORD index) {
  LONG n = ImmGetCompositionStringA(context, index, nullptr, 0);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  ImmGetCompositionStringA(context, index, out.data(), static_cast<DWORD>(n));
  return out;
}

LRESULT ImeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The numeric order is start, end, composition, so this range takes in all three messages.
  if (g_seen != nullptr && message >= WM_IME_STARTCOMPOSITION && message <= WM_IME_COMPOSITION) {
    HIMC c = ImmGetContext(window);
    g_seen->push_back({message, lParam, Read(c, GCS_COMPSTR), Read(c, GCS_RESULTSTR),
                       ImmGetCompositionStringA(c, GCS_CURSORPOS, nullptr, 0)});
    ImmReleaseContext(window, c);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen_;
    // Each test gets a new fixture, but the window class outlives it, so it is registered once per
    // process.
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = ImeProc;
      wc.lpszClassName = "ImeRecording";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      registered = true;
    }
    window_ = CreateWindowExA(0, "ImeRecording", "Ime", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    context_ = ImmGetContext(window_);
    ASSERT_NE(context_, nullptr) << "a window starts with its own context";
  }
  void TearDown() override {
    // Tests leave the context open; it is closed while the window still exists, since a later test
    // expects text input to be off at its start.
    ImmSetOpenStatus(context_, FALSE);
    if (IsWindow(window_)) DestroyWindow(window_);
    // Last, so messages sent during the destruction still find a live record; seen_ dies with the
    // fixture.
    g_seen = nullptr;
  }
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Comparing the whole order with ASSERT_EQ also guards the seen_ indexing that follows it.
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Seen& s : seen_) out.push_back(s.message);
    return out;
  }

  std::vector<Seen> seen_;
  HWND window_ = nullptr;
  HIMC context_ = nullptr;
};

TEST_F(ImeTest, AComposedWordArrivesAsShiftJisCompositionThenResult) {
  ASSERT_TRUE(ImmSetOpenStatus(context_, TRUE));
  EXPECT_TRUE(platform::testing::IsTextInputOn()) << "an open context asks SDL for text input";
  // The 4 counts characters: four kana of two Shift-JIS bytes each make the cursor 8 below.
  platform::testing::InjectImeComposition(window_, u8"にほんご", 4);
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION}));
  EXPECT_EQ(seen_[1].lParam, static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS));
  EXPECT_EQ(seen_[1].composition, "にほんご");
  EXPECT_EQ(seen_[1].cursor, 8) << "the cursor is a byte offset in Shift-JIS";

  seen_.clear();
  // Both steps go in before one pump, so the first must not show the second's text. The
  // composition is still open, hence no new start message.
  platform::testing::InjectImeComposition(window_, u8"日本ご", 1);
  platform::testing::InjectImeCommit(window_, u8"日本語");
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(seen_[0].composition, "日本ご") << "each step is read as it was sent";
  EXPECT_EQ(seen_[0].cursor, 2);
  EXPECT_EQ(seen_[1].lParam, static_cast<LPARAM>(GCS_RESULTSTR));
  EXPECT_EQ(seen_[2].result, "日本語");
  EXPECT_TRUE(seen_[2].composition.empty());
}

TEST_F(ImeTest, TextTypedWithoutCompositionIsAWholeCompositionOfItsOwn) {
  ImmSetOpenStatus(context_, TRUE);
  // With no composition open, the commit must bring its own start as well as its end.
  platform::testing::InjectImeCommit(window_, "a");
  Pump();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
  EXPECT_EQ(seen_[2].result, "a");
}

TEST_F(ImeTest, AnEmptyCompositionEndsWithoutResult) {
  ImmSetOpenStatus(context_, TRUE);
  // Leaves a result behind, which the end of the next composition must not show.
  platform::testing::InjectImeCommit(window_, "x");
  platform::testing::InjectImeComposition(window_, u8"か", 1);
  platform::testing::InjectImeComposition(window_, "", 0);
  Pump();
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.back().message, WM_IME_ENDCOMPOSITION);
  EXPECT_TRUE(seen_.back().result.empty()) << "the earlier commit is not delivered again";
}

TEST_F(ImeTest, ClosedOrDetachedContextsTakeNoInput) {
  // SetUp never opens the context, so this commit meets a closed one.
  platform::testing::InjectImeCommit(window_, "a");
  Pump();
  EXPECT_TRUE(seen_.empty()) << "closed";
  EXPECT_FALSE(platform::testing::IsTextInputOn());

  ImmSetOpenStatus(context_, TRUE);
  HIMC saved = ImmAssociateContext(window_, nullptr);
  EXPECT_EQ(saved, context_);
  EXPECT_EQ(ImmGetContext(window_), nullptr);
  EXPECT_FALSE(platform::testing::IsTextInputOn()) << "an open context no window holds takes nothing";
  platform::testing::InjectImeCommit(window_, "a");
  Pump();
  EXPECT_TRUE(seen_.empty()) << "detached";
  // Returns the previous association, here none. The saved context is still open, so text input
  // resumes without another ImmSetOpenStatus.
  EXPECT_EQ(ImmAssociateContext(window_, saved), nullptr);
  EXPECT_TRUE(platform::testing::IsTextInputOn());
}

TEST_F(ImeTest, CancelDropsTheCompositionAndTheWindowFormIsKept) {
  ImmSetOpenStatus(context_, TRUE);
  platform::testing::InjectImeComposition(window_, u8"か", 1);
  Pump();
  EXPECT_EQ(ImmGetCompositionStringA(context_, GCS_COMPSTR, nullptr, 0), 2);
  EXPECT_TRUE(ImmNotifyIME(context_, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
  EXPECT_EQ(ImmGetCompositionStringA(context_, GCS_COMPSTR, nullptr, 0), 0);
  // This index yields -1, unlike the 0 of an empty composition; Read turns both into an empty
  // string.
  EXPECT_EQ(ImmGetCompositionStringA(context_, 0x1234, nullptr, 0), -1);

  COMPOSITIONFORM form{};
  form.dwStyle = CFS_FORCE_POSITION;
  // Far outside the 800 by 600 window: the position must come back as given, not clamped.
  form.ptCurrentPos = POINT{-268435457, -268435457};
  ASSERT_TRUE(ImmSetCompositionWindow(context_, &form));
  COMPOSITIONFORM back{};
  ASSERT_TRUE(ImmGetCompositionWindow(context_, &back));
  EXPECT_EQ(back.dwStyle, CFS_FORCE_POSITION);
  EXPECT_EQ(back.ptCurrentPos.x, -268435457);
  EXPECT_FALSE(ImmGetOpenStatus(nullptr));
}

}  // namespace
