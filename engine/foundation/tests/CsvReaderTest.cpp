#include "engine/foundation/CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/LoadReport.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/kernel/File.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::vector<std::string>> Records(const std::string& text, int count = 4, bool spaces = true,
                                              bool collapseCommas = false) {
  CCsvReader reader;
  reader.SetSpaceSeparates(spaces);
  reader.SetCollapseCommas(collapseCommas);
  reader.LoadMemory(text.data(), static_cast<uint32_t>(text.size()));
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields(static_cast<size_t>(count));
  while (reader.ReadFields(count, fields.data())) records.push_back(fields);
  return records;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvReader, SplittingRules) {
  struct Case {
    const char* text;
    Rows expected;
    bool spaces;
    bool collapseCommas;
  } cases[] = {
      {"a, b", {{"a", "", "b", ""}}, true, false},
      {"a, b", {{"a", " b", "", ""}}, false, false},
      {"x//y", {{"x", "", "", ""}}, true, false},
      {"x/y", {{"x/y", "", "", ""}}, true, false},
      {"\tx", {{"", "x", "", ""}}, true, false},
      {"   x", {{"x", "", "", ""}}, true, false},
      {"a,,b", {{"a", "", "b", ""}}, true, false},
      {"a,,b", {{"a", "b", "", ""}}, true, true},
      {"a,b,c,d,e,f", {{"a", "b", "c", "d"}}, true, false},
      {"\"q,r\"", {{"\"q", "r\"", "", ""}}, true, false},
      {"a\r\nb", {{"a", "", "", ""}, {"b", "", "", ""}}, true, false},
      {"a\rb", {{"ab", "", "", ""}}, true, false},
      {"\n\n// only\n   \nlast", {{"", "", "", ""}, {"last", "", "", ""}}, true, false},
      {"first\n// comment at the end", {{"first", "", "", ""}}, true, false},
      {"\x83\x2C" "a,b", {{"\x83\x2C" "a", "b", "", ""}}, true, false},  // 2C as a trail byte
      {"\x83\x0D\x81\x0A" "x", {{"\x83\x0D\x81\x0A" "x", "", "", ""}}, true, false},
      {"\x82\x2F/z", {{"\x82\x2F/z", "", "", ""}}, true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Records(c.text, 4, c.spaces, c.collapseCommas), c.expected) << c.text;
}

TEST(CsvReader, CountsAndSeeks) {
  std::string text = "a\nb\n\nc\n";
  CCsvReader reader;
  EXPECT_TRUE(reader.IsEnd());
  reader.LoadMemory(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_TRUE(reader.ReadFields(0, nullptr));
  EXPECT_EQ(reader.GetReadCount(), 1);
  EXPECT_TRUE(reader.SeekRecord(2));
  std::string field;
  EXPECT_TRUE(reader.ReadFields(1, &field));
  EXPECT_EQ(field, "c");
  EXPECT_FALSE(reader.IsEnd());  // on the added line break
  EXPECT_FALSE(reader.ReadFields(1, &field));
  EXPECT_TRUE(reader.IsEnd());
  EXPECT_FALSE(reader.ReadFields(1, &field));
  EXPECT_FALSE(reader.SeekRecord(4));
  EXPECT_EQ(reader.GetReadCount(), 3);
  reader.Rewind();
  EXPECT_TRUE(reader.ReadFields(1, &field));
  EXPECT_EQ(field, "a");
  reader.Clear();
  EXPECT_TRUE(reader.IsEnd());
  EXPECT_EQ(reader.GetReadCount(), 0);
}

TEST(CsvReader, FilesComeThroughTheFileObject) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("table.csv", "1,2\n3,4\n");
  CCsvReader reader;
  EXPECT_FALSE(reader.LoadFile("missing.csv"));
  ASSERT_TRUE(reader.LoadFile("TABLE.csv"));
  std::string fields[2];
  ASSERT_TRUE(reader.ReadFields(2, fields));
  EXPECT_EQ(fields[1], "2");
  testsupport::WriteFileBytes("empty.csv", "");
  ASSERT_TRUE(reader.LoadFile("empty.csv"));
  EXPECT_FALSE(reader.ReadFields(2, fields));
}

TEST(CsvReader, OnlyTheFirstMissingTableIsNamed) {
  testsupport::TempDir dir;
  ForgetLoadReports();
  LogCapture log;
  CCsvReader reader;
  EXPECT_FALSE(reader.LoadFile("cfg\\event.csv"));
  EXPECT_FALSE(reader.LoadFile("cfg\\letter.csv"));
  EXPECT_EQ(log.lines, std::vector<std::string>{"CCsvReader::LoadFile() ファイルがありません[cfg\\event.csv]"});
  ForgetLoadReports();
}

}  // namespace
