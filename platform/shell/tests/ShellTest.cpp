/*
 * Checks folder lookup, opening, process starting and the dialogs against real files and child
 * processes in a temporary directory. Bare names such as page.html and work resolve inside that
 * directory, as the absolute path expected for page.html shows. The recorder, the dialog answer
 * and the environment belong to the whole process, so the tests put the recorder and the answer
 * back once they are done with them.
 */
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/Sync.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

using testsupport::TempDir;

// How long a started process is given to end.
constexpr DWORD kProcessWaitMs = static_cast<DWORD>(testsupport::kWaitSeconds * 1000);

TEST(Shell, SpecialFoldersComeFromXdg) {
  TempDir dir;
  std::string home = dir.Path() + "/home";
  std::filesystem::create_directories(home + "/Docs");
  std::filesystem::create_directories(dir.Path() + "/config");
  testsupport::WriteFileBytes(dir.Path() + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, FALSE));
  EXPECT_EQ(std::string(path), platform::HostToWindowsPath(home + "/Docs"));
  // The settings name only the documents folder, so music falls back to Music under HOME, which
  // does not exist until the next call passes TRUE for create.
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_MYMUSIC, FALSE));  // missing, not made
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_MYMUSIC, TRUE));
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Music"));
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7F, FALSE));
  // Tests that run later in this process would otherwise still read their folders from this test's
  // settings.
  unsetenv("XDG_CONFIG_HOME");
}

TEST(Shell, OpeningPassesOneArgumentAndNeverAShell) {
  TempDir dir;
  testsupport::WriteFileBytes("page.html", "");
  std::vector<std::vector<std::string>> calls;
  platform::testing::SetShellOpenRecorder([&](const std::vector<std::string>& args) { calls.push_back(args); });
  auto code = [](HINSTANCE h) { return reinterpret_cast<intptr_t>(h); };
  // The semicolon and the spaces would split this address in a shell; it has to arrive as one
  // argument, unchanged.
  EXPECT_GT(code(ShellExecuteA(nullptr, "open", "http://example.com/?a=1;rm -rf ~", nullptr, nullptr, 1)), 32);
  // A null operation counts as open, and the name is matched to page.html despite its case, then
  // passed on as an absolute path.
  EXPECT_GT(code(ShellExecuteA(nullptr, nullptr, "PAGE.html", nullptr, nullptr, 1)), 32);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "missing.html", nullptr, nullptr, 1)), SE_ERR_FNF);
  EXPECT_EQ(code(ShellExecuteA(nullptr, "print", "page.html", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
  // xdg-open would take this for an option, so a name that is neither an address nor an existing
  // file must not reach it.
  EXPECT_EQ(code(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, 1)), SE_ERR_FNF);
  // The recorder holds a reference to calls, so it is removed before that vector goes out of
  // scope.
  platform::testing::SetShellOpenRecorder(nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", "http://example.com/?a=1;rm -rf ~"}));
  EXPECT_EQ(calls[1], (std::vector<std::string>{"xdg-open", dir.Path() + "/page.html"}));
}

TEST(Shell, ProcessesStartWithTheirArgumentsAndAreWaitable) {
  TempDir dir;
  std::filesystem::create_directories("work");
  STARTUPINFOA startup{};
  PROCESS_INFORMATION process{};
  // Under the Windows rules the outer quotes group the script into one word and each \" becomes a
  // plain quote, so sh receives echo "quoted arg" > out.txt as its third argument.
  char line[] = "/bin/sh -c \"echo \\\"quoted arg\\\" > out.txt\"";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "WORK", &startup, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, kProcessWaitMs), WAIT_OBJECT_0);
  // Starts at a value the shell will not return here, so a call that leaves it unwritten is
  // noticed.
  DWORD exitCode = 99;
  EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(testsupport::ReadFileBytes("work/out.txt"), "quoted arg\n");

  char failing[] = "false";
  ASSERT_TRUE(CreateProcessA(nullptr, failing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, kProcessWaitMs);
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 1u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  char missing[] = "no_such_program_here";
  EXPECT_FALSE(CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // The program itself exists, so it is the missing working folder that makes this start fail.
  char badFolder[] = "true";
  EXPECT_FALSE(CreateProcessA(nullptr, badFolder, nullptr, nullptr, FALSE, 0, nullptr, "nowhere", &startup, &process));
}

TEST(Shell, DialogsCancelUnlessAnswered) {
  char file[MAX_PATH] = "start.txt";
  OPENFILENAMEA dialog{};
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  EXPECT_FALSE(GetOpenFileNameA(&dialog));
  EXPECT_STREQ(file, "start.txt");
  platform::testing::SetDialogAnswer("Z:\\tmp\\chosen.sav");
  EXPECT_TRUE(GetSaveFileNameA(&dialog));
  EXPECT_STREQ(file, "Z:\\tmp\\chosen.sav");
  // The name starts after Z:\tmp\, which is seven bytes long.
  EXPECT_EQ(dialog.nFileOffset, 7);
  platform::testing::SetDialogAnswer("Z:\\ソ\\表.sav");  // both names end in the byte of '\'
  EXPECT_TRUE(GetSaveFileNameA(&dialog));
  EXPECT_EQ(dialog.nFileOffset, 6);
  EXPECT_EQ(dialog.nFileExtension, 9);
  BROWSEINFOA browse{};
  LPITEMIDLIST list = SHBrowseForFolderA(&browse);
  ASSERT_NE(list, nullptr);
  char path[MAX_PATH];
  EXPECT_TRUE(SHGetPathFromIDListA(list, path));
  CoTaskMemFree(list);
  platform::testing::SetDialogAnswer("");
  EXPECT_EQ(SHBrowseForFolderA(&browse), nullptr);
}

}  // namespace
