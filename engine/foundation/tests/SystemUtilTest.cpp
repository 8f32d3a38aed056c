/*
 * Checks the small helpers around text, rectangles, system facts, files, folders and dialogs. Many
 * of them ask the platform layer, so the tests first plant an answer there, such as a Windows
 * version, a video memory figure or a dialog result, and then compare what the helper makes of it.
 * Those planted answers are shared by the whole process, so a test that changes one puts it back
 * before it ends. Programs and files are tried for real.
 */
#include "engine/foundation/SystemUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/CpuInfo.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/window/SystemParameters.h"
#include "platform/kernel/Cpu.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/shell/Shell.h"
#include "tests/support/TempDir.h"

namespace {

TEST(SystemUtil, CharacterLengthsStepOverTrailBytesAndLeaveALoneLeadAtTheEnd) {
  // 0x5C is the trail byte of the first character; then a real '\', an 'a' and a lone lead byte.
  const std::string text = "\x83\x5C\\a\x83";
  // The bytes 83 5C form one character, followed by 5C, 61 and a lone 83, so characters start at
  // 0, 2, 3 and 4. Taking the byte at 1 for a path separator would cut the first character in
  // half.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) starts.push_back(i);
  EXPECT_EQ(starts, (std::vector<size_t>{0, 2, 3, 4}));
  // A lead byte with nothing after it counts as one byte, or the loop above would step past the
  // end of the text.
  EXPECT_EQ(SjisCharLength(text, 4), 1u);
  EXPECT_EQ(SjisCharLength(std::string_view("\xE0\x40"), 0), 2u);
  EXPECT_EQ(SjisCharLength(std::string_view("\xA0\x40"), 0), 1u);
}

TEST(SystemUtil, TextTestsAndNumbers) {
  // Lead bytes lie in 0x81 to 0x9F and 0xE0 to 0xFC; these values sit just outside those ranges,
  // and the next line tests the ends themselves.
  for (int b : {0x80, 0xA0, 0xFD, 0x41}) EXPECT_FALSE(IsSjisLeadByte(static_cast<unsigned char>(b))) << b;
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(IsSjisLeadByte(static_cast<unsigned char>(b))) << b;
  EXPECT_EQ(StringToInt(""), 0);
  // Parsing stops at the first character that is not part of the number, and text without a number
  // gives 0.
  EXPECT_EQ(StringToInt("-12x"), -12);
  EXPECT_EQ(StringToInt("abc"), 0);
  EXPECT_FLOAT_EQ(StringToFloat("1.5"), 1.5f);
  EXPECT_FLOAT_EQ(StringToFloat(""), 0.0f);
  RECT r{0, 0, 10, 10};
  EXPECT_TRUE(PointInRect(r, POINT{0, 9}));
  // The right and bottom edges do not belong to a rectangle, so x = 10 is outside a width of 0 to
  // 10, while x = 0 is inside.
  EXPECT_FALSE(PointInRect(r, POINT{10, 5}));
  EXPECT_FALSE(PointInRect(r, POINT{5, 10}));
  EXPECT_TRUE(RectsIntersect(r, RECT{9, 9, 20, 20}));
  // Rectangles that merely share an edge do not intersect; the one starting at 9,9 overlaps by a
  // single pixel and does.
  EXPECT_FALSE(RectsIntersect(r, RECT{10, 0, 20, 10}));
  int y, mo, d, h, mi, s;
  ASSERT_TRUE(GetCurrentDateTime(&y, &mo, &d, &h, &mi, &s));
  EXPECT_GE(y, 2000);
  EXPECT_TRUE(mo >= 1 && mo <= 12);
}

// The platform is looked at first, then the version numbers. For 4.0 and 4.10 on the Windows 9x
// line the service pack text raises the code by one, from 2 to 3 with " C" and from 4 to 5 with "
// A". An unlisted 9x minor version gives 1, and an unknown platform gives 0.
TEST(SystemUtil, VersionCodes) {
  struct Case {
    DWORD platform, major, minor;
    const char* csd;
    bool extended;
    int code;
  } cases[] = {
      {VER_PLATFORM_WIN32_NT, 5, 1, "Service Pack 2", true, 9},
      {VER_PLATFORM_WIN32_NT, 5, 0, "", true, 8},
      {VER_PLATFORM_WIN32_NT, 5, 2, "", false, 10},
      {VER_PLATFORM_WIN32_NT, 4, 0, "", true, 7},
      {VER_PLATFORM_WIN32_NT, 6, 0, "", true, 11},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, " C", true, 3},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "", true, 2},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " A", true, 5},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", true, 4},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", true, 6},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 3, "", true, 1},
      {VER_PLATFORM_WIN32s, 3, 1, "", true, 1},
      {7, 5, 1, "", true, 0},
  };
  for (const Case& c : cases) {
    platform::WindowsVersion version;
    version.platformId = c.platform;
    version.major = c.major;
    version.minor = c.minor;
    version.servicePackText = c.csd;
    version.servicePackMajor = 2;
    version.extendedRecord = c.extended;
    platform::testing::SetWindowsVersion(version);
    // Starts at a value no case expects, so a call that failed to write the result would show.
    int servicePack = -1;
    EXPECT_EQ(GetOsVersionCode(&servicePack), c.code) << c.platform << " " << c.major << "." << c.minor;
    // The planted service pack 2 is reported only when the version came with the extended record;
    // otherwise the answer is 0.
    EXPECT_EQ(servicePack, c.extended ? 2 : 0);
    EXPECT_EQ(IsWindowsNT(), c.platform == VER_PLATFORM_WIN32_NT);
  }
  platform::testing::ResetWindowsVersion();
  EXPECT_EQ(GetOsVersionCode(), 9);
  MEMORYSTATUS memory{};
  GlobalMemoryStatus(&memory);
  EXPECT_GT(memory.dwTotalPhys, 0u);
  EXPECT_LE(memory.dwTotalPhys, 0xFFFFFFFFu);
}

TEST(SystemUtil, VideoMemoryAndProcessor) {
  DWORD total = 0, free = 0;
  EXPECT_TRUE(GetVideoMemory(&total, &free));
  EXPECT_EQ(total, 256u * 1024 * 1024);
  platform::testing::SetVideoMemoryFigure(64u << 20, 32u << 20);
  GetVideoMemory(&total, &free);
  EXPECT_EQ(free, 32u << 20);
  // Puts back the figure checked at the top of the test, since the setting outlives it.
  platform::testing::SetVideoMemoryFigure(256u << 20, 256u << 20);
  platform::testing::ForceCpuFeatures(CPU_FEATURE_MMX);
  EXPECT_EQ(GetCpuFeatures(), CPU_FEATURE_MMX);
  // Ends the forced value, so the checks below see the real processor.
  platform::testing::ForceCpuFeatures(-1);
#if defined(__x86_64__)
  // SSE2 belongs to the x86-64 baseline, so each such processor reports it.
  EXPECT_TRUE(GetCpuFeatures() & CPU_FEATURE_SSE2);
  // The CPUID vendor text comes from three four-byte registers, which makes 12 characters.
  EXPECT_EQ(GetCpuInfo().GetVendor().size(), 12u);
#endif
}

TEST(SystemUtil, TheDesktopWallpaperIsNeverChangedAndTheRefusalIsLogged) {
  LogCapture log;
  EXPECT_FALSE(SetDesktopWallpaper("bg\\bg01.bmp"));
  EXPECT_EQ(log.lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the log line.
  EXPECT_EQ(log.lines[0].rfind("SetDesktopWallpaper() ", 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // Font smoothing, the other parameter, still answers.
  BOOL smoothing = FALSE;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
}

TEST(SystemUtil, BmpHeadersMustArriveWhole) {
  testsupport::TempDir dir;
  // The headers take 14 + 40 = 54 bytes. With 30 the file header is whole, but only 16 bytes of
  // the info header are there. The filler is no real bitmap, so length alone decides.
  testsupport::WriteFileBytes("short.bmp", std::string(30, 'B'));
  testsupport::WriteFileBytes("whole.bmp", std::string(54, 'B'));
  unsigned char file[14], info[40];
  EXPECT_FALSE(ReadBmpHeaders("short.bmp", file, info));
  EXPECT_FALSE(ReadBmpHeaders("missing.bmp", file, info));
  EXPECT_TRUE(ReadBmpHeaders("whole.bmp", file, info));
}

TEST(PathFolders, RegistryFoldersDialogsAndPrograms) {
  testsupport::TempDir dir;
  setenv("VELMORA_REGISTRY", (dir.Path() + "/registry.reg").c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  EXPECT_FALSE(GetProgramFilesPath().empty());
  EXPECT_FALSE(GetDesktopPath().empty());
  EXPECT_TRUE(IsAdministrator());
  EXPECT_FALSE(GetModulePath().empty());
  std::string folder, name;
  SplitPath(GetModulePath(), folder, name);
  EXPECT_EQ(name, "velmora_foundation_tests");
  // The module folder comes without a closing separator, unlike the temp folder checked below.
  EXPECT_EQ(GetModuleFolder() + "\\" + name, GetModulePath());
  EXPECT_EQ(GetTempFolder().back(), '\\');
  unsetenv("VELMORA_REGISTRY");

  EXPECT_EQ(OpenFileDialog(nullptr, "All\0*.*\0", "", "", "a.sav", "Open"), "");
  platform::testing::SetDialogAnswer("Z:\\x\\b.sav");
  std::string before = GetCurrentFolder();
  EXPECT_EQ(SaveFileDialog(nullptr, "", "sav", "save", "", "Save"), "Z:\\x\\b.sav");
  // Choosing a file elsewhere must not move the current folder, or relative paths would break
  // after a save dialog.
  EXPECT_EQ(GetCurrentFolder(), before);
  EXPECT_EQ(BrowseForFolder(nullptr, "Z:\\start", "Folder"), "Z:\\x\\b.sav");
  platform::testing::SetDialogAnswer("");
  EXPECT_EQ(BrowseForFolder(nullptr, "", "Folder"), "");

  EXPECT_FALSE(LaunchProgram("", false, ""));
  std::filesystem::create_directories("run");
  // The marker is read right after this call, so the launch has to wait for the program to end;
  // the relative name lands in "run" because that is the working folder.
  EXPECT_TRUE(LaunchProgram("/bin/sh -c \"echo done > marker\"", true, "run"));
  EXPECT_EQ(testsupport::ReadFileBytes("run/marker"), "done\n");
  EXPECT_FALSE(LaunchProgram("no_such_program_here", false, ""));
  EXPECT_FALSE(ActivateProgramWindow("Z:\\games\\velmora.exe"));
}

TEST(PathFolders, ShellOpensThroughTheOpener) {
  std::vector<std::string> seen;
  platform::testing::SetShellOpenRecorder([&](const std::vector<std::string>& args) { seen = args; });
  EXPECT_TRUE(ShellExecuteFile(nullptr, "https://example.com/", "open"));
  // The recorder refers to a local variable and has to be removed before that goes out of scope.
  platform::testing::SetShellOpenRecorder(nullptr);
  EXPECT_EQ(seen.back(), "https://example.com/");
}

}  // namespace
