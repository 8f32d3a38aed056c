/*
 * Checks the text report that starting the graphics writes to info.txt, and the answers of the
 * device capability object made by the same start. The fixture first replaces what the machine
 * would say about Windows, processor features, memory, display and Direct3D with fixed figures; a
 * test may change some of them, then calls Start and reads the report back as lines or asks the
 * capability object. Settings therefore have to be in place before Start, or before StartAgain for
 * a second round. The processor clock is the one figure that is really measured, so its line is
 * checked by its form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/CpuInfo.h"
#include "engine/foundation/PathUtil.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "platform/kernel/Cpu.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/window/DisplayDevice.h"

namespace {

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

// Cuts the text at each CR LF and drops the separators: "a\r\nb\r\n" gives "a" and "b", with no
// empty line at the end. A CR or LF left inside a piece sets the flag, so "a\nb\r\n" gives one
// line and true.
std::vector<std::string> SplitCrLf(const std::string& text, bool* bareLineFeed) {
  std::vector<std::string> lines;
  size_t start = 0;
  *bareLineFeed = false;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last piece without CR LF is still taken as a line and does not set the flag; Report checks
    // the ending of the file itself.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) *bareLineFeed = true;
    lines.push_back(line);
    // After an unterminated last piece this lands past the end of the text, which ends the loop as
    // well.
    start = end + 2;
  }
  return lines;
}

class SystemReportTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    platform::WindowsVersion xp;  // XP, service pack 3
    platform::testing::SetWindowsVersion(xp);
    platform::testing::ForceCpuFeatures(CPU_FEATURE_MMX | CPU_FEATURE_SSE);
    MEMORYSTATUS memory{};
    // The figures are in bytes, and a shift by 20 turns megabytes into bytes; the report is
    // expected to show 512MB for this one.
    memory.dwTotalPhys = 512u << 20;
    memory.dwAvailPhys = 300u << 20;
    memory.dwTotalVirtual = 2047u << 20;
    memory.dwAvailVirtual = 2000u << 20;
    platform::testing::SetMemoryStatus(&memory);
    platform::testing::SetDisplayDevice("\\\\.\\DISPLAY1", "Test Adapter");
    platform::testing::SetVideoMemoryFigure(64u << 20, 32u << 20);
    platform::testing::SetDesktopSize(1024, 768, 60);
    // The second mode has a format the report has no name for, which covers the "Unknown" text.
    seam::SetDisplayModes({D3DDISPLAYMODE{800, 600, 60, D3DFMT_R5G6B5}, D3DDISPLAYMODE{1280, 1024, 75, D3DFMT_A8}});
    D3DCAPS8 caps = seam::DefaultCaps();
    // One limit lies above 1024 and one below, so the tests can tell the raw figure in the report
    // from the capped one in the capability answers.
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 512;
    seam::SetCaps(caps);
  }
  // The overrides are not tied to the fixture's lifetime, so they are lifted here for the tests
  // that follow: -1 stops forcing processor features and null drops the memory figures.
  void TearDown() override {
    GraphicsTest::TearDown();
    platform::testing::ResetWindowsVersion();
    platform::testing::ForceCpuFeatures(-1);
    platform::testing::SetMemoryStatus(nullptr);
    platform::testing::ResetDisplayDevice();
    platform::testing::SetVideoMemoryFigure(256u << 20, 256u << 20);
  }
  std::vector<std::string> Report() {
    std::string text = testsupport::ReadFileBytes(dir_.File("info.txt"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    bool bare = false;
    std::vector<std::string> lines = SplitCrLf(text, &bare);
    EXPECT_FALSE(bare) << "every line ends with CR LF";
    return lines;
  }
  // Gives the index of the first line that starts with the prefix, or npos. It serves tests in
  // which left-out lines shift the positions.
  static size_t Find(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].compare(0, prefix.size(), prefix) == 0) return i;
    return std::string::npos;
  }
};

// Lines are checked by position, so a line added to or dropped from the report shows up here.
// Labels are right-aligned to 40 columns, a Japanese character counting as two: 36 spaces and the
// four columns of "OS名", or 25 spaces and the 15 of "MaxTextureWidth".
TEST_F(SystemReportTest, TheReportDescribesMachineDisplayAndDevice) {
  ASSERT_NE(Start(), nullptr);
  std::vector<std::string> lines = Report();
  ASSERT_GT(lines.size(), 80u);
  EXPECT_EQ(lines[0], "■■■■■システム情報■■■■■");
  EXPECT_EQ(lines[1], GetModulePath());
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "----------System----------");
  EXPECT_EQ(lines[4], std::string(36, ' ') + "OS名 : WindowsXP ServicePack 3") << "OS名 is four bytes";
  EXPECT_EQ(lines[5], std::string(35, ' ') + "CPU名 : " + GetCpuBrandString());
  // The clock is measured, so just the fixed text between its two figures is looked for.
  EXPECT_NE(lines[7].find(" MHz ( "), std::string::npos);
  EXPECT_EQ(lines[8], std::string(31, ' ') + "CPUタイプ : MMX  SSE  ");
  EXPECT_EQ(lines[9], std::string(26, ' ') + "最大物理メモリ :    512MB");
  EXPECT_EQ(lines[10], std::string(26, ' ') + "空き物理メモリ :    300MB");
  EXPECT_EQ(lines[12], std::string(26, ' ') + "空き仮想メモリ :   2000MB");
  EXPECT_EQ(lines[14], "----------Display----------");
  EXPECT_EQ(lines[15], std::string(28, ' ') + "デバイス種類 : \\\\.\\DISPLAY1");
  EXPECT_EQ(lines[16], std::string(28, ' ') + "デバイス名前 : Test Adapter");
  EXPECT_EQ(lines[17], std::string(30, ' ') + "最大VRAM量 :     64 MB");
  EXPECT_EQ(lines[18], std::string(30, ' ') + "空きVRAM量 :     32 MB");
  EXPECT_EQ(lines[20], std::string(24, ' ') + "○現在の画面構成");
  EXPECT_EQ(lines[21], std::string(35, ' ') + "Width : 1024");
  EXPECT_EQ(lines[24], std::string(34, ' ') + "Format : X8R8G8B8");
  EXPECT_EQ(lines[26], "----------Display Device Caps----------");
  EXPECT_EQ(lines[27], std::string(30, ' ') + "DeviceType : HAL");
  EXPECT_EQ(lines[28], std::string(26, ' ') + "AdapterOrdinal : 0x00000000");
  // The report shows the device's own limit, 0x800 or 2048, not the 1024 that GetMaxTextureWidth
  // answers.
  EXPECT_EQ(lines[28 + 21], std::string(25, ' ') + "MaxTextureWidth : 0x00000800");
  // 10000000000 is exactly representable as a float, so the printed digits show no rounding.
  EXPECT_EQ(lines[28 + 27], std::string(30, ' ') + "MaxVertexW : 10000000000.000000");
  EXPECT_EQ(lines[28 + 51], std::string(21, ' ') + "MaxPixelShaderValue : 1.000000");
  EXPECT_EQ(lines[80], "");
  EXPECT_EQ(lines[81], "----------Display Format----------");
  // The two display modes set by the fixture are the last lines, 82 and 83, which makes 84; the
  // assertion also guards the two look-ups that follow.
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[82], "  800×  600 :  60Hz : R5G6B5");
  EXPECT_EQ(lines[83], " 1280× 1024 :  75Hz : Unknown");
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(SystemReportTest, AClockMeasuredInTheBackgroundLeavesTheReportAsItWas) {
  ASSERT_NE(Start(), nullptr);
  std::vector<std::string> direct = Report();
  StartSystemInfoClock();
  ASSERT_NE(StartAgain(), nullptr);
  FinishCpuClockMeasurement();
  std::vector<std::string> background = Report();
  ASSERT_EQ(background.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) {
    if (i == 7) continue;
    EXPECT_EQ(background[i], direct[i]) << "line " << i;
  }
  // The clock line: the same text around a figure measured the same way.
  const std::string label = std::string(23, ' ') + "CPU周波数(実測値) : ";
  ASSERT_EQ(background[7].compare(0, label.size(), label), 0) << background[7];
  ASSERT_EQ(direct[7].compare(0, label.size(), label), 0) << direct[7];
  // The number is read from just behind the label; atoi skips leading blanks and stops at the
  // space before "MHz".
  const int measured = std::atoi(background[7].c_str() + label.size());
  const int reference = std::atoi(direct[7].c_str() + label.size());
  // Two measurements of the clock agree only on a quiet machine, so only their being made is
  // compared.
  ASSERT_GT(reference, 0);
  ASSERT_GT(measured, 0) << background[7];
  char expected[128];
  // The line is rebuilt from the whole megahertz read back: 2400 gives "2400 MHz ( 2.400000 GHz
  // )".
  std::snprintf(expected, sizeof expected, "%s%d MHz ( %f GHz )", label.c_str(), measured,
                static_cast<double>(static_cast<float>(measured * 0.001)));
  EXPECT_EQ(background[7], expected);
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(SystemReportTest, A24BitDesktopAndAMissingDisplayDevice) {
  platform::testing::SetDesktopBitsPerPixel(24);
  platform::testing::SetDisplayDevice("", "", true);
  seam::SetDeviceTypeRefused(D3DDEVTYPE_HAL, true);  // the report does not depend on the device
  seam::SetDeviceTypeRefused(D3DDEVTYPE_SW, true);
  seam::SetDeviceTypeRefused(D3DDEVTYPE_REF, true);
  ASSERT_NE(Start(), nullptr);
  std::vector<std::string> lines = Report();
  // Without a display device its lines are left out, so the format line below is searched for
  // instead of being taken by number.
  EXPECT_EQ(Find(lines, std::string(28, ' ') + "デバイス種類"), std::string::npos);
  size_t format = Find(lines, std::string(34, ' ') + "Format : ");
  ASSERT_NE(format, std::string::npos);
  EXPECT_EQ(lines[format], std::string(34, ' ') + "Format : R8G8B8");
}

TEST_F(SystemReportTest, CapabilityAnswers) {
  ASSERT_NE(Start(), nullptr);
  CD3DDeviceCaps* caps = CAppManager::GetD3DDeviceCaps(nullptr);
  ASSERT_NE(caps, nullptr);
  // The fixture's width of 2048 is capped to 1024, while the height of 512 is below the cap and
  // stays.
  EXPECT_EQ(caps->GetMaxTextureWidth(), 1024);
  EXPECT_EQ(caps->GetMaxTextureHeight(), 512);
  EXPECT_EQ(caps->GetTotalVideoMemory(), 64u << 20);
  EXPECT_TRUE(caps->HasAlphaTexture());
  EXPECT_FALSE(caps->IsPow2Only());
  EXPECT_FALSE(caps->HasHardwareTnL());
  EXPECT_TRUE(caps->IsTextureFormat(D3DFMT_A8R8G8B8, false, false));
  EXPECT_TRUE(log_.lines.empty());
  seam::SetFormatSupported(D3DFMT_R5G6B5, false);
  ASSERT_NE(StartAgain(), nullptr);
  // Fetched again after the second start instead of keeping the pointer from the first.
  caps = CAppManager::GetD3DDeviceCaps(nullptr);
  ASSERT_NE(caps, nullptr);
  EXPECT_FALSE(caps->IsTextureFormat(D3DFMT_R5G6B5, false, false));
  // The refused format adds exactly one log line; the supported one asked about earlier added
  // none.
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0],
            "CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]");
}

TEST_F(SystemReportTest, HugeTextureLimitsAreCappedTo1024) {
  D3DCAPS8 caps = seam::DefaultCaps();
  // As a signed 32-bit number this width is negative and would slip under a cap of 1024, so the
  // expected 1024 needs an unsigned comparison.
  caps.MaxTextureWidth = 0x80000000u;
  caps.MaxTextureHeight = 1024;
  seam::SetCaps(caps);
  ASSERT_NE(Start(), nullptr);
  CD3DDeviceCaps* read = CAppManager::GetD3DDeviceCaps(nullptr);
  EXPECT_EQ(read->GetMaxTextureSize(), std::make_pair(1024, 1024));
}

struct ShaderVersion {
  DWORD version;
  int major, minor;
  bool meets;
};

class PixelShaderVersion : public SystemReportTest, public ::testing::WithParamInterface<ShaderVersion> {};

// Major and minor count as one number, not separately: a 2.0 device meets 1.4 although its minor 0
// is below 4, and a 1.4 device does not meet 2.0. A version of 0, no pixel shaders, does not even
// meet 1.1.
TEST_P(PixelShaderVersion, TheWholeVersionIsCompared) {
  D3DCAPS8 caps = seam::DefaultCaps();
  caps.PixelShaderVersion = GetParam().version;
  seam::SetCaps(caps);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(CAppManager::GetD3DDeviceCaps(nullptr)->IsPixelShaderVersion(GetParam().major, GetParam().minor),
            GetParam().meets);
}

INSTANTIATE_TEST_SUITE_P(Versions, PixelShaderVersion,
                         ::testing::Values(ShaderVersion{D3DPS_VERSION(1, 4), 1, 1, true},
                                           ShaderVersion{D3DPS_VERSION(2, 0), 1, 4, true},
                                           ShaderVersion{D3DPS_VERSION(2, 0), 1, 1, true},
                                           ShaderVersion{D3DPS_VERSION(1, 1), 1, 1, true},
                                           ShaderVersion{D3DPS_VERSION(1, 1), 1, 4, false},
                                           ShaderVersion{D3DPS_VERSION(1, 4), 2, 0, false},
                                           ShaderVersion{0, 1, 1, false}));

}  // namespace
