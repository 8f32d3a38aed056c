/*
 * Checks how the CSV reader splits text into records and fields, counts and seeks records, and
 * loads files. The splitting cases run from memory through one helper that collects every record;
 * the file cases run in a temporary directory. Load messages are captured and compared whole, so
 * an extra line fails a test as much as a missing one.
 */
#include "engine/foundation/CsvReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/LoadReport.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/kernel/File.h"
#include "tests/support/TempDir.h"

namespace {

// Reads text to its end and returns each record as exactly count fields. Fields past the end of a
// record must come back empty, as the same array is used for every record and an old value would
// show up in the next row.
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
  // With spaces as separators, "a, b" gives three fields: the comma ends "a", the space ends an
  // empty one, then comes "b". Leading spaces are skipped but a leading tab is not. A carriage
  // return is dropped, quotes are plain characters, and fields past the fourth are lost. Empty
  // lines and comment lines give no record, while a line of spaces gives an empty one. The byte
  // after a Shift-JIS lead byte belongs to its character, even when it equals a comma, slash or
  // line break.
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
  // Asking for no fields still consumes the record "a", and no array is needed for that.
  EXPECT_TRUE(reader.ReadFields(0, nullptr));
  EXPECT_EQ(reader.GetReadCount(), 1);
  // Records are numbered from 0 and the empty line has no number: a is 0, b is 1, c is 2.
  EXPECT_TRUE(reader.SeekRecord(2));
  std::string field;
  EXPECT_TRUE(reader.ReadFields(1, &field));
  EXPECT_EQ(field, "c");
  EXPECT_FALSE(reader.IsEnd());  // on the added line break
  EXPECT_FALSE(reader.ReadFields(1, &field));
  EXPECT_TRUE(reader.IsEnd());
  EXPECT_FALSE(reader.ReadFields(1, &field));
  // There are only records 0 to 2, so the seek runs out; the read count then stands at the 3
  // records passed.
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
  // The name differs in case from the file written, and must still find it.
  ASSERT_TRUE(reader.LoadFile("TABLE.csv"));
  std::string fields[2];
  ASSERT_TRUE(reader.ReadFields(2, fields));
  EXPECT_EQ(fields[1], "2");
  testsupport::WriteFileBytes("empty.csv", "");
  // An empty file loads successfully; it just holds no record.
  ASSERT_TRUE(reader.LoadFile("empty.csv"));
  EXPECT_FALSE(reader.ReadFields(2, fields));
}

TEST(CsvReader, OnlyTheFirstMissingTableIsNamed) {
  testsupport::TempDir dir;
  // What was already reported outlives a single reader, so it is cleared before the test and again
  // after it.
  ForgetLoadReports();
  LogCapture log;
  CCsvReader reader;
  EXPECT_FALSE(reader.LoadFile("cfg\\event.csv"));
  EXPECT_FALSE(reader.LoadFile("cfg\\letter.csv"));
  EXPECT_EQ(log.lines, std::vector<std::string>{"CCsvReader::LoadFile() ファイルがありません[cfg\\event.csv]"});
  ForgetLoadReports();
}

// A table file larger than the reader reads (a damaged or foreign one) is read up to the last
// line break within the bound, with one line naming it: the half line at the cut is not read, as
// its cells would read as other values, and a file far larger costs no more than the bound.
TEST(CsvReader, AFileOverTheBoundIsReadToItsLastLineBreakWithin) {
  constexpr uint32_t kMax = CCsvReader::kMaxFileBytes;
  constexpr uint32_t kRow = 1024;
  // 1023 letters and a line break, so a row is exactly 1024 bytes and rows() ends on a line break
  // at the size asked for, given a multiple of 1024.
  const std::string row = std::string(kRow - 1, 'y').append(1, '\n');
  auto rows = [&](uint32_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) text += row;
    return text;
  };
  const std::string cutLine = "CCsvReader::LoadFile() ファイルが大きすぎるため先頭の";
  struct Case {
    const char* name;
    std::string text;
    uintmax_t sparseSize;  // the file made this long with a hole of zero bytes, 0 for none
    int records;
    std::string last;   // the last record's first field
    // The count stops before the line break at the cut. "a,1\nb,2\n" has its last break at offset
    // 7, so 7 bytes are kept; full rows up to kMax have theirs at kMax - 1.
    int64_t keptBytes;  // -1 when nothing is cut
  } cases[] = {
      {"exactly the bound", rows(kMax), 0, kMax / kRow, row.substr(0, kRow - 1), -1},
      {"a row past the bound", rows(kMax) + "b\n", 0, kMax / kRow, row.substr(0, kRow - 1), kMax - 1},
      {"a half line at the bound", rows(kMax - kRow) + std::string(2 * kRow, 'y') + "\n", 0, kMax / kRow - 1,
       row.substr(0, kRow - 1), kMax - kRow - 1},
      {"no line break within the bound", std::string(kMax + 1, 'z'), 0, 0, "", 0},
      {"200 MB with no line break after its rows", "a,1\nb,2\n", uintmax_t{200} << 20, 2, "b", 7},
      // Sizes an int or 32 bits do not hold are no less cut: never empty, never their low bits.
      {"2 GiB", "a,1\nb,2\n", uintmax_t{2} << 30, 2, "b", 7},
      {"3 GiB", "a,1\nb,2\n", uintmax_t{3} << 30, 2, "b", 7},
      {"4 GiB and 5 bytes", "a,1\nb,2\n", (uintmax_t{4} << 30) + 5, 2, "b", 7},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFileBytes("big.csv", c.text);
    // Lengthens the file without writing its contents, so the gigabyte cases need no buffer of
    // that size.
    if (c.sparseSize != 0) std::filesystem::resize_file("big.csv", c.sparseSize);
    LogCapture log;
    CCsvReader reader;
    ASSERT_TRUE(reader.LoadFile("big.csv"));
    int records = 0;
    std::string last, fields[2];
    // last stays empty when no record is read, as the case without a line break expects.
    for (; reader.ReadFields(2, fields); ++records) last = fields[0];
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(last, c.last);
    if (c.keptBytes < 0) {
      // The message is evaluated only on failure, when lines has an entry, so front() is never
      // called on an empty list.
      EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    } else {
      EXPECT_EQ(log.lines, std::vector<std::string>{cutLine + std::to_string(c.keptBytes) + "バイトだけを読みます[big.csv]"});
    }
  }
}

}  // namespace
