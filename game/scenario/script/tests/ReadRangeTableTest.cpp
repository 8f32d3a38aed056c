/*
 * Pins down how read command ids are kept as inclusive ranges under a script path, and how that
 * table goes to bytes, to read.sav and back. The first tests work on the table in memory and on
 * its plain payload; the later ones go through Save() and Load() in a temporary folder, with
 * whole, missing, damaged and oversized files. In the damage tests one table does the Load(), a
 * change and the Save(), and a fresh table then reads what was written. The log lines are part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/script/ReadRangeTable.h"
#include "game/shell/data/tests/KeptAsideSteps.h"
#include "tests/support/TempDir.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Keeps the stored order, so a comparison also checks where each range stands in the list. A path
// without an entry and an entry without ranges both give an empty list; HasEntry() is what tells
// them apart.
Ranges RangesOf(CReadRangeTable& table, const std::string& path) {
  Ranges out;
  if (ReadRangeEntry* entry = table.FindEntry(path))
    for (const ReadRange& r : entry->ranges) out.emplace_back(r.first, r.last);
  return out;
}

// One SetRead() call: true adds the id, false takes it out.
struct Step {
  uint32_t id;
  bool read;
};

// Each case plays its steps on a fresh table. In "lowering first merges once", 1 and 2 make 1-2, 5
// stands alone, 4 lowers it to 4-5, and 3 then touches both, which must leave the single range
// 1-5. The wrap cases matter because 0xFFFFFFFF + 1 is 0 in 32 bits: a neighbour test by plain
// addition or subtraction would join the two ends of the id space.
TEST(ReadRangeTable, AddingAndRemovingIdsKeepsRangesAsTheListSays) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // Expected ranges in stored order, which need not be the order of ids: 3, added after 10 to
    // 12, stays behind them.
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
  // Neither letter case nor the kind of slash is evened out, so a script must be looked up with
  // the same spelling it was recorded under.
  EXPECT_FALSE(table.IsRead("SCR\\a.txt", 5));
  EXPECT_FALSE(table.IsRead("scr/a.txt", 5));
  table.SetRead("scr\\a.txt", 5, false);
  // Taking out the last id empties the entry but does not drop it.
  EXPECT_TRUE(table.HasEntry("scr\\a.txt"));
  EXPECT_FALSE(table.IsRead("scr\\a.txt", 5));
  EXPECT_FALSE(table.IsScriptRead("scr\\a.txt"));
  table.MarkScriptRead("scr\\a.txt", true);
  EXPECT_TRUE(table.IsScriptRead("scr\\a.txt"));
  // The whole-script mark shows up as an id like any other, under kWholeScriptId.
  EXPECT_TRUE(table.IsRead("scr\\a.txt", CReadRangeTable::kWholeScriptId));
}

// The payload as plain bytes, before Save() packs it into a file, so that tests can compare
// contents directly.
std::vector<uint8_t> Payload(CReadRangeTable& table) {
  CSerialStream stream(true);
  table.StorePayload(stream);
  return stream.GetBuffer();
}

TEST(ReadRangeTable, ThePayloadIsCountsPathsAndRanges) {
  CReadRangeTable table;
  EXPECT_EQ(Payload(table), std::vector<uint8_t>(4, 0)) << "an empty table is one zero count";
  table.SetRead("ab", 7, true);
  // Numbers are 32 bits, low byte first: 1 entry, a path of 2 bytes with no closing zero, 1 range,
  // then its first and last id, both 7.
  const std::vector<uint8_t> want = {1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(Payload(table), want);
}

TEST(ReadRangeTable, ReadSavRoundTripsByteForByte) {
  testsupport::TempDir dir;
  CReadRangeTable table;
  // Five ids that make three ranges: 3-4, 9 and 20-21.
  for (uint32_t id : {3u, 4u, 9u, 20u, 21u}) table.SetRead("scr\\category_000\\sc_000_000.txt", id, true);
  table.MarkScriptRead("scr\\category_000\\sc_000_000.txt", true);
  table.SetRead("scr\\日本語.txt", 12, true);
  table.SetRead("scr\\empty.txt", 1, true);
  // Leaves an entry with no ranges, which must survive the trip through the file as well.
  table.SetRead("scr\\empty.txt", 1, false);
  ASSERT_TRUE(table.Save("save\\read.sav"));
  const std::string first = testsupport::ReadFileBytes(dir.File("save/read.sav"));
  CReadRangeTable loaded;
  ASSERT_TRUE(loaded.Load("save\\read.sav"));
  EXPECT_EQ(Payload(loaded), Payload(table));
  // Saving what was just loaded must give the same file again, so neither the order of entries nor
  // that of ranges may change on the way.
  ASSERT_TRUE(loaded.Save("save\\read.sav"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("save/read.sav")), first);
  EXPECT_TRUE(loaded.HasEntry("scr\\empty.txt"));
}

TEST(ReadRangeTable, AMissingFileLeavesTheTableEmpty) {
  testsupport::TempDir dir;
  CReadRangeTable table;
  // Put in first so that the empty table afterwards shows Load() clearing old contents even when
  // it fails.
  table.SetRead("x", 1, true);
  EXPECT_FALSE(table.Load("save\\read.sav"));
  EXPECT_TRUE(table.GetEntries().empty());
}

// A count is checked against the bytes that remain before it is used. When the entry count is bad
// no entry is made; when the range count or path length inside the first entry is bad (0xF0 is
// 240, with 5 bytes left), that entry stays but has no ranges.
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

// A read.sav far larger than any table (zero-extended, costing no disc) is damaged like any
// other, and kept aside whole before the table is written in its place.
TEST(ReadRangeTable, AReadSavOverTwoGigabytesIsKeptAsideBeforeTheWrite) {
  // Both sizes go wrong in 32 bits: 3 << 30 turns negative as a signed number, and 4 << 30 is cut
  // to 0, which would look like an empty file. The shift is done in uintmax_t because an int
  // cannot hold either value.
  for (const uintmax_t size : {uintmax_t{3} << 30, uintmax_t{4} << 30}) {
    testsupport::TempDir dir;
    std::filesystem::create_directories("save");
    // resize_file() needs a file that exists, so an empty one is made and then stretched.
    testsupport::WriteFileBytes("save/read.sav", "");
    std::filesystem::resize_file("save/read.sav", size);
    CReadRangeTable table;
    LogCapture log;
    EXPECT_FALSE(table.Load("save\\read.sav"));
    EXPECT_TRUE(log.Has("CReadRangeTable::Load() 既読データが読み込めないため空にします。<save\\read.sav> "
                        "ファイルが壊れています"))
        << size;
    table.SetRead("scr\\new.txt", 5, true);
    ASSERT_TRUE(table.Save("save\\read.sav")) << size;
    EXPECT_TRUE(log.Has("CReadRangeTable::Save() 読めないファイルを別名で残しました。<save\\read.sav> -> "
                        "<save\\read.sav.damaged>"))
        << size;
    ASSERT_TRUE(std::filesystem::exists("save/read.sav.damaged")) << size;
    EXPECT_EQ(std::filesystem::file_size("save/read.sav.damaged"), size);
    CReadRangeTable again;
    ASSERT_TRUE(again.Load("save\\read.sav")) << size;
    EXPECT_TRUE(again.IsRead("scr\\new.txt", 5)) << size;
  }
}

// Damaged again after an earlier copy was kept aside, read.sav keeps each damaged version under a
// name of its own, the earlier ones untouched, and only the oldest goes past the bound.
TEST(ReadRangeTable, EachDamagedReadSavIsKeptUnderANameOfItsOwn) {
  // The helper gets one whole round of load, change and save, with a new table each time, and
  // learns from the answer whether the write succeeded.
  testsupport::ExpectEachDamagedVersionKeptInTurn("save/read.sav", "CReadRangeTable::Save()", [] {
    CReadRangeTable table;
    table.Load("save\\read.sav");
    table.SetRead("scr\\new.txt", 5, true);
    return table.Save("save\\read.sav");
  });
}

// Years of read marks live in read.sav: a file that does not read whole is never written over
// unseen. It is kept as read.sav.damaged (with a line) before the first write, and what stands
// in its place that is no file (a folder) is left alone and not written over.
TEST(ReadRangeTable, ADamagedReadSavIsKeptAsideBeforeItIsWrittenOver) {
  testsupport::TempDir dir;
  std::filesystem::create_directories("save");
  CReadRangeTable good;
  for (uint32_t id = 1; id <= 17; ++id) good.SetRead("scr\\s" + std::to_string(id) + ".txt", id, true);
  ASSERT_TRUE(good.Save("save\\read.sav"));
  const std::string whole = testsupport::ReadFileBytes("save/read.sav");
  // Half of the packed file, so the damage shows while unpacking, before any payload is read.
  const std::string cutBlock = whole.substr(0, whole.size() / 2);
  CSerialStream cut(true);
  good.StorePayload(cut);
  // The low byte of the count goes from 17 to 64. An entry takes at least 8 bytes (path length and
  // range count), so 64 need 512, while the 17 entries here fill only 450.
  cut.GetBuffer()[0] = 0x40;  // an entry count the bytes cannot hold
  // Packed again after the change, so the file itself unpacks without trouble and the damage lies
  // in the payload alone.
  ASSERT_TRUE(cut.SaveToFile("save\\cut.sav"));
  const std::string cutBytes = testsupport::ReadFileBytes("save/cut.sav");

  struct Case {
    const char* what;
    std::string bytes;
    // What Load() answers. It is true for the bad payload, since the file unpacked, yet that file
    // must be kept aside just like the other two.
    bool loads;
  } cases[] = {
      {"a packed block cut short", cutBlock, false},
      {"an empty file", "", false},
      {"a payload that does not read whole", cutBytes, true},
  };
  for (const Case& c : cases) {
    // The copy kept in the case before would otherwise satisfy the checks below.
    std::filesystem::remove("save/read.sav.damaged");
    testsupport::WriteFileBytes("save/read.sav", c.bytes);
    CReadRangeTable table;
    {
      LogCapture log;
      EXPECT_EQ(table.Load("save\\read.sav"), c.loads) << c.what;
      // One damaged file gives exactly one line from the table, whichever stage finds the damage.
      EXPECT_EQ(log.CountFrom("CReadRangeTable"), 1u) << c.what;
    }
    table.SetRead("scr\\new.txt", 5, true);
    LogCapture log;
    ASSERT_TRUE(table.Save("save\\read.sav")) << c.what;
    EXPECT_TRUE(log.Has("CReadRangeTable::Save() 読めないファイルを別名で残しました。<save\\read.sav> -> "
                        "<save\\read.sav.damaged>"))
        << c.what;
    ASSERT_TRUE(std::filesystem::exists("save/read.sav.damaged")) << c.what;
    EXPECT_EQ(testsupport::ReadFileBytes("save/read.sav.damaged"), c.bytes) << c.what;
    CReadRangeTable again;
    ASSERT_TRUE(again.Load("save\\read.sav")) << c.what;
    EXPECT_TRUE(again.IsRead("scr\\new.txt", 5)) << c.what;
    // Written once, the file is whole: the next write keeps no second copy over the first.
    testsupport::WriteFileBytes("save/read.sav.damaged", "kept");
    ASSERT_TRUE(table.Save("save\\read.sav")) << c.what;
    EXPECT_EQ(testsupport::ReadFileBytes("save/read.sav.damaged"), "kept") << c.what;
  }

  // The file has to go first, as a folder cannot be made where a file of that name stands.
  std::filesystem::remove("save/read.sav");
  std::filesystem::create_directories("save/read.sav");
  CReadRangeTable table;
  {
    LogCapture log;
    EXPECT_FALSE(table.Load("save\\read.sav"));
    EXPECT_TRUE(log.Has("CReadRangeTable::Load() 既読データが読み込めないため空にします。<save\\read.sav> "
                        "ファイルの場所にフォルダがあります"));
  }
  table.SetRead("scr\\new.txt", 5, true);
  LogCapture log;
  EXPECT_FALSE(table.Save("save\\read.sav")) << "a folder is no file to write over";
  EXPECT_TRUE(log.Has("CReadRangeTable::Save() ファイルの場所にフォルダがありますので書き込みません。<save\\read.sav>"));
  EXPECT_TRUE(std::filesystem::is_directory("save/read.sav"));
}

}  // namespace
