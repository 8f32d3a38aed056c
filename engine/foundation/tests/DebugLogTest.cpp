#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/kernel/Types.h"
#include "tests/support/TempDir.h"

namespace {

class DebugLogTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string Log() { return testsupport::ReadFileBytes(dir.File("log.txt")); }
  // The log without its opening lines.
  std::string Records() {
    std::string log = Log();
    size_t end = log.find("--------------\r\n", 4);
    return end == std::string::npos ? std::string() : log.substr(end + 16);
  }
};

TEST_F(DebugLogTest, LogOfARunThatLogsNothingHoldsOnlyTheOpeningLines) {
  testsupport::WriteFileBytes(dir.File("log.txt"), "an older run's lines\r\n");
  EnableDebugLog();
  // "\r\n\r\n--------------YYYY/MM/DD hh:mm:ss--------------\r\n", digits where the shape has 9.
  const std::string shape = "\r\n\r\n--------------9999/99/99 99:99:99--------------\r\n";
  std::string log = Log();
  ASSERT_EQ(log.size(), shape.size()) << log;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '9') {
      EXPECT_TRUE(log[i] >= '0' && log[i] <= '9') << i;
    } else {
      EXPECT_EQ(log[i], shape[i]) << i;
    }
  }
}

TEST_F(DebugLogTest, TrailingLineFeedsAndEmptyMessages) {
  EnableDebugLog();
  DebugPrintf("one %d\n", 1);
  DebugPrintf("two\n\n");
  DebugPrintf("%s", "");
  DebugPrintf("three");
  EXPECT_EQ(Records(), "one 1\r\ntwo\n\r\n\r\nthree\r\n");
}

TEST_F(DebugLogTest, PercentSignsInTheFinishedLineAreNotInterpretedAgain) {
  EnableDebugLog();
  DebugPrint("bg\\100%d.bmp %s");
  DebugPrintf("%s", "file%s%n.txt");
  EXPECT_EQ(Records(), "bg\\100%d.bmp %s\r\nfile%s%n.txt\r\n");
}

TEST_F(DebugLogTest, LinesBeforeLoggingIsOnGoNowhere) {
  DebugPrintf("dropped %d", 1);
  EXPECT_EQ(Log(), "");
  EnableDebugLog();
  DebugPrintf("kept");
  EXPECT_EQ(Records(), "kept\r\n");
}

TEST_F(DebugLogTest, LongMessagesAreCutAt1024Characters) {
  EnableDebugLog();
  std::string text(1500, 'a');
  DebugPrintf("%s", text.c_str());
  std::string expected(1024, 'a');
  expected += "\r\n";
  EXPECT_EQ(Records(), expected);
}

// Writing log.txt sets the thread's last error as any file call does; a caller that logs a
// failure and then asks why it failed still finds its own error.
TEST_F(DebugLogTest, ALineLeavesTheCallersLastErrorAsItWas) {
  EnableDebugLog();
  for (const DWORD error : {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SUCCESS}}) {
    SetLastError(error);
    DebugPrintf("failed %d", static_cast<int>(error));
    EXPECT_EQ(GetLastError(), error);
  }
  EXPECT_EQ(Records(), "failed 32\r\nfailed 5\r\nfailed 0\r\n");
}

// Whether a line is wanted is decided before it is formatted: a sink attached, detached and
// attached again takes exactly the lines written while it was there.
TEST_F(DebugLogTest, ASinkTakesTheLinesWrittenWhileItIsAttached) {
  std::vector<std::string> first, second;
  {
    LogCapture capture;
    DebugPrintf("first %d", 1);
    DebugPrint("plain");
    first = capture.lines;
  }
  DebugPrintf("between %d", 2);
  {
    LogCapture capture;
    DebugPrintf("second %s", "x");
    second = capture.lines;
  }
  EXPECT_EQ(first, (std::vector<std::string>{"first 1", "plain"}));
  EXPECT_EQ(second, (std::vector<std::string>{"second x"}));
}

}  // namespace
