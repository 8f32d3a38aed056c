#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <set>
#include <string_view>
#include <vector>
#include <string>

#include "platform/kernel/IoSteps.h"
#include "platform/registry/Registry.h"
#include "platform/registry/tests/RegistryTestEnv.h"
#include "platform/text/Cp932.h"
#include "tests/support/TempDir.h"

namespace {

using platform::IoStep;
using platform::RegistryNode;
using platform::RegistryStore;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class RegistryStoreTest : public ::testing::Test {
 protected:
  testsupport::TempDir m_Dir;
  registrytest::RegistryEnv m_Env{m_Dir.Path()};
  void TearDown() override { platform::testing::ResetIoSteps(); }

  static LONG SetString(const char* name, const std::string& text) {
    return RegSetValueExA(HKEY_CURRENT_USER, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
  }
  std::set<std::string> StoreFolder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path() + "/config/velmora"))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST(RegistryStoreTree, AMillionLevelsDeepAreTakenApartWithoutRecursion) {
  auto root = std::make_unique<RegistryNode>();
  RegistryNode* node = root.get();
  for (int i = 0; i < 1000000; ++i) node = &node->AddChild("a");
  root.reset();  // a recursive destruction runs the stack out long before the bottom
}

TEST(RegistryStoreTree, KeysDeeperThanWindowsAllowsAreRefusedWithALine) {
  auto text = [](size_t depth) {
    std::string line = "REGEDIT4\n[HKEY_CURRENT_USER";
    for (size_t i = 0; i < depth; ++i) line += "\\k";
    return line + "]\n\"V\"=\"1\"\n";
  };
  size_t skipped = 0;
  auto deepest = RegistryStore::Parse(text(platform::kMaxRegistryKeyDepth), &skipped);
  ASSERT_TRUE(deepest);
  EXPECT_EQ(skipped, 0u);
  EXPECT_EQ(RegistryStore::Parse(deepest->Serialize()), deepest);
  auto tooDeep = RegistryStore::Parse(text(1000000), &skipped);
  ASSERT_TRUE(tooDeep);
  EXPECT_EQ(skipped, 2u);  // the key and its value
  EXPECT_EQ(tooDeep->Find("HKEY_CURRENT_USER", {"k"}), nullptr);
}

// Short lines, and a path that starts before its hive: "[\\-HKEY...]" would otherwise make a
// hive named "-HKEY..." that writes back as a deletion.
TEST(RegistryStoreTree, BracketLinesThatNameNoKeyAreSkipped) {
  for (const char* line : {"[-", "[-]", "[]", "[", "[-\\]", "[\\-HKEY_CURRENT_USER\\Old]",
                           "[\\HKEY_CURRENT_USER\\Old]", "[-\\HKEY_CURRENT_USER\\Old]"}) {
    size_t skipped = 0;
    auto parsed = RegistryStore::Parse(std::string("REGEDIT4\n") + line + "\n", &skipped);
    ASSERT_TRUE(parsed) << line;
    EXPECT_EQ(skipped, 1u) << line;
  }
}

TEST(RegistryStoreTree, NamesAreWrittenBackByteForByte) {
  // A hive spelled with bytes beyond ASCII, and a key named with the yen sign, which CP932 would
  // give back as the separator '\'.
  const std::string text = u8"REGEDIT4\n\n[HKEY_CURRENT_USER\\¥円]\n\"¥\"=\"¥\"\n\n[HKEY_ÜBER\\x]\n@=\"1\"\n";
  auto parsed = RegistryStore::Parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Serialize(), text);
  std::string yen;
  ASSERT_TRUE(platform::Utf8ToCp932(u8"¥円", &yen));
  const RegistryNode* key = parsed->Find("HKEY_CURRENT_USER", {yen});
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->children.empty());  // one key, not two
}

// The file is read as an import reads it. Each row is one key's text after "REGEDIT4" and
// "[HKEY_CURRENT_USER\A]", the values it must leave in that key ("name=type:hex bytes", in the
// order set) and how many lines it must skip.
struct ImportRow {
  const char* what;
  std::string body;
  std::vector<std::string> values;
  size_t skipped;
};

std::string HexOf(std::string_view bytes) {
  std::string out;
  char digits[4];
  for (unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

std::vector<std::string> ValuesOf(const RegistryStore& store) {
  std::vector<std::string> out;
  if (const RegistryNode* key = store.Find("HKEY_CURRENT_USER", {"A"}))
    for (const platform::RegistryValue& value : key->Values())
      out.push_back(value.name + "=" + std::to_string(value.type) + ":" + HexOf(value.data));
  return out;
}

TEST(RegistryStoreImport, LinesReadAsAnImportReadsThem) {
  const ImportRow rows[] = {
      {"plain", "\"v\"=\"x\"\n", {"v=1:7800"}, 0},
      {"crlf", "\"v\"=\"x\"\r\n\"w\"=dword:00000002\r\n", {"v=1:7800", "w=4:02000000"}, 0},
      {"continued", "\"v\"=hex:01,02,\\\n  03,04\n", {"v=3:01020304"}, 0},
      {"comment after the continuation", "\"v\"=hex:01,02,\\ ;note\n  03\n", {"v=3:010203"}, 0},
      {"continuation ends in a comma", "\"v\"=hex:01,02,\\\n  03,\n", {"v=3:010203"}, 0},
      {"backslash ends the file", "\"v\"=hex:01,02,\\", {"v=3:0102"}, 0},
      {"backslash ends the last line", "\"v\"=hex:01,02,\\\n", {"v=3:0102"}, 0},
      // After a comma the next line is the continuation whatever it holds: a value there is lost.
      {"continued after a comma into the next value", "\"v\"=hex:01,\\\n\"w\"=\"x\"\n\"y\"=\"z\"\n", {"y=1:7a00"}, 1},
      {"continued after a comma into a default value", "\"v\"=hex:01,02,\\\n@=dword:00000001\n", {}, 1},
      {"continued without a comma into the next value", "\"v\"=hex:01,02\\\n\"w\"=\"x\"\n", {"w=1:7800"}, 1},
      {"blank line inside a continuation", "\"v\"=hex:01,\\\n\n  02\n", {"v=3:0102"}, 0},
      {"comment and blank lines inside", "\"v\"=hex:01,\\\n; note\n\n\n  02,\\\n\n03\n", {"v=3:010203"}, 0},
      {"continuation past a blank into the next value", "\"v\"=hex:01,\\\n\n\"w\"=\"x\"\n", {}, 1},
      {"continuation without a comma past a blank", "\"v\"=hex:01\\\n; note\n\"w\"=\"x\"\n", {"w=1:7800"}, 1},
      {"continuation past a blank into the next key", "\"v\"=hex:01,\\\n\n[HKEY_CURRENT_USER\\B]\n", {}, 1},
      // A key line is never taken: here it deletes the key, so the value after it goes nowhere.
      {"continued after a comma into a key", "\"v\"=hex:01,\\\n[-HKEY_CURRENT_USER\\A]\n\"w\"=\"x\"\n", {}, 1},
      {"blank lines to the end of the file", "\"v\"=hex:01,02,\\\n\n\n", {"v=3:0102"}, 0},
      {"continuation starts with a comma", "\"v\"=hex:01\\\n,02\n\"w\"=\"x\"\n", {"w=1:7800"}, 1},
      {"comment after a text", "\"v\"=\"x\" ;note\n", {"v=1:7800"}, 0},
      {"comment after a typed path", "\"v\"=\"Z:\\game\\\" ;note\n", {"v=1:5a3a5c67616d655c00"}, 0},
      {"comment after a number", "\"v\"=dword:00000010;note\n", {"v=4:10000000"}, 0},
      {"comment after bytes", "\"v\"=hex:01,02 ; note\n", {"v=3:0102"}, 0},
      {"blanks before the line", "  \"v\"=\"x\"\n\t\"w\"=\"y\"\n", {"v=1:7800", "w=1:7900"}, 0},
      {"blanks and tabs around =", "\t@\t=\tdword:\t00000008\n\"v\" = \"x\"\n", {"=4:08000000", "v=1:7800"}, 0},
      {"deletion with a comment", "\"v\"=\"x\"\n\"w\"=\"y\"\n\"v\"=- ;gone\n", {"w=1:7900"}, 0},
      {"empty texts", "\"s\"=hex(1):\n\"e\"=hex(2):\n\"m\"=hex(7):\n", {"s=1:", "e=2:", "m=7:"}, 0},
      {"text without its end", "\"v\"=\"open\n\"w\"=\"x\"\n", {"w=1:7800"}, 1},
      {"trailing words", "\"v\"=\"x\" trailing\n", {}, 1},
  };
  for (const ImportRow& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* newline : {"\n", "\r"}) {  // CR alone ends a line too
      std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n" + row.body;
      if (newline[0] == '\r') {
        for (char& c : text)
          if (c == '\n') c = '\r';
      }
      size_t skipped = 0;
      auto parsed = RegistryStore::Parse(text, &skipped);
      const char* ending = newline[0] == '\r' ? "CR" : "LF";
      if (!parsed) {
        ADD_FAILURE() << ending << ": no store file";
        continue;
      }
      EXPECT_EQ(ValuesOf(*parsed), row.values) << ending;
      EXPECT_EQ(skipped, row.skipped) << ending;
    }
  }
}

TEST_F(RegistryStoreTest, ReadingNeverMakesTheFileAndSeesEveryEdit) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Edited", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(m_Env.StorePath()));
  std::filesystem::create_directories(m_Dir.Path() + "/config/velmora");
  WriteFileBytes(m_Env.StorePath(), "REGEDIT4\n[HKEY_CURRENT_USER\\Edited]\n");
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Edited", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  WriteFileBytes(m_Env.StorePath(), "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n");  // edited again
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Edited", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, AWriteWithoutTheLockIsRefused) {
  ASSERT_EQ(SetString("Before", "1"), ERROR_SUCCESS);
  std::string before = ReadFileBytes(m_Env.StorePath());
  platform::testing::FailIoStepsFrom(IoStep::kLock, 1);
  EXPECT_NE(SetString("After", "2"), ERROR_SUCCESS);
  EXPECT_EQ(ReadFileBytes(m_Env.StorePath()), before);
}

TEST_F(RegistryStoreTest, TemporariesOfKilledWritersGoOnTheNextWrite) {
  ASSERT_EQ(SetString("Before", "1"), ERROR_SUCCESS);
  WriteFileBytes(m_Env.StorePath() + ".Ab12Cd", "half a store");
  WriteFileBytes(m_Env.StorePath() + ".zzzzzz", "another");
  ASSERT_EQ(SetString("After", "2"), ERROR_SUCCESS);
  EXPECT_EQ(StoreFolder(), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Every write, fsync, rename and folder fsync of a real store write fails in turn, and all
// after it: the write is refused and the old file stays whole. Once renamed the new file is in
// place: a folder that cannot be flushed then is said on stderr, and the write has succeeded.
TEST_F(RegistryStoreTest, EveryFailingStepOfAWriteKeepsAWholeFile) {
  ASSERT_EQ(SetString("Value", "old"), ERROR_SUCCESS);
  std::string big(100000, 'n');
  for (IoStep step : {IoStep::kWrite, IoStep::kFsync, IoStep::kRename, IoStep::kFolderFsync}) {
    ASSERT_EQ(SetString("Value", "old"), ERROR_SUCCESS);
    std::string before = ReadFileBytes(m_Env.StorePath());
    platform::testing::ResetIoSteps();
    ASSERT_EQ(SetString("Value", big), ERROR_SUCCESS);
    std::string after = ReadFileBytes(m_Env.StorePath());
    int steps = platform::testing::CountIoSteps(step);
    ASSERT_GT(steps, 0);
    for (int nth = 1; nth <= steps; ++nth) {
      ASSERT_EQ(SetString("Value", "old"), ERROR_SUCCESS);
      platform::testing::FailIoStepsFrom(step, nth);
      ::testing::internal::CaptureStderr();
      LONG result = SetString("Value", big);
      std::string said = ::testing::internal::GetCapturedStderr();
      platform::testing::ResetIoSteps();
      std::string now = ReadFileBytes(m_Env.StorePath());
      if (step == IoStep::kFolderFsync) {
        EXPECT_EQ(result, ERROR_SUCCESS) << nth;
        EXPECT_EQ(now, after) << nth;
        EXPECT_NE(said.find("registry.reg is in place, but its folder could not be flushed"), std::string::npos) << said;
      } else {
        EXPECT_NE(result, ERROR_SUCCESS) << static_cast<int>(step) << " " << nth;
        EXPECT_EQ(now, before) << static_cast<int>(step) << " " << nth;
      }
      EXPECT_EQ(StoreFolder(), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
    }
  }
}

}  // namespace
