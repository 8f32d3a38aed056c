/*
 * Checks what the program is told about its display adapter and its memory, first as the machine
 * answers and then with an answer set by the test. The set answers outlive the call that sets
 * them, so each test takes its own away at its end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/SystemInfo.h"
#include "platform/window/DisplayDevice.h"
#include "platform/window/testing/TestSeam.h"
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
  // The full size is put back first, so this refusal comes from the set device and not from the
  // short record.
  device.cb = sizeof device;
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 0, &device, 0));
  platform::testing::ResetDisplayDevice();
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
  // The fixed record left its length at 0, so the length checked next must be filled in by the
  // call.
  EXPECT_EQ(read.dwTotalPhys, 123u);
  EXPECT_EQ(read.dwLength, sizeof(MEMORYSTATUS));
  platform::testing::SetMemoryStatus(nullptr);
}

}  // namespace
