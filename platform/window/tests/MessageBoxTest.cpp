#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/CloseSignals.h"
#include "platform/window/Window.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELMORA_HEADLESS", "1", 1);
    unsetenv("VELMORA_MESSAGEBOX_LOG");
    platform::ClearRecordedMessageBoxes();
  }
  testsupport::TempDir m_Dir;
};

TEST_F(MessageBoxTest, HeadlessBoxesAreRecordedAndAnswerTheirDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_ICONERROR, IDOK},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // a default past the last button falls back to the first
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "本文", "題", c.type), c.answer) << c.type;
  auto boxes = platform::GetRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].type, cases[i].type);
    EXPECT_EQ(boxes[i].answer, cases[i].answer);
    EXPECT_EQ(boxes[i].caption, "題");  // the Shift-JIS bytes as passed
    EXPECT_EQ(boxes[i].text, "本文");
  }
  platform::ClearRecordedMessageBoxes();
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());
}

TEST_F(MessageBoxTest, TheLogFileHoldsOneUtf8LineABoxAndReadsBack) {
  std::string log = m_Dir.File("boxes.log");
  setenv("VELMORA_MESSAGEBOX_LOG", log.c_str(), 1);
  const std::string text = "一行目\n二行目\tタブ \\ ソ";  // ソ carries a 5C trail byte
  MessageBoxA(nullptr, text.c_str(), "確認", MB_ICONINFORMATION);
  MessageBoxA(nullptr, "", nullptr, MB_YESNO | MB_DEFBUTTON2);

  std::string bytes = testsupport::ReadFileBytes(log);
  EXPECT_EQ(bytes, std::string(u8"00000040\t1\t確認\t一行目\\n二行目\\tタブ \\\\ ソ\n") +
                       u8"00000104\t7\tエラー\t\n");
  auto boxes = platform::ReadMessageBoxLog(log);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, "確認");
  EXPECT_EQ(boxes[0].type, MB_ICONINFORMATION);
  EXPECT_EQ(boxes[1].answer, IDNO);
}

TEST_F(MessageBoxTest, WithoutUsableVideoTheBoxIsRecordedNotShown) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "a desktop is present: the box would really show";
  unsetenv("VELMORA_HEADLESS");
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDYES);
  EXPECT_EQ(platform::GetRecordedMessageBoxes().size(), 1u);
}

// On a real display (the test runs again under a virtual X server; elsewhere it skips itself) the
// box runs in a process of its own while its thread waits. A close signal taken while it is up
// answers its default button and ends that process; the box counts as shown, not recorded.
TEST(MessageBoxOnARealDisplay, ACloseSignalAnswersTheDefaultButton) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver == nullptr || std::string(driver) != "x11" || std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "a box needs a real display";
  unsetenv("VELMORA_HEADLESS");
  platform::ClearRecordedMessageBoxes();
  struct sigaction saved{};
  sigaction(SIGTERM, nullptr, &saved);
  std::signal(SIGTERM, SIG_DFL);
  ASSERT_TRUE(platform::CatchCloseSignals(nullptr));
  // A signal is a close, not the end, once the program's first window exists and its thread
  // has pumped its messages.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "BoxOwner";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND window = CreateWindowExA(0, "BoxOwner", "Test", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  const struct {
    UINT type;
    int answer;
  } cases[] = {{MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_OKCANCEL, IDOK}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::atomic<int> answer{0};
    std::atomic<bool> shown{false};
    std::thread asking([&] {
      answer = MessageBoxA(nullptr, "本文", "題", c.type);
      shown = platform::LastMessageBoxWasShown();
    });
    std::vector<testsupport::ProcessInfo> boxes;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
      boxes = testsupport::ChildrenOf(getpid());
      return !boxes.empty();
    }));
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return answer != 0; })) << "the box was answered";
    // Else the box is ended here, so its thread returns.
    if (answer == 0)
      for (const testsupport::ProcessInfo& box : boxes)
        if (testsupport::StillRuns(box)) kill(box.pid, SIGKILL);
    asking.join();
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(shown);
    for (const testsupport::ProcessInfo& box : boxes)
      EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::StillRuns(box); })) << "the box went";
  }
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());
  DestroyWindow(window);
  sigaction(SIGTERM, &saved, nullptr);
}

}  // namespace
