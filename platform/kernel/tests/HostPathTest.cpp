#include "platform/kernel/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(HostPath, AbsoluteHostPathsLiveOnDriveZ) {
  EXPECT_EQ(platform::HostToWindowsPath("/home/me/game"), "Z:\\home\\me\\game");
  EXPECT_EQ(platform::WindowsToHostPath("Z:\\home\\me\\game"), "/home/me/game");
  EXPECT_EQ(platform::WindowsToHostPath("save\\cfg.sav"), "save/cfg.sav");
}

TEST(HostPath, TrailByte5CIsNotASeparator) {
  // "ソ" is 83 5C in Shift-JIS: the 5C must not split the name.
  EXPECT_EQ(platform::WindowsToHostPath("bg\\ソ.bmp"), u8"bg/ソ.bmp");
  EXPECT_EQ(platform::HostToWindowsPath(u8"/data/ソ"), "Z:\\data\\ソ");
}

}  // namespace
