/*
 * Checks how CLetterTable turns CSV text into rows of script path, picture and voice paths, and
 * how a row is found again. SplitVoices shapes the third cell, LoadMemory drops rows it cannot use
 * but keeps the rest, and Find compares bytes exactly. The closing test holds the play data's list
 * of read pictures to the same exact comparison.
 */
#include "game/week/month/LetterTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/ParamBlock.h"
#include "game/week/month/tests/MonthTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleMonth.h"

namespace {

using Voices = std::vector<std::string>;

// True even when rows were skipped, so a test must look at the count or the log to learn what was
// kept.
bool Load(CLetterTable& table, const std::string& csv) {
  return table.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
}

TEST(LetterTable, TheThirdCellNamesVoicePathsInOrder) {
  const struct {
    const char* cell;
    Voices voices;
  } cases[] = {
      {"a/b", {"voice\\a.ogg", "voice\\b.ogg"}},
      {"lt_001", {"voice\\lt_001.ogg"}},
      {"", {""}},
      {"a/", {"voice\\a.ogg", ""}},
      {"Sub/B.WAV", {"voice\\sub.ogg", "voice\\b.wav"}},
      {"voice\\x", {"voice\\x.ogg"}},
  };
  for (const auto& c : cases) {
    Voices voices;
    EXPECT_TRUE(CLetterTable::SplitVoices(c.cell, &voices)) << c.cell;
    EXPECT_EQ(voices, c.voices) << c.cell;
  }
  // The byte after a lead byte never separates, whatever it is.
  Voices voices;
  // The first slash belongs to the pair begun by 0x81, so this splits once, into two entries and
  // not three.
  EXPECT_TRUE(CLetterTable::SplitVoices("\x81/x/y", &voices));
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[1], "voice\\y.ogg");
}

TEST(LetterTable, FindsTheFirstRowOfAKeyWithItsBytesExactly) {
  CLetterTable table;
  ASSERT_TRUE(Load(table, "scr\\c\\a.txt,obj\\letter\\a.bmp,a1/a2\r\n"
                          "// a comment line\r\n"
                          "scr\\c\\a.txt,obj\\letter\\second.bmp,x\r\n"
                          "scr\\c\\b.txt,,\r\n"));
  // Four lines give three rows: the comment is not counted, and the repeated key is kept though
  // Find stops at the first.
  ASSERT_EQ(table.GetCount(), 3u);
  const LetterRecord* a = table.Find("scr\\c\\a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->picture, "obj\\letter\\a.bmp");
  EXPECT_EQ(a->voices, (Voices{"voice\\a1.ogg", "voice\\a2.ogg"}));
  EXPECT_EQ(table.Find("SCR\\c\\a.txt"), nullptr) << "no case folding";
  EXPECT_EQ(table.Find("scr\\c\\a.txt "), nullptr);
  const LetterRecord* b = table.Find("scr\\c\\b.txt");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->picture, "");
  EXPECT_EQ(b->voices, (Voices{""}));
}

// Seven unusable rows stand between two good ones. The logged numbers count from 1 and include
// skipped rows, so the long key is number 4. One bad voice drops its whole row, as in a/C:x.
TEST(LetterTable, BadRowsAreSkippedEachWithOneLogLine) {
  LogCapture log;
  CLetterTable table;
  const std::string longKey(CLetterTable::kMaxKeyBytes + 1, 'k');
  ASSERT_TRUE(Load(table, "good1,p1,v1\r\n"
                          "two,cells\r\n"
                          "one\r\n" +
                              longKey + ",p,v\r\n"
                              "up,p,..\\..\\save\\save01\r\n"
                              "drive,p,a/C:x\r\n"
                              "root,p,\\etc\\x\r\n"
                              "wild,p,a*b\r\n"
                              "good2,p2,v2/v3\r\n"));
  ASSERT_EQ(table.GetCount(), 2u);
  EXPECT_EQ(table.GetRecords()[0].key, "good1");
  EXPECT_EQ(table.GetRecords()[1].key, "good2");
  EXPECT_EQ(log.CountFrom("CLetterTable"), 7u);
  EXPECT_TRUE(log.Has("CLetterTable::Load() 2件目: 項目が足りないため読み飛ばします"));
  EXPECT_TRUE(log.Has("CLetterTable::Load() 4件目: キーが長すぎるため読み飛ばします"));
  EXPECT_TRUE(log.Has("CLetterTable::Load() 5件目: 音声の指定が正しくないため読み飛ばします"));
  // A key of exactly the limit is kept.
  const std::string limitKey(CLetterTable::kMaxKeyBytes, 'k');
  ASSERT_TRUE(Load(table, limitKey + ",p,v\r\n"));
  EXPECT_NE(table.Find(limitKey), nullptr);
}

TEST(LetterTable, AMissingFileGivesAnEmptyTableWithoutALogLine) {
  testsupport::TempDir dir;
  LogCapture log;
  CLetterTable table;
  // Filled first, so that the count of 0 below shows a failed Load also drops the earlier rows.
  ASSERT_TRUE(Load(table, "a,b,c\r\n"));
  EXPECT_FALSE(table.Load("cfg\\letter.csv"));
  EXPECT_EQ(table.GetCount(), 0u);
  EXPECT_EQ(log.CountFrom("CLetterTable"), 0u);
}

TEST(LetterTable, TheRunsTableIsTheSampleFileLoadedOnce) {
  testsupport::TempDir dir;
  // The files must be in place before GetInstance, which hands out a filled table without a Load
  // call here.
  monthtest::WriteMonthFiles(dir.Path());
  CLetterTable& table = CLetterTable::GetInstance();
  EXPECT_EQ(&table, &CLetterTable::GetInstance());
  const LetterRecord* two = table.Find("scr\\category_023\\sc_023_001.txt");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->picture, "obj\\letter\\l000_001.bmp");
  EXPECT_EQ(two->voices, (Voices{"voice\\lt_001a.ogg", "voice\\lt_001b.ogg"}));
  const LetterRecord* one = table.Find("scr\\category_023\\sc_023_000.txt");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->voices, (Voices{"voice\\lt_000.ogg"}));
  for (const std::string& voice : two->voices) {
    std::string host = dir.Path() + "/" + voice;
    for (char& c : host) c = c == '\\' ? '/' : c;
    EXPECT_FALSE(testsupport::ReadFileBytes(host).empty()) << voice;
  }
}

TEST(ReadLetters, AddingAPictureTwiceLeavesOneEntry) {
  CParamBlock block;
  EXPECT_FALSE(block.IsLetterRead("obj\\letter\\a.bmp"));
  block.AddReadLetter("obj\\letter\\a.bmp");
  block.AddReadLetter("obj\\letter\\b.bmp");
  block.AddReadLetter("obj\\letter\\a.bmp");
  // Adding the first picture again neither repeats it nor moves it behind the second.
  EXPECT_EQ(block.m_Strings, (std::vector<std::string>{"obj\\letter\\a.bmp", "obj\\letter\\b.bmp"}));
  EXPECT_TRUE(block.IsLetterRead("obj\\letter\\b.bmp"));
  EXPECT_FALSE(block.IsLetterRead("OBJ\\letter\\b.bmp"));
}

}  // namespace
