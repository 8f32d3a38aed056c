/*
 * Opens the dialog by its number with answers queued beforehand, then checks the result and the
 * shared buffer. The suite registers the dialog once, and the buffer is refilled before each test,
 * so text from one test cannot pass for another's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/screens/developer/ScriptPickerDialog.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace {

INT_PTR Open() {
  return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kScriptPickerDialogId), nullptr, ScriptPickerDialogProc, 0);
}

class ScriptPickerDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterScriptPickerDialog(); }
  // The fill contains no zero, so a correct string can be read back only if the procedure wrote
  // its own end.
  void SetUp() override { std::memset(g_ScriptPickerText, 'z', sizeof g_ScriptPickerText); }
};

TEST_F(ScriptPickerDialogTest, PlayHandsTheTypedTextOverCutToTheBuffer) {
  // 8191 characters just fit beside the terminating zero; of 9000 the first 8191 are kept.
  struct Case {
    const char* what;
    std::string typed;
    std::string kept;
  } cases[] = {
      {"two paths", "scr\\a.txt\r\nscr\\b.txt", "scr\\a.txt\r\nscr\\b.txt"},
      {"nothing typed", "", ""},
      {"exactly the buffer's characters", std::string(8191, 'a'), std::string(8191, 'a')},
      {"more than it holds", std::string(9000, 'b'), std::string(8191, 'b')},
  };
  for (const Case& c : cases) {
    platform::testing::QueueDialogAnswer(c.typed, IDOK);
    EXPECT_EQ(Open(), 1) << c.what;
    EXPECT_EQ(std::string(g_ScriptPickerText), c.kept) << c.what;
  }
}

TEST_F(ScriptPickerDialogTest, CancelClosingAndNobodyToAnswerEndWithZeroAndLeaveTheBuffer) {
  platform::testing::QueueDialogAnswer("scr\\a.txt", IDCANCEL);  // also the close box and Escape
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(g_ScriptPickerText[0], 'z');
  EXPECT_EQ(Open(), 0) << "headless, with no answer queued, the dialog is closed";
  // -1 means the dialog could not be opened, which differs from 0 for cancel.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(102), nullptr, ScriptPickerDialogProc, 0), -1)
      << "a resource the program does not carry";
}

TEST_F(ScriptPickerDialogTest, OnlyThePlayAndCancelCommandsAreHandled) {
  // 1001 is the edit box's own number, so its notifications are left unhandled. The null window
  // does no harm, as both calls return before using it.
  EXPECT_EQ(ScriptPickerDialogProc(nullptr, WM_COMMAND, 1001, 0), 0);
  EXPECT_EQ(ScriptPickerDialogProc(nullptr, WM_INITDIALOG, 0, 0), 0);
}

}  // namespace
