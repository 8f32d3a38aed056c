#include "platform/kernel/HostPath.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/UserFolders.h"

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

namespace {

// Restores one environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : m_Name(name) {
    const char* value = std::getenv(name);
    if (value != nullptr) m_Value = value;
    m_Set = value != nullptr;
  }
  ~SavedVariable() {
    if (m_Set)
      setenv(m_Name, m_Value.c_str(), 1);
    else
      unsetenv(m_Name);
  }

 private:
  const char* m_Name;
  std::string m_Value;
  bool m_Set = false;
};

TEST(HostPath, WithoutHomeTheOverlayIsInTheHomeOfThePasswordDatabase) {
  SavedVariable home("HOME"), data("XDG_DATA_HOME");
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  struct passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // Never a folder such as /tmp that another user can make first.
  EXPECT_EQ(platform::OverlayFolder(), std::string(entry->pw_dir) + "/.local/share/velmora");
  EXPECT_EQ(platform::HomeFolder(), entry->pw_dir);
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(platform::OverlayFolder(), std::string(entry->pw_dir) + "/.local/share/velmora");
}

}  // namespace
