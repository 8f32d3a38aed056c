/*
 * Tests the registration at two levels: by calling RecordInstallation directly, and by running the
 * build's install step and the finished tool as child processes. Results are read back through the
 * registry calls with Value, and in one test from the bytes of the registry file as well. Each
 * test has its own temporary folder, on which its registry environment is set up.
 */
#include "tools/register-install/InstallRegistration.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/HostPath.h"
#include "platform/registry/Registry.h"
#include "platform/registry/tests/RegistryTestEnv.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

// The case differs from the key the code under test writes ("Software"); registry key names are
// compared without regard to case, so both name the same entry.
const char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmora.exe";

// A missing key and a missing value give different markers, so a test can tell "nothing was
// recorded" from "the entry is incomplete".
std::string Value(HKEY root, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char buffer[1024] = {};
  DWORD size = sizeof buffer;
  LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? buffer : "<no value>";
}

// The arguments are taken by value because argv points into these strings. The child gets the
// current environment, including what a test has just set with setenv. The answer is its exit
// code, or -1 when it could not be started or did not exit normally.
int RunProgram(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class InstallRegistrationTest : public ::testing::Test {
 protected:
  // Declared before m_Env, which is built from its path; members are destroyed in reverse order,
  // so the folder outlives the environment.
  testsupport::TempDir m_Dir;
  registrytest::RegistryEnv m_Env{m_Dir.Path()};
};

TEST_F(InstallRegistrationTest, RecordsTheProgramAndItsFolderForTheCurrentUser) {
  ASSERT_EQ(RecordInstallation(u8"/opt/ゲーム/bin/velmora"), ERROR_SUCCESS);
  EXPECT_EQ(Value(HKEY_CURRENT_USER, ""), "Z:\\opt\\ゲーム\\bin\\velmora");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Path"), "Z:\\opt\\ゲーム\\bin");
  // The entry belongs to the current user alone; nothing may appear for the whole machine.
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, "Path"), "<no key>");
  // A new installation replaces the entry.
  ASSERT_EQ(RecordInstallation("/usr/local/bin/velmora"), ERROR_SUCCESS);
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Path"), "Z:\\usr\\local\\bin");
  EXPECT_EQ(RecordInstallation("relative/velmora"), ERROR_INVALID_PARAMETER);
}

TEST_F(InstallRegistrationTest, FoldersWithNamesOutsideShiftJisAreRecordedExactly) {
  // (Kept out of the macros, which would spell them again in Shift-JIS.)
  const std::string folder = u8"/home/rené/jeu-é-😀";
  const std::string program = folder + "/velmora";
  // The registry file doubles each backslash, so the single separator between the two folder names
  // is expected there as two.
  const std::string inTheFile = u8"rené\\\\jeu-é-😀";
  ASSERT_EQ(RecordInstallation(program), ERROR_SUCCESS);
  // Converting back must give the very same host path, which a substituted character would break.
  EXPECT_EQ(platform::WindowsToHostPath(Value(HKEY_CURRENT_USER, "")), program);
  EXPECT_EQ(platform::WindowsToHostPath(Value(HKEY_CURRENT_USER, "Path")), folder);
  // People reading the registry file see the real name.
  EXPECT_NE(testsupport::ReadFileBytes(m_Env.StorePath()).find(inTheFile), std::string::npos);
}

TEST_F(InstallRegistrationTest, TheInstallStepRecordsTheInstalledGame) {
  std::string prefix = m_Dir.File("prefix");
  ASSERT_EQ(RunProgram({VELMORA_CMAKE_COMMAND, "--install", VELMORA_BUILD_DIR, "--prefix", prefix}), 0);
  EXPECT_TRUE(std::filesystem::exists(prefix + "/bin/velmora"));
  EXPECT_TRUE(std::filesystem::exists(prefix + "/bin/menderin"));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, ""), platform::HostToWindowsPath(prefix + "/bin/velmora"));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Path"), platform::HostToWindowsPath(prefix + "/bin"));

  // A staged install records nothing.
  std::filesystem::remove(m_Env.StorePath());
  // CMake puts DESTDIR in front of the prefix, so the files land in stage/opt/velmora while the
  // prefix stays /opt/velmora.
  setenv("DESTDIR", m_Dir.File("stage").c_str(), 1);
  int staged = RunProgram({VELMORA_CMAKE_COMMAND, "--install", VELMORA_BUILD_DIR, "--prefix", "/opt/velmora"});
  // Cleared before the assertion, which leaves the test on failure and would otherwise pass the
  // variable on to later tests.
  unsetenv("DESTDIR");
  ASSERT_EQ(staged, 0);
  EXPECT_TRUE(std::filesystem::exists(m_Dir.File("stage/opt/velmora/bin/velmora")));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Path"), "<no key>");
}

// Asking for help, or mistyping an option, must never record the word as the installed program.
TEST_F(InstallRegistrationTest, HelpAndUnknownOptionsRecordNothing) {
  // Each case gives the arguments, the exit code and the error line expected. Help counts even
  // after a valid operand, since the whole line is searched for it first. A wrong count is
  // answered with the usage alone, so its error line is empty.
  const std::vector<testsupport::ArgumentCase> cases = {
      {{"--help"}, 0, nullptr},
      {{"-h"}, 0, nullptr},
      {{"/opt/velmora/bin/velmora", "-h"}, 0, nullptr},
      {{"--prefix"}, 2, "velmora-register-install: unknown option --prefix\n"},
      {{"-v", "/opt/velmora/bin/velmora"}, 2, "velmora-register-install: unknown option -v\n"},
      {{"-"}, 2, "velmora-register-install: unknown option -\n"},
      {{}, 2, ""},
      {{"/opt/velmora/bin/velmora", "more"}, 2, ""},
  };
  const std::string usage = "usage: velmora-register-install <installed program>\n";
  testsupport::ExpectArgumentsAnswered(VELMORA_REGISTER_INSTALL_PROGRAM, usage, cases, m_Dir.Path());
}

}  // namespace
