#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/script/ReadRangeTable.h"
#include "tests/support/TempDir.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

Ranges RangesOf(CReadRangeTable& table, const std::string& path) {
  Ranges out;
  if (ReadRangeEntry* entry = table.FindEntry(path))
    for (const ReadRange& r : entry->ranges) out.emplace_back(r.first, r.last);
  return out;
}

struct Step {
  uint32_t id;
  bool read;
};

TEST(ReadRangeTable, AddingAndRemovingIdsKeepsRangesAsTheListSays) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Ranges want;
  } cases[] = {
      {"5, 7, 6 join", {{5, true}, {7, true}, {6, true}}, {{5, 7}}},
      {"removing 6 splits", {{5, true}, {6, true}, {7, true}, {6, false}}, {{5, 5}, {7, 7}}},
      {"removing the ends", {{5, true}, {6, true}, {7, true}, {5, false}, {7, false}}, {{6, 6}}},
      {"the list is not sorted", {{10, true}, {11, true}, {12, true}, {3, true}}, {{10, 12}, {3, 3}}},
      {"an id already there", {{4, true}, {5, true}, {4, true}}, {{4, 5}}},
      {"lowering first merges once", {{1, true}, {2, true}, {5, true}, {4, true}, {3, true}}, {{1, 5}}},
      {"touching ranges stay apart without an id between them", {{5, true}, {7, true}, {6, false}}, {{5, 5}, {7, 7}}},
      {"an id below a range and above another", {{8, true}, {6, true}, {7, true}}, {{6, 8}}},
      {"the top of the id space", {{0xFFFFFFFDu, true}, {0xFFFFFFFEu, true}}, {{0xFFFFFFFDu, 0xFFFFFFFEu}}},
      {"ids never wrap round", {{0, true}, {0xFFFFFFFFu, true}}, {{0, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu}}},
      {"ids never wrap round downwards", {{0xFFFFFFFFu, true}, {0, true}}, {{0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0}}},
  };
  for (const Case& c : cases) {
    CReadRangeTable table;
    for (const Step& s : c.steps) table.SetRead("scr\\a.txt", s.id, s.read);
    EXPECT_EQ(RangesOf(table, "scr\\a.txt"), c.want) << c.what;
  }
}

TEST(ReadRangeTable, EntriesArePerPathByteForByteAndOutliveTheirRanges) {
  CReadRangeTable table;
  table.SetRead("scr\\a.txt", 5, false);
  EXPECT_FALSE(table.HasEntry("scr\\a.txt")) << "removing creates nothing";
  table.SetRead("scr\\a.txt", 5, true);
  EXPECT_TRUE(table.IsRead("scr\\a.txt", 5));
  EXPECT_FALSE(table.IsRead("SCR\\a.txt", 5));
  EXPECT_FALSE(table.IsRead("scr/a.txt", 5));
  table.SetRead("scr\\a.txt", 5, false);
  EXPECT_TRUE(table.HasEntry("scr\\a.txt"));
  EXPECT_FALSE(table.IsRead("scr\\a.txt", 5));
  EXPECT_FALSE(table.IsScriptRead("scr\\a.txt"));
  table.MarkScriptRead("scr\\a.txt", true);
  EXPECT_TRUE(table.IsScriptRead("scr\\a.txt"));
  EXPECT_TRUE(table.IsRead("scr\\a.txt", CReadRangeTable::kWholeScriptId));
}

std::vector<uint8_t> Payload(CReadRangeTable& table) {
  CSerialStream stream(true);
  table.StorePayload(stream);
  return stream.GetBuffer();
}

TEST(ReadRangeTable, ThePayloadIsCountsPathsAndRanges) {
  CReadRangeTable table;
  EXPECT_EQ(Payload(table), std::vector<uint8_t>(4, 0)) << "an empty table is one zero count";
  table.SetRead("ab", 7, true);
  const std::vector<uint8_t> want = {1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(Payload(table), want);
}

TEST(ReadRangeTable, ReadSavRoundTripsByteForByte) {
  testsupport::TempDir dir;
  CReadRangeTable table;
  for (uint32_t id : {3u, 4u, 9u, 20u, 21u}) table.SetRead("scr\\category_000\\sc_000_000.txt", id, true);
  table.MarkScriptRead("scr\\category_000\\sc_000_000.txt", true);
  table.SetRead("scr\\日本語.txt", 12, true);
  table.SetRead("scr\\empty.txt", 1, true);
  table.SetRead("scr\\empty.txt", 1, false);
  ASSERT_TRUE(table.Save("save\\read.sav"));
  const std::string first = testsupport::ReadFileBytes(dir.File("save/read.sav"));
  CReadRangeTable loaded;
  ASSERT_TRUE(loaded.Load("save\\read.sav"));
  EXPECT_EQ(Payload(loaded), Payload(table));
  ASSERT_TRUE(loaded.Save("save\\read.sav"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("save/read.sav")), first);
  EXPECT_TRUE(loaded.HasEntry("scr\\empty.txt"));
}

TEST(ReadRangeTable, AMissingFileLeavesTheTableEmpty) {
  testsupport::TempDir dir;
  CReadRangeTable table;
  table.SetRead("x", 1, true);
  EXPECT_FALSE(table.Load("save\\read.sav"));
  EXPECT_TRUE(table.GetEntries().empty());
}

TEST(ReadRangeTable, DamagedCountsReadAsZeroWithALineNeverAsAHugeList) {
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    size_t entries;
  } cases[] = {
      {"an entry count beyond the data", {0xFF, 0xFF, 0xFF, 0x0F}, 0},
      {"a negative entry count", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"a range count beyond the data", {1, 0, 0, 0, 1, 0, 0, 0, 'a', 0xFF, 0xFF, 0xFF, 0x7F}, 1},
      {"a path longer than the data", {1, 0, 0, 0, 0xF0, 0, 0, 0, 'a', 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    LogCapture log;
    CSerialStream stream(false);
    stream.GetBuffer() = c.payload;
    CReadRangeTable table;
    table.LoadPayload(stream);
    EXPECT_EQ(table.GetEntries().size(), c.entries) << c.what;
    for (const auto& entry : table.GetEntries()) EXPECT_TRUE(entry->ranges.empty()) << c.what;
    EXPECT_FALSE(log.lines.empty()) << c.what;
  }
}

}  // namespace
