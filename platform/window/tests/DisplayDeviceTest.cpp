#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/D3D8Testing.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/window/DisplayDevice.h"
#include "platform/window/TestSeam.h"
#include "platform/window/Window.h"

namespace {

TEST(DisplayDevice, OneAdapterDescribedByTheDisplay) {
  DISPLAY_DEVICEA device{};
  device.cb = sizeof device;
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
  EXPECT_STREQ(device.DeviceName, "\\\\.\\DISPLAY1");
  EXPECT_GT(std::strlen(device.DeviceString), 0u);
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 1, &device, 0)) << "there is one adapter";
  device.cb = 4;
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &device, 0)) << "a record too small is refused";
  platform::testing::SetDisplayDevice("X", "", true);
  device.cb = sizeof device;
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
  platform::testing::ResetDisplayDevice();
}

TEST(DisplayDevice, TheAdapterOffersTheModesOfTheWindowLayer) {
  platform::testing::SetDesktopBitsPerPixel(16);
  D3DDISPLAYMODE desktop = platform::d3d8::testing::GetDisplayMode();
  EXPECT_EQ(desktop.Format, D3DFMT_R5G6B5) << "a 16-bit desktop";
  EXPECT_EQ(static_cast<int>(desktop.Width), GetSystemMetrics(SM_CXSCREEN));
  std::vector<D3DDISPLAYMODE> modes = platform::d3d8::testing::GetDisplayModes();
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  size_t count = 0;
  while (EnumDisplaySettingsA(nullptr, static_cast<DWORD>(count), &mode)) {
    ASSERT_LT(count, modes.size());
    EXPECT_EQ(modes[count].Width, mode.dmPelsWidth);
    EXPECT_EQ(modes[count].Format, mode.dmBitsPerPel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8);
    ++count;
  }
  EXPECT_EQ(count, modes.size());
  platform::testing::SetDesktopBitsPerPixel(32);
  EXPECT_EQ(platform::d3d8::testing::GetDisplayMode().Format, D3DFMT_X8R8G8B8);
  platform::d3d8::testing::ResetAll();
}

TEST(MemoryStatus, TheMachineAnswersUnlessFixed) {
  MEMORYSTATUS real{};
  GlobalMemoryStatus(&real);
  EXPECT_GT(real.dwTotalPhys, 0u);
  EXPECT_LE(real.dwAvailPhys, real.dwTotalPhys);
  MEMORYSTATUS fixed{};
  fixed.dwTotalPhys = 123;
  platform::testing::SetMemoryStatus(&fixed);
  MEMORYSTATUS read{};
  GlobalMemoryStatus(&read);
  EXPECT_EQ(read.dwTotalPhys, 123u);
  EXPECT_EQ(read.dwLength, sizeof(MEMORYSTATUS));
  platform::testing::SetMemoryStatus(nullptr);
}

}  // namespace
