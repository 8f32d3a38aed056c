/*
 * Exercises CRegistryKey against a registry kept in a file of a temporary folder. The fixture
 * points the environment at that file before a key is touched, and gtest builds a new fixture for
 * each test, so no values carry over between tests. A key starts with only its root; Create or
 * Open must succeed before values can be read or written, while DeleteKey works from the root.
 */
#include "engine/foundation/RegistryKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

namespace {

// m_Dir is built before SetUp and destroyed after TearDown, so the folder exists for as long as
// the variable names it.
class RegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELMORA_REGISTRY", (m_Dir.Path() + "/registry.reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_Dir.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", m_Dir.Path().c_str(), 1);
  }
  void TearDown() override { unsetenv("VELMORA_REGISTRY"); }
  testsupport::TempDir m_Dir{false};
};

TEST_F(RegistryKeyTest, ValueOperationsNeedAnOpenKey) {
  CRegistryKey key(HKEY_CURRENT_USER);
  std::string text = "x";
  // Non-zero starting values show that failed reads clear their outputs rather than leave them as
  // they were.
  DWORD value = 9, size = 9;
  char buffer[4];
  EXPECT_EQ(key.QueryValue("a", &size), 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(key.GetString("a", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(key.GetDword("a", value));
  EXPECT_EQ(value, 0u);
  EXPECT_FALSE(key.GetBinary("a", buffer, 4));
  EXPECT_FALSE(key.SetString("a", "b"));
  EXPECT_FALSE(key.SetDword("a", 1));
  EXPECT_FALSE(key.SetBinary("a", buffer, 4));
  EXPECT_FALSE(key.DeleteValue("a"));
  EXPECT_FALSE(key.EnumKey(0, text));
  EXPECT_TRUE(key.Close());
}

TEST_F(RegistryKeyTest, ValuesRoundTripAndSizesDecide) {
  CRegistryKey key(HKEY_CURRENT_USER);
  ASSERT_TRUE(key.Create("Software\\VelmoraTest"));
  EXPECT_TRUE(key.SetString("Name", "値"));
  EXPECT_TRUE(key.SetDword("Count", 42));
  const unsigned char four[4] = {1, 2, 3, 4};
  EXPECT_TRUE(key.SetBinary("Four", four, 4));
  EXPECT_TRUE(key.SetBinary("Two", four, 2));
  EXPECT_TRUE(key.SetBinary("Text", "abc", 3));  // no NUL in the bytes

  CRegistryKey reader(HKEY_CURRENT_USER);
  // A second object finds the key under another case, with read rights only, while the first still
  // holds it open.
  ASSERT_TRUE(reader.Open("software\\velmoratest", KEY_QUERY_VALUE));
  std::string text;
  EXPECT_TRUE(reader.GetString("Name", text));
  EXPECT_EQ(text, "値");
  EXPECT_TRUE(reader.GetString("Text", text));
  EXPECT_EQ(text, "abc");
  DWORD value = 0;
  EXPECT_TRUE(reader.GetDword("Count", value));
  EXPECT_EQ(value, 42u);
  EXPECT_TRUE(reader.GetDword("Four", value));  // any 4-byte value
  // The bytes 1, 2, 3, 4 are read lowest first, giving 0x04030201.
  EXPECT_EQ(value, 0x04030201u);
  EXPECT_FALSE(reader.GetDword("Two", value));
  DWORD size = 0;
  EXPECT_EQ(reader.QueryValue("Four", &size), static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 4u);
  unsigned char small[3];
  // Four bytes do not fit in three and the read fails whole; a value shorter than the buffer is
  // accepted.
  EXPECT_FALSE(reader.GetBinary("Four", small, 3));
  EXPECT_TRUE(reader.GetBinary("Two", small, 3));
  EXPECT_FALSE(reader.GetString("Missing", text));
  EXPECT_TRUE(key.DeleteValue("Count"));
  // The deletion made through the other object is seen at once, so the reader holds no copy of its
  // own.
  EXPECT_FALSE(reader.GetDword("Count", value));
}

TEST_F(RegistryKeyTest, SubkeysEnumerateAndDelete) {
  CRegistryKey key(HKEY_CURRENT_USER);
  ASSERT_TRUE(key.Create("Software\\VelmoraTest\\B"));
  ASSERT_TRUE(key.Create("Software\\VelmoraTest\\A"));  // closes B first
  ASSERT_TRUE(key.Open("Software\\VelmoraTest", KEY_ALL_ACCESS));
  std::string name;
  // B was created first, yet A has index 0: the order goes by name, not by creation.
  EXPECT_TRUE(key.EnumKey(0, name));
  EXPECT_EQ(name, "A");
  EXPECT_TRUE(key.EnumKey(1, name));
  EXPECT_EQ(name, "B");
  EXPECT_FALSE(key.EnumKey(2, name));
  EXPECT_EQ(name, "");
  // The path starts at the root key even though the object is open on this very key.
  EXPECT_FALSE(key.DeleteKey("Software\\VelmoraTest"));  // still has subkeys
  EXPECT_TRUE(key.DeleteKey("Software\\VelmoraTest\\A"));
  // Deleting a subkey that is not there counts as success.
  EXPECT_TRUE(key.DeleteKey("Software\\VelmoraTest\\Missing"));
  EXPECT_FALSE(key.Open("Software\\VelmoraTest\\A", KEY_QUERY_VALUE));
}

}  // namespace
