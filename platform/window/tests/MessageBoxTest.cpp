#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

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

}  // namespace
