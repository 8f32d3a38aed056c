#include "patcher/Menderin.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"
#include "platform/kernel/Sync.h"
#include "platform/registry/Registry.h"
#include "platform/registry/tests/RegistryTestEnv.h"
#include "platform/text/Cp932.h"
#include "platform/window/MessageBox.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XServer.h"

extern char** environ;

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

struct Notice {
  const char* text;
  const char* caption;
  UINT style;
};
const Notice kStart = {"Velmoraの修正を行います。\n起動中のアプリケーションは全て終了して下さい。",
                       "修正セットアップ", MB_OK | MB_ICONINFORMATION};
const Notice kNotFound = {
    "Velmoraが検索できません。\nVelmoraがインストールされていない可能性があります。", "確認",
    MB_ICONINFORMATION};
const Notice kDone = {"修正個所は全て修正しました。", "作業完了", MB_ICONINFORMATION};
const Notice kFailed = {"修正に失敗しました。", "エラー", MB_ICONERROR};

std::string Le32(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A directory archive as the game reads it: its header, then its directory of records (name,
// then its block's offset and length, both keyed by the name's bytes taken as signed), up to
// the end mark, then the blocks.
const std::string kEndMark = Le32(0);
std::string Record(const std::string& name, uint32_t offset, uint32_t size) {
  uint32_t key = 0;
  for (char c : name) key += static_cast<uint32_t>(static_cast<signed char>(c));
  return Le32(static_cast<uint32_t>(name.size() + 1)) + name + '\0' + Le32(offset ^ key) + Le32(size ^ key);
}
std::string Archive(const std::string& directory, const std::string& blocks) {
  return "RAVOPACK4A" + Le32(static_cast<uint32_t>(directory.size())) + directory + blocks;
}
// One entry (its name not all ASCII), whose block ends exactly where the archive does.
std::string ArchiveOf(const std::string& block) {
  const std::string name = "\xb1\xb2.csv";
  const uint32_t directory = static_cast<uint32_t>(Record(name, 0, 0).size() + kEndMark.size());
  return Archive(Record(name, 14 + directory, static_cast<uint32_t>(block.size())) + kEndMark, block);
}
const std::string kNewArchive = ArchiveOf("new archive");

const char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmora.exe";

void ExpectNotices(const std::vector<platform::RecordedMessageBox>& shown,
                   const std::vector<Notice>& expected) {
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].text, expected[i].text);
    EXPECT_EQ(shown[i].caption, expected[i].caption);
    EXPECT_EQ(shown[i].type, expected[i].style);
  }
}

// A run of the patch installer on a thread of its own.
class BackgroundRun {
 public:
  BackgroundRun() : m_Thread([this] {
    m_Status = CMenderin().Run();
    m_Done = true;
  }) {}
  ~BackgroundRun() { m_Thread.join(); }
  bool Wait(double seconds) {
    return testsupport::WaitUntil([this] { return m_Done.load(); }, seconds);
  }
  int Status() const { return m_Status.load(); }  // once Wait said it is done

 private:
  std::atomic<bool> m_Done{false};
  std::atomic<int> m_Status{-1};
  std::thread m_Thread;
};

// The working folder holds the patch ("data") and an installed game ("install").
class MenderinTest : public ::testing::Test {
 public:
  void SetUp() override {
    setenv("VELMORA_HEADLESS", "1", 1);
    unsetenv("VELMORA_MESSAGEBOX_LOG");
    platform::ClearRecordedMessageBoxes();
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("install");
    WriteFileBytes("data/Velmora.exe", "new program");
    WriteFileBytes("data/cfg.pak", kNewArchive);
    WriteFileBytes("install/Velmora.exe", "old program");
    WriteFileBytes("install/cfg.pak", "old archive");
  }
  // What a test made fail ends with it, also when the test stops early.
  void TearDown() override {
    platform::testing::ResetIoSteps();
    platform::testing::DenyFileAccess({});
  }

  // The installed game as the patch finds it; read-only, as installers often leave it.
  static void InstallOld(bool readOnly) {
    std::filesystem::remove("install/Velmora.exe");
    std::filesystem::remove("install/cfg.pak");
    WriteFileBytes("install/Velmora.exe", "old program");
    WriteFileBytes("install/cfg.pak", "old archive");
    chmod("install/Velmora.exe", readOnly ? 0555 : 0755);
    chmod("install/cfg.pak", readOnly ? 0444 : 0644);
  }

  // The permissions of what is in the installation's folder, by name.
  static std::map<std::string, unsigned> InstalledModes() {
    std::map<std::string, unsigned> modes;
    for (const auto& entry : std::filesystem::directory_iterator("install")) {
      struct stat info {};
      if (lstat(entry.path().c_str(), &info) == 0) modes[entry.path().filename().string()] = info.st_mode & 07777;
    }
    return modes;
  }

  static std::set<std::string> InstalledNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("install")) names.insert(entry.path().filename().string());
    return names;
  }

  std::string InstalledExecutable() const {
    return platform::HostToWindowsPath(m_Dir.File("install/Velmora.exe"));
  }
  std::string InstalledFolder() const { return platform::HostToWindowsPath(m_Dir.File("install")); }

  // Records an "App Paths" entry; a null value is left out.
  static void Register(HKEY root, const char* executable, const char* folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (auto [name, value] : {std::pair{"", executable}, std::pair{"Path", folder}}) {
      if (!value) continue;
      ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                               static_cast<DWORD>(std::strlen(value) + 1)),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
  void RegisterInstall(HKEY root) {
    Register(root, InstalledExecutable().c_str(), InstalledFolder().c_str());
  }

  testsupport::TempDir m_Dir;
  registrytest::RegistryEnv m_Env{m_Dir.Path()};
};

struct Case {
  const char* name;
  std::function<void(MenderinTest&)> arrange;
  std::string executable;  // contents of install/Velmora.exe afterwards
  std::string archive;     // of install/cfg.pak ("" when missing)
  std::vector<Notice> notices;
  int status;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MenderinCases : public MenderinTest, public ::testing::WithParamInterface<Case> {};

TEST_P(MenderinCases, ReplacesTheInstalledFilesOrSaysWhyNot) {
  const Case& c = GetParam();
  c.arrange(*this);
  CMenderin menderin;
  EXPECT_EQ(menderin.Run(), c.status);
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), c.executable);
  EXPECT_EQ(ReadFileBytes("install/cfg.pak"), c.archive);
  ExpectNotices(platform::GetRecordedMessageBoxes(), c.notices);
}

const Case kCases[] = {
    {"MachineKeyWithBothValues", [](MenderinTest& t) { t.RegisterInstall(HKEY_LOCAL_MACHINE); },
     "new program", kNewArchive, {kStart, kDone}, 0},
    {"OnlyTheCurrentUsersKey", [](MenderinTest& t) { t.RegisterInstall(HKEY_CURRENT_USER); },
     "new program", kNewArchive, {kStart, kDone}, 0},
    {"MachineKeyWithoutPathDoesNotFallBackToTheUser",
     [](MenderinTest& t) {
       t.Register(HKEY_LOCAL_MACHINE, t.InstalledExecutable().c_str(), nullptr);
       t.RegisterInstall(HKEY_CURRENT_USER);
     },
     "old program", "old archive", {kStart, kNotFound}, 1},
    {"MachineKeyWithoutExecutable",
     [](MenderinTest& t) {
       t.Register(HKEY_LOCAL_MACHINE, nullptr, t.InstalledFolder().c_str());
     },
     "old program", "old archive", {kStart, kNotFound}, 1},
    {"NoKeyInEitherPlace", [](MenderinTest&) {}, "old program", "old archive", {kStart, kNotFound}, 1},
    {"ReadOnlyInstalledFiles",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       chmod("install/Velmora.exe", 0555);
       chmod("install/cfg.pak", 0444);
     },
     "new program", kNewArchive, {kStart, kDone}, 0},
    {"InstallationWithoutArchive",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_CURRENT_USER);
       std::filesystem::remove("install/cfg.pak");
     },
     "new program", kNewArchive, {kStart, kDone}, 0},
    {"PatchFolderInAnotherLetterCase",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::rename("data", "DATA");
       std::filesystem::rename("DATA/Velmora.exe", "DATA/VELMORA.EXE");
     },
     "new program", kNewArchive, {kStart, kDone}, 0},
    {"ExecutableValueWithoutTerminatorFillingTheBuffer",
     [](MenderinTest& t) {
       t.Register(HKEY_LOCAL_MACHINE, nullptr, t.InstalledFolder().c_str());
       HKEY key = nullptr;
       ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
       std::string full(264, 'a');
       RegSetValueExA(key, "", 0, REG_BINARY, reinterpret_cast<const BYTE*>(full.data()), 264);
       RegCloseKey(key);
     },
     "old program", "old archive", {kStart, kNotFound}, 1},
};

INSTANTIATE_TEST_SUITE_P(Menderin, MenderinCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A patch that cannot be installed whole is not installed at all: every file under the working
// folder (the patch, the installed game, the registry file) stays byte for byte as it was, with
// no copy left beside anything, the installed files (read-only here) keep their permissions, and
// the run says it failed, also in its exit code.
struct FailedCase {
  const char* name;
  std::function<void(MenderinTest&)> arrange;
};

void PrintTo(const FailedCase& c, std::ostream* out) { *out << c.name; }

class MenderinFailedCopies : public MenderinTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(MenderinFailedCopies, LeaveTheInstallationAsItWas) {
  chmod("install/Velmora.exe", 0555);
  chmod("install/cfg.pak", 0444);
  GetParam().arrange(*this);
  const std::map<std::string, std::string> before = testsupport::FolderSnapshot(m_Dir.Path());
  const std::map<std::string, unsigned> modesBefore = InstalledModes();
  EXPECT_EQ(CMenderin().Run(), CMenderin::kFailedStatus);
  platform::testing::ResetIoSteps();
  EXPECT_EQ(testsupport::FolderSnapshot(m_Dir.Path()), before);
  EXPECT_EQ(InstalledModes(), modesBefore);
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kFailed});
}

// The program is the first file to take its place, so each failure of the archive comes after
// the program could have been replaced.
const FailedCase kFailedCases[] = {
    {"NoDataFolder",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::remove_all("data");
     }},
    {"ProgramMissingFromThePatch",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::remove("data/Velmora.exe");
     }},
    {"ArchiveMissingFromThePatch",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::remove("data/cfg.pak");
     }},
    // The game could not read its tables from any of these.
    {"EmptyArchiveInThePatch",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       WriteFileBytes("data/cfg.pak", "");
     }},
    {"TextInThePatchArchivesPlace",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       WriteFileBytes("data/cfg.pak", std::string("RAVOPACX4A\x04\0\0\0\0\0\0\0", 18) + "new archive");
     }},
    {"SingleFileArchiveInThePatch",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       WriteFileBytes("data/cfg.pak", std::string("RAVOPACK4S\x04\0\0\0cfg\0\0\0\0\0\0\0\0\0", 26));
     }},
    {"ArchiveHeaderCutShort",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       WriteFileBytes("data/cfg.pak", kNewArchive.substr(0, 13));
     }},
    {"ArchiveDirectoryCutShort",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       WriteFileBytes("data/cfg.pak", std::string("RAVOPACK4A\x40\0\0\0\0\0\0\0", 18));
     }},
    {"FolderInThePatchArchivesPlace",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_CURRENT_USER);
       std::filesystem::remove("data/cfg.pak");
       std::filesystem::create_directories("data/cfg.pak/inside");
     }},
    {"ArchiveOfThePatchUnreadable",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       platform::testing::DenyFileAccess({"data/cfg.pak"});
     }},
    {"FolderInTheInstalledProgramsPlace",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::remove("install/Velmora.exe");
       std::filesystem::create_directories("install/Velmora.exe");
     }},
    {"FolderInTheInstalledArchivesPlace",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::remove("install/cfg.pak");
       std::filesystem::create_directories("install/cfg.pak");
       WriteFileBytes("install/cfg.pak/saved", "kept");
     }},
    {"ProgramsFolderMissing",
     [](MenderinTest& t) {
       t.Register(HKEY_LOCAL_MACHINE, "Z:\\nonexistent-velmora\\Velmora.exe", t.InstalledFolder().c_str());
     }},
    {"ArchivesFolderMissing",
     [](MenderinTest& t) {
       t.Register(HKEY_LOCAL_MACHINE, t.InstalledExecutable().c_str(), (t.InstalledFolder() + "\\gone").c_str());
     }},
    {"ProgramTooBigForTheDisk",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       platform::testing::FailIoStepsFrom(platform::IoStep::kWrite, 1, ENOSPC);
     }},
    {"ArchiveTooBigForTheDisk",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       platform::testing::FailIoStepsFrom(platform::IoStep::kWrite, 2, ENOSPC);
     }},
    {"ArchiveCannotTakeItsPlace",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       platform::testing::FailOneIoStep(platform::IoStep::kRename, 2);
     }},
    {"ArchiveCannotTakeItsPlaceWhereNoProgramWas",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_LOCAL_MACHINE);
       std::filesystem::remove("install/Velmora.exe");
       platform::testing::FailOneIoStep(platform::IoStep::kRename, 2);
     }},
};

INSTANTIATE_TEST_SUITE_P(Menderin, MenderinFailedCopies, ::testing::ValuesIn(kFailedCases),
                         [](const ::testing::TestParamInfo<FailedCase>& info) { return info.param.name; });

// The archive's path, "<folder>\cfg.pak", must fit 264 bytes with its terminator: a folder of
// 255 characters is the longest that does.
TEST_F(MenderinTest, TheLongestFolderThatFitsIsPatchedAndOneMoreIsRefused) {
  std::string base = InstalledFolder() + "\\";
  std::string host = m_Dir.File("install/");
  std::string name(255 - base.size(), 'f');
  ASSERT_LT(name.size(), 255u);
  std::filesystem::create_directories(host + name);
  ASSERT_EQ((base + name).size(), 255u);
  Register(HKEY_LOCAL_MACHINE, InstalledExecutable().c_str(), (base + name).c_str());
  EXPECT_EQ(CMenderin().Run(), CMenderin::kDoneStatus);
  EXPECT_EQ(ReadFileBytes(host + name + "/cfg.pak"), kNewArchive);
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kDone});

  platform::ClearRecordedMessageBoxes();
  WriteFileBytes("install/Velmora.exe", "old program");
  std::filesystem::create_directories(host + name + "g");
  Register(HKEY_LOCAL_MACHINE, InstalledExecutable().c_str(), (base + name + "g").c_str());
  EXPECT_EQ(CMenderin().Run(), CMenderin::kFailedStatus);
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "old program");
  EXPECT_FALSE(std::filesystem::exists(host + name + "g/cfg.pak"));
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kNotFound});
}

TEST_F(MenderinTest, TheProgramRunsHeadlessAndEndsWithItsOutcome) {
  std::string log = m_Dir.File("boxes.log");
  setenv("VELMORA_MESSAGEBOX_LOG", log.c_str(), 1);
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    if (installed) RegisterInstall(HKEY_CURRENT_USER);
    std::remove(log.c_str());
    char program[] = MENDERIN_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), installed ? 0 : 1);
    ExpectNotices(platform::ReadMessageBoxLog(log),
                  installed ? std::vector<Notice>{kStart, kDone} : std::vector<Notice>{kStart, kNotFound});
    EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), installed ? "new program" : "old program");
  }
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());  // all of it happened in the child
}

// Read as users read a command line: help is printed and anything else refused, before the
// registry or a file is looked at. Each run is in a folder holding a patch, with the game
// recorded; the installed game, the patch and the registry file stay byte for byte as they were.
TEST_F(MenderinTest, HelpAndStrayArgumentsPatchNothing) {
  RegisterInstall(HKEY_CURRENT_USER);
  // A notice, had one been given, would be a change in the fixture's folder.
  setenv("VELMORA_MESSAGEBOX_LOG", m_Dir.File("boxes.log").c_str(), 1);
  const std::vector<testsupport::ArgumentCase> cases = {
      {{"--help"}, 0, nullptr},
      {{"-h"}, 0, nullptr},
      {{"install", "--help"}, 0, nullptr},
      {{"--bogus"}, 2, "menderin: unknown option --bogus\n"},
      {{"-"}, 2, "menderin: unknown option -\n"},
      {{"install"}, 2, ""},
      {{"data/cfg.pak", "install/Velmora.exe"}, 2, ""},
  };
  testsupport::ExpectArgumentsAnswered(MENDERIN_PROGRAM, "usage: menderin\n", cases, m_Dir.Path(), [] {
    std::filesystem::create_directories("data");
    WriteFileBytes("data/Velmora.exe", "new program");
    WriteFileBytes("data/cfg.pak", kNewArchive);
  });
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "old program");

  // The help says where it looks: the registry file, and the patch's files.
  testsupport::ProgramRun help = testsupport::RunProgram(MENDERIN_PROGRAM, {"--help"});
  EXPECT_NE(help.out.find(m_Env.StorePath()), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("App Paths\\Velmora.exe"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("data\\Velmora.exe"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("data\\cfg.pak"), std::string::npos) << help.out;
}

// Where no dialog can be shown, stderr is the only place the user hears from it: each notice,
// with what was replaced, or why not, goes there.
struct HeadlessCase {
  const char* name;
  std::function<void(MenderinTest&)> arrange;
  Notice last;
  std::function<std::string(MenderinTest&)> detail;
  int status;
};

class MenderinHeadless : public MenderinTest, public ::testing::WithParamInterface<HeadlessCase> {};

void PrintTo(const HeadlessCase& c, std::ostream* out) { *out << c.name; }

std::string StderrLine(const Notice& notice, const std::string& detail) {
  std::string text = platform::Cp932ToUtf8(notice.text);
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::string line = "menderin: ";
  line += text;
  if (!detail.empty()) line.append(" (").append(detail).append(")");
  return line + "\n";
}

TEST_P(MenderinHeadless, TellsWhatItDidOnStderr) {
  const HeadlessCase& c = GetParam();
  c.arrange(*this);
  testsupport::ProgramRun run = testsupport::RunProgram(MENDERIN_PROGRAM, {});
  EXPECT_EQ(run.exitStatus, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, StderrLine(kStart, "") + StderrLine(c.last, c.detail(*this)));
}

const HeadlessCase kHeadlessCases[] = {
    {"Patched", [](MenderinTest& t) { t.RegisterInstall(HKEY_CURRENT_USER); }, kDone,
     [](MenderinTest& t) {
       return t.m_Dir.File("install/Velmora.exe") + " and " + t.m_Dir.File("install/cfg.pak") + " replaced";
     },
     0},
    {"ArchiveMissingFromThePatch",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_CURRENT_USER);
       std::filesystem::remove("data/cfg.pak");
     },
     kFailed,
     [](MenderinTest&) {
       return "data/cfg.pak cannot be read: error " + std::to_string(ERROR_FILE_NOT_FOUND) + "; nothing was replaced";
     },
     1},
    {"EmptyArchiveInThePatch",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_CURRENT_USER);
       WriteFileBytes("data/cfg.pak", "");
     },
     kFailed, [](MenderinTest&) { return std::string("data/cfg.pak is not an archive; nothing was replaced"); }, 1},
    {"FolderInTheInstalledArchivesPlace",
     [](MenderinTest& t) {
       t.RegisterInstall(HKEY_CURRENT_USER);
       std::filesystem::remove("install/cfg.pak");
       std::filesystem::create_directories("install/cfg.pak");
     },
     kFailed,
     [](MenderinTest& t) {
       return "data/cfg.pak was not copied beside " + t.m_Dir.File("install/cfg.pak") + ": error " +
              std::to_string(ERROR_ACCESS_DENIED) + "; nothing was replaced";
     },
     1},
    {"GameNotRecorded", [](MenderinTest&) {}, kNotFound,
     [](MenderinTest& t) {
       return "no App Paths\\Velmora.exe entry naming the program and its folder in " + t.m_Env.StorePath();
     },
     1},
};

INSTANTIATE_TEST_SUITE_P(Menderin, MenderinHeadless, ::testing::ValuesIn(kHeadlessCases),
                         [](const ::testing::TestParamInfo<HeadlessCase>& info) { return info.param.name; });

// A patch the game could not start or read its tables from is refused before anything is
// touched: the run says why on stderr and ends with status 1, and every file under the working
// folder (the installed game, the patch, the registry file) stays byte for byte as it was.
struct RefusedCase {
  const char* name;
  const char* file;  // of the patch
  std::string bytes;
  std::string why;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class MenderinRefusedPatches : public MenderinTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(MenderinRefusedPatches, AreNotInstalledAndSayWhy) {
  const RefusedCase& c = GetParam();
  RegisterInstall(HKEY_CURRENT_USER);
  WriteFileBytes(c.file, c.bytes);
  const std::map<std::string, std::string> before = testsupport::FolderSnapshot(m_Dir.Path());
  testsupport::ProgramRun run = testsupport::RunProgram(MENDERIN_PROGRAM, {});
  EXPECT_EQ(run.exitStatus, CMenderin::kFailedStatus);
  EXPECT_EQ(run.err, StderrLine(kStart, "") + StderrLine(kFailed, c.why + "; nothing was replaced"));
  EXPECT_EQ(testsupport::FolderSnapshot(m_Dir.Path()), before);
}

const std::string kUnreadable = "data/cfg.pak is not an archive the game can read: ";
// One entry, "a.csv", with a 5-byte block right after the directory and its end mark.
const std::string kEntry = Record("a.csv", 14 + 18 + 4, 5);

const RefusedCase kRefusedCases[] = {
    {"EmptyProgram", "data/Velmora.exe", "", "data\\Velmora.exe is not a program: it is empty"},
    {"OneByteProgram", "data/Velmora.exe", "\x7f", "data\\Velmora.exe is not a program: it is 1 byte long"},
    {"HeaderOnlyArchive", "data/cfg.pak", Archive("", ""), kUnreadable + "its directory ends without its end mark"},
    {"ArchiveCutBeforeItsEndMark", "data/cfg.pak", Archive(Record("a.csv", 32, 0), ""),
     kUnreadable + "its directory ends without its end mark"},
    {"ArchiveCutAfterItsDirectory", "data/cfg.pak", Archive(kEntry + kEndMark, ""),
     kUnreadable + "the block of a.csv lies past its end"},
    {"BlockOneBytePastTheEnd", "data/cfg.pak", Archive(kEntry + kEndMark, "bloc"),
     kUnreadable + "the block of a.csv lies past its end"},
    {"GarbledBlockOffset", "data/cfg.pak", Archive(Record("a.csv", 0x7ffffff0, 5) + kEndMark, "block"),
     kUnreadable + "the block of a.csv lies past its end"},
    {"GarbledNameLength", "data/cfg.pak", Archive(Le32(0x01000000) + "a.csv" + kEndMark, "block"),
     kUnreadable + "its directory has a broken record"},
    {"DirectoryPastTheEnd", "data/cfg.pak", Archive(kEntry + kEndMark, "block").substr(0, 30),
     kUnreadable + "its directory runs past its end"},
};

INSTANTIATE_TEST_SUITE_P(Menderin, MenderinRefusedPatches, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A display that takes the connection and never answers (a stopped X server, a forwarded link
// that died), over a Unix socket or TCP, whatever SDL driver is named: once the display's bound
// has passed, the patch is installed or refused as without a display, and stderr says why no box
// shows, then what it did.
TEST_F(MenderinTest, ADisplayThatNeverAnswersPatchesOrRefusesAsWithoutOne) {
  testsupport::SilentDisplay socket(testsupport::SilentDisplay::Way::kUnixSocket);
  testsupport::SilentDisplay tcp(testsupport::SilentDisplay::Way::kTcp);
  ASSERT_FALSE(socket.Display().empty());
  ASSERT_FALSE(tcp.Display().empty());
  const struct {
    const char* name;
    const testsupport::SilentDisplay& display;
    const char* driver;  // SDL_VIDEODRIVER, or unset
    bool installed;
  } cases[] = {// Before the game is recorded, then after.
               {"socket-not-recorded", socket, nullptr, false}, {"tcp-evdev-not-recorded", tcp, "evdev", false},
               {"socket", socket, nullptr, true},                {"socket-evdev", socket, "evdev", true},
               {"tcp-wayland", tcp, "wayland", true}};
  unsetenv("VELMORA_HEADLESS");
  setenv("VELMORA_TEST_DISPLAY_BOUND_MS", "300", 1);
  const std::string silent = "menderin: the X server did not answer within 300 ms; message boxes are not shown\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("install/Velmora.exe", "old program");
    if (c.installed) RegisterInstall(HKEY_CURRENT_USER);
    setenv("DISPLAY", c.display.Display().c_str(), 1);
    if (c.driver != nullptr) {
      setenv("SDL_VIDEODRIVER", c.driver, 1);
    } else {
      unsetenv("SDL_VIDEODRIVER");
    }
    const int taken = c.display.Taken();
    testsupport::ProgramRun run = testsupport::RunProgram(MENDERIN_PROGRAM, {});
    const std::string done =
        m_Dir.File("install/Velmora.exe") + " and " + m_Dir.File("install/cfg.pak") + " replaced";
    const std::string notFound = "no App Paths\\Velmora.exe entry naming the program and its folder in " + m_Env.StorePath();
    EXPECT_EQ(run.exitStatus, c.installed ? 0 : 1);
    EXPECT_EQ(run.err, silent + StderrLine(kStart, "") +
                           (c.installed ? StderrLine(kDone, done) : StderrLine(kNotFound, notFound)));
    EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), c.installed ? "new program" : "old program");
    EXPECT_GT(c.display.Taken(), taken) << "it asked the display";
  }
  unsetenv("DISPLAY");
  unsetenv("VELMORA_TEST_DISPLAY_BOUND_MS");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST_F(MenderinTest, APipeInTheArchivesPlaceFailsAtOnceAndNeverBlocks) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  std::filesystem::remove("data/cfg.pak");
  ASSERT_EQ(mkfifo("data/cfg.pak", 0600), 0);
  BackgroundRun run;
  if (!run.Wait(testsupport::kWaitSeconds)) {
    int writer = open("data/cfg.pak", O_WRONLY);  // lets the blocked open go on
    if (writer >= 0) close(writer);
    run.Wait(testsupport::kWaitSeconds);
    FAIL() << "the copy waited for a writer on the pipe";
  }
  EXPECT_EQ(ReadFileBytes("install/cfg.pak"), "old archive");
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kFailed});
}

TEST_F(MenderinTest, InstalledLinksAreReplacedAndWhatTheyPointToIsLeftAlone) {
  std::filesystem::create_directories("elsewhere");
  WriteFileBytes("elsewhere/Velmora.exe", "someone else's program");
  chmod("elsewhere/Velmora.exe", 0444);
  std::filesystem::remove("install/Velmora.exe");
  std::filesystem::create_symlink(m_Dir.File("elsewhere/Velmora.exe"), "install/Velmora.exe");
  RegisterInstall(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(CMenderin().Run(), 0);
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kDone});
  EXPECT_FALSE(std::filesystem::is_symlink("install/Velmora.exe"));
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "new program");
  EXPECT_EQ(ReadFileBytes("elsewhere/Velmora.exe"), "someone else's program");
  struct stat info {};
  ASSERT_EQ(stat("elsewhere/Velmora.exe", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST_F(MenderinTest, InstallationsInFoldersNamedOutsideShiftJisArePatched) {
  const std::string folder = m_Dir.File(u8"jeu-é-😀");
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "/Velmora.exe", "old program");
  Register(HKEY_CURRENT_USER, platform::HostToWindowsPath(folder + "/Velmora.exe").c_str(),
           platform::HostToWindowsPath(folder).c_str());
  EXPECT_EQ(CMenderin().Run(), 0);
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kDone});
  EXPECT_EQ(ReadFileBytes(folder + "/Velmora.exe"), "new program");
  EXPECT_EQ(ReadFileBytes(folder + "/cfg.pak"), kNewArchive);
}

TEST_F(MenderinTest, ReadingTheRegistryNeverCreatesTheStore) {
  EXPECT_EQ(CMenderin().Run(), CMenderin::kFailedStatus);
  ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kNotFound});
  EXPECT_FALSE(std::filesystem::exists(m_Env.StorePath()));
}

TEST_F(MenderinTest, CopiesLeftByAKilledRunAreRemoved) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  WriteFileBytes("install/.Velmora.exe.copy-AbCdEf", "half a program");
  WriteFileBytes("install/.cfg.pak.copy-123456", "half an archive");
  WriteFileBytes("install/.cfg.pak.new-7890ab", "half an archive");
  EXPECT_EQ(CMenderin().Run(), 0);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("install")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Velmora.exe", "cfg.pak"}));
}

// Where a run held at a step waits to be let go: the pipes' ends in the run's process.
int g_heldWriter = -1;
int g_releaseReader = -1;

void HoldRun() {
  char byte = 1;
  if (write(g_heldWriter, &byte, 1) != 1 || read(g_releaseReader, &byte, 1) < 0) _exit(3);
}

// Two runs for one installation take turns whoever starts them. The first runs in a process of
// its own with another runtime folder than the second (as another user, sudo or another session
// has), and is held at its second rename: its program is in place, its archive staged beside the
// old one, and both old files kept aside. The second, started then, waits for it, and both end
// with the patch installed and nothing of either left beside the files.
TEST_F(MenderinTest, TwoRunsForOneInstallationTakeTurnsWhateverTheirRuntimeFolders) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  const std::string runtime[] = {m_Dir.File("runtime-first"), m_Dir.File("runtime-second")};
  for (const std::string& folder : runtime) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  std::fflush(nullptr);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    setenv("XDG_RUNTIME_DIR", runtime[0].c_str(), 1);
    g_heldWriter = held[1];
    g_releaseReader = release[0];
    platform::testing::CallAtIoStep(platform::IoStep::kRename, 2, HoldRun);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    _exit(CMenderin().Run());
  }
  close(held[1]);
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(held[0], &byte, 1), 1) << "the first run ended before its second rename";
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "new program");
  EXPECT_EQ(ReadFileBytes("install/cfg.pak"), "old archive");

  setenv("XDG_RUNTIME_DIR", runtime[1].c_str(), 1);
  int second = -1;
  {
    BackgroundRun run;
    // Given a while, a run that did not wait its turn would be done (a busy machine can only
    // hide that, never make a waiting run look done).
    EXPECT_FALSE(run.Wait(0.3));
    byte = 1;
    EXPECT_EQ(write(release[1], &byte, 1), 1);
    EXPECT_TRUE(run.Wait(testsupport::kWaitSeconds));
    second = run.Status();
  }
  if (before)
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  close(held[0]);
  close(release[1]);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), CMenderin::kDoneStatus);
  EXPECT_EQ(second, CMenderin::kDoneStatus);
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "new program");
  EXPECT_EQ(ReadFileBytes("install/cfg.pak"), kNewArchive);
  EXPECT_EQ(InstalledNames(), (std::set<std::string>{"Velmora.exe", "cfg.pak"}));
}

// Every write, fsync, link, rename and folder fsync of the patch fails in turn: alone, as a device
// that errs once, and with every step after it, as one that dies. Erring once leaves the
// installation as it was and says so; a dying device may leave a file it could not put back new,
// but each file is whole, old or new, the installed files keep their permissions, and the run
// says it failed. Nothing is left beside them. A folder that cannot be flushed after a rename is
// a failure too: the rename might not survive a crash. A link refused is no failure: the old file
// is kept aside as a copy instead.
TEST_F(MenderinTest, EveryFailingStepOfThePatchLeavesWholeFiles) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  using platform::IoStep;
  const std::map<std::string, unsigned> readOnly = {{"Velmora.exe", 0555}, {"cfg.pak", 0444}};
  for (IoStep step : {IoStep::kWrite, IoStep::kFsync, IoStep::kLink, IoStep::kRename, IoStep::kFolderFsync}) {
    InstallOld(true);
    platform::testing::ResetIoSteps();
    CMenderin().Run();
    int steps = platform::testing::CountIoSteps(step);
    ASSERT_GT(steps, 0);
    for (bool once : {true, false}) {
      for (int nth = 1; nth <= steps; ++nth) {
        SCOPED_TRACE(std::to_string(static_cast<int>(step)) + (once ? " only " : " from ") + std::to_string(nth));
        InstallOld(true);
        platform::ClearRecordedMessageBoxes();
        if (once)
          platform::testing::FailOneIoStep(step, nth);
        else
          platform::testing::FailIoStepsFrom(step, nth);
        ::testing::internal::CaptureStderr();
        int status = CMenderin().Run();
        ::testing::internal::GetCapturedStderr();
        platform::testing::ResetIoSteps();
        std::string program = ReadFileBytes("install/Velmora.exe");
        std::string archive = ReadFileBytes("install/cfg.pak");
        if (step == IoStep::kLink) {
          EXPECT_EQ(status, CMenderin::kDoneStatus);
          ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kDone});
          EXPECT_EQ(program, "new program");
          EXPECT_EQ(archive, kNewArchive);
        } else {
          EXPECT_EQ(status, CMenderin::kFailedStatus);
          ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kFailed});
          EXPECT_EQ(InstalledModes(), readOnly);
          if (once) {
            EXPECT_EQ(program, "old program");
            EXPECT_EQ(archive, "old archive");
          }
        }
        EXPECT_TRUE(program == "old program" || program == "new program") << program;
        EXPECT_TRUE(archive == "old archive" || archive == kNewArchive) << archive;
        EXPECT_EQ(InstalledNames(), (std::set<std::string>{"Velmora.exe", "cfg.pak"}));
      }
    }
  }
}

// A run killed at any of its steps (before each write, fsync, link, mode change, rename and folder
// fsync, and any lock it takes) leaves both installed files in place, each whole, old or new; only killed
// between the two files' renames does it leave the new program with the old archive. The next
// run completes the patch and leaves nothing beside the files. So it is where the file system has
// no links (refused as on FAT) as well as where it has them.
TEST_F(MenderinTest, AKillAtAnyStepLeavesBothFilesWholeAndTheNextRunCompletesThePatch) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  using platform::IoStep;
  constexpr int kKinds = static_cast<int>(IoStep::kCount);
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "with links" : "without links");
    auto fileSystem = [links] {
      platform::testing::ResetIoSteps();
      if (!links) platform::testing::FailIoStepsFrom(IoStep::kLink, 1, EPERM);
    };
    InstallOld(true);
    fileSystem();
    ASSERT_EQ(CMenderin().Run(), CMenderin::kDoneStatus);
    int steps[kKinds];
    for (int kind = 0; kind < kKinds; ++kind) steps[kind] = platform::testing::CountIoSteps(static_cast<IoStep>(kind));
    int killPoints = 0, mixed = 0;
    for (int kind = 0; kind < kKinds; ++kind) {
      for (int nth = 1; nth <= steps[kind]; ++nth) {
        SCOPED_TRACE("killed at step " + std::to_string(nth) + " of kind " + std::to_string(kind));
        ++killPoints;
        InstallOld(true);
        fileSystem();
        platform::testing::StopAtIoStep(static_cast<IoStep>(kind), nth);
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          int quiet = open("/dev/null", O_WRONLY);
          dup2(quiet, STDERR_FILENO);
          CMenderin().Run();
          _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == platform::testing::kStoppedAtIoStep) << status;
        std::string program = ReadFileBytes("install/Velmora.exe");
        std::string archive = ReadFileBytes("install/cfg.pak");
        EXPECT_TRUE(std::filesystem::is_regular_file("install/Velmora.exe"));
        EXPECT_TRUE(std::filesystem::is_regular_file("install/cfg.pak"));
        EXPECT_TRUE(program == "old program" || program == "new program") << program;
        EXPECT_TRUE(archive == "old archive" || archive == kNewArchive) << archive;
        if (program == "new program" && archive == "old archive") {
          // Only between the two renames, which nothing else separates.
          ++mixed;
          EXPECT_EQ(static_cast<IoStep>(kind), IoStep::kRename);
        }
        EXPECT_FALSE(program == "old program" && archive == kNewArchive);  // the program goes first

        fileSystem();
        platform::ClearRecordedMessageBoxes();
        EXPECT_EQ(CMenderin().Run(), CMenderin::kDoneStatus);
        EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "new program");
        EXPECT_EQ(ReadFileBytes("install/cfg.pak"), kNewArchive);
        EXPECT_EQ(InstalledNames(), (std::set<std::string>{"Velmora.exe", "cfg.pak"}));
      }
    }
    platform::testing::ResetIoSteps();
    RecordProperty(links ? "kill_points_with_links" : "kill_points_without_links", killPoints);
    RecordProperty(links ? "mixed_pairs_with_links" : "mixed_pairs_without_links", mixed);
  }
}

// An old file kept aside whose installed file is gone (a run killed on a file system that could
// not keep both names) is put back by the next run, even one that cannot install the patch; one
// whose installed file is there goes, as does a staged copy.
TEST_F(MenderinTest, AFileKeptAsideWithoutItsInstalledFileIsPutBack) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  std::filesystem::remove("install/cfg.pak");
  WriteFileBytes("install/.cfg.pak.old-AbCdEf", "old archive");
  chmod("install/.cfg.pak.old-AbCdEf", 0444);
  WriteFileBytes("install/.Velmora.exe.old-123456", "older program");
  WriteFileBytes("install/.cfg.pak.copy-XyZ789", "half a new archive");
  std::filesystem::remove("data/cfg.pak");
  EXPECT_EQ(CMenderin().Run(), CMenderin::kFailedStatus);
  EXPECT_EQ(ReadFileBytes("install/cfg.pak"), "old archive");
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "old program");
  EXPECT_EQ(InstalledModes(), (std::map<std::string, unsigned>{{"Velmora.exe", 0644}, {"cfg.pak", 0444}}));
}

// Earlier versions kept the old file aside under the name of their staged copies, ".<name>.copy-",
// where links were refused: they moved it there once its new copy was staged whole, just before
// the copy's rename. Killed there, such a run left the installed file missing with the old file
// and the new copy beside it. The next run puts back the old one, the older of the two, whatever
// order the folder lists them in, even when it cannot install its own patch; a copy alone, staged
// where no file was, is not installed. Nothing is left beside the files.
struct EarlierCase {
  const char* name;
  const char* killedAt;  // the installed file missing
  bool olderListedFirst;
  std::string program;  // contents afterwards
  std::string archive;  // "" when missing
};

void PrintTo(const EarlierCase& c, std::ostream* out) { *out << c.name; }

class MenderinEarlierVersion : public MenderinTest, public ::testing::WithParamInterface<EarlierCase> {
 public:
  // A file of the earlier run, written before the run (old) or by it.
  static void Leave(const std::string& name, const std::string& bytes, bool old) {
    WriteFileBytes("install/" + name, bytes);
    if (!old) return;
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ("install/" + name).c_str(), times, 0), 0);
  }
};

TEST_P(MenderinEarlierVersion, AFileItKeptAsideIsPutBack) {
  const EarlierCase& c = GetParam();
  RegisterInstall(HKEY_LOCAL_MACHINE);
  const std::string first = "aAaAaA", last = "zZzZzZ";
  const std::string& older = c.olderListedFirst ? first : last;
  const std::string& newer = c.olderListedFirst ? last : first;
  const std::string killed = c.killedAt;
  if (killed == "Velmora.exe") {
    std::filesystem::remove("install/Velmora.exe");
    Leave(".Velmora.exe.copy-" + older, "old program", true);
    Leave(".Velmora.exe.copy-" + newer, "new program", false);
    Leave(".cfg.pak.copy-" + newer, kNewArchive, false);
  } else if (killed == "cfg.pak") {
    WriteFileBytes("install/Velmora.exe", "new program");
    Leave(".Velmora.exe.copy-" + older, "old program", true);
    std::filesystem::remove("install/cfg.pak");
    Leave(".cfg.pak.copy-" + older, "old archive", true);
    Leave(".cfg.pak.copy-" + newer, kNewArchive, false);
  } else {
    std::filesystem::remove("install/cfg.pak");
    Leave(".cfg.pak.copy-" + older, kNewArchive.substr(0, 9), false);
  }
  std::filesystem::remove("data/cfg.pak");
  EXPECT_EQ(CMenderin().Run(), CMenderin::kFailedStatus);
  EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), c.program);
  EXPECT_EQ(ReadFileBytes("install/cfg.pak"), c.archive);
  std::set<std::string> names = {"Velmora.exe"};
  if (!c.archive.empty()) names.insert("cfg.pak");
  EXPECT_EQ(InstalledNames(), names);
}

const EarlierCase kEarlierCases[] = {
    {"KilledAtTheProgramOlderListedFirst", "Velmora.exe", true, "old program", "old archive"},
    {"KilledAtTheProgramOlderListedLast", "Velmora.exe", false, "old program", "old archive"},
    {"KilledAtTheArchiveOlderListedFirst", "cfg.pak", true, "new program", "old archive"},
    {"KilledAtTheArchiveOlderListedLast", "cfg.pak", false, "new program", "old archive"},
    {"CopyAloneWhereNoArchiveWas", "", true, "old program", ""},
};

INSTANTIATE_TEST_SUITE_P(Menderin, MenderinEarlierVersion, ::testing::ValuesIn(kEarlierCases),
                         [](const ::testing::TestParamInfo<EarlierCase>& info) { return info.param.name; });

// Two files an earlier version kept aside with the same modification time (FAT keeps it to two
// seconds) cannot be told apart: neither is put in place nor removed, whichever the folder lists
// first, and the run says so, installs nothing and ends with status 1.
TEST_F(MenderinTest, FilesAnEarlierVersionKeptAsideAtTheSameTimeAreBothKept) {
  RegisterInstall(HKEY_CURRENT_USER);
  WriteFileBytes("install/Velmora.exe", "new program");
  std::filesystem::remove("install/cfg.pak");
  const std::string first = "install/.cfg.pak.copy-aAaAaA", last = "install/.cfg.pak.copy-zZzZzZ";
  const std::string cut = kNewArchive.substr(0, 9);
  for (bool oldListedFirst : {true, false}) {
    SCOPED_TRACE(oldListedFirst ? "old listed first" : "old listed last");
    WriteFileBytes(first, oldListedFirst ? "old archive" : cut);
    WriteFileBytes(last, oldListedFirst ? cut : "old archive");
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    for (const std::string& name : {first, last}) ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    const std::map<std::string, std::string> before = testsupport::FolderSnapshot(m_Dir.Path());
    testsupport::ProgramRun run = testsupport::RunProgram(MENDERIN_PROGRAM, {});
    EXPECT_EQ(run.exitStatus, CMenderin::kFailedStatus);
    EXPECT_EQ(run.err, StderrLine(kStart, "") +
                           StderrLine(kFailed, m_Dir.File("install/cfg.pak") + " is missing, and " + m_Dir.File(first) +
                                                   " and " + m_Dir.File(last) +
                                                   ", kept aside for it by an earlier version, cannot be told apart: "
                                                   "both are kept; nothing was replaced"));
    EXPECT_EQ(testsupport::FolderSnapshot(m_Dir.Path()), before);
  }
}

// A file system that holds no modes is patched all the same: here every mode change is refused,
// as FAT refuses it through FUSE (ENOSYS) and in the kernel (EPERM), with links refused too, as
// on FAT, and without. The old files kept aside as copies need no mode either.
TEST_F(MenderinTest, AFileSystemWithoutModesIsPatched) {
  RegisterInstall(HKEY_LOCAL_MACHINE);
  using platform::IoStep;
  for (int error : {ENOSYS, EPERM}) {
    for (bool links : {true, false}) {
      SCOPED_TRACE(std::string(error == ENOSYS ? "ENOSYS" : "EPERM") + (links ? " with links" : " without links"));
      InstallOld(false);
      platform::ClearRecordedMessageBoxes();
      platform::testing::FailIoStepsFrom(IoStep::kChmod, 1, error);
      if (!links) platform::testing::AlsoFailIoStepsFrom(IoStep::kLink, 1, EPERM);
      EXPECT_EQ(CMenderin().Run(), CMenderin::kDoneStatus);
      EXPECT_GT(platform::testing::CountIoSteps(IoStep::kChmod), links ? 1 : 3);
      platform::testing::ResetIoSteps();
      ExpectNotices(platform::GetRecordedMessageBoxes(), {kStart, kDone});
      EXPECT_EQ(ReadFileBytes("install/Velmora.exe"), "new program");
      EXPECT_EQ(ReadFileBytes("install/cfg.pak"), kNewArchive);
      EXPECT_EQ(InstalledNames(), (std::set<std::string>{"Velmora.exe", "cfg.pak"}));
    }
  }
}

}  // namespace
