/*
 * Checks how the process's command line and program path are put into Windows form: quoted, in
 * CP932, and with backslashes below drive Z. The command line is state the process shares: the
 * first test needs it before SetCommandLineFromArgs has been called, so it has to run first.
 */
#include "platform/kernel/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandLine, WithoutArgumentsFromMainItIsReadFromTheProcess) {
  std::string line = GetCommandLineA();
  // The test program's own name; renaming the binary breaks this check and the one on the module
  // path.
  EXPECT_NE(line.find("velmora_platform_kernel_tests"), std::string::npos) << line;
}

TEST(CommandLine, ArgumentsWithSpacesOrEmptyAreQuoted) {
  char a0[] = "/opt/my games/velmora";
  char a1[] = "viewer";
  char a2[] = "";
  char a3[] = "two words";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  platform::SetCommandLineFromArgs(4, argv);
  EXPECT_STREQ(GetCommandLineA(), "\"/opt/my games/velmora\" viewer \"\" \"two words\"");
  char b0[] = "v";
  char* single[] = {b0, nullptr};
  platform::SetCommandLineFromArgs(1, single);
  EXPECT_STREQ(GetCommandLineA(), "v");
}

TEST(CommandLine, NonAsciiArgumentsArriveAsShiftJis) {
  char a0[] = u8"ゲーム";
  char* argv[] = {a0, nullptr};
  platform::SetCommandLineFromArgs(1, argv);
  EXPECT_STREQ(GetCommandLineA(), "ゲーム");
}

TEST(ModuleFileName, IsTheProgramOnDriveZ) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 3u);
  std::string text(path, length);
  EXPECT_EQ(text.rfind("Z:\\", 0), 0u) << text;
  EXPECT_EQ(text.find('/'), std::string::npos) << text;
  EXPECT_NE(text.find("\\velmora_platform_kernel_tests"), std::string::npos) << text;

  char small[8];
  // Eight bytes hold seven characters and the zero; the answer equals the buffer size when the
  // path was cut.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 8u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), text.substr(0, 7));
}

}  // namespace
