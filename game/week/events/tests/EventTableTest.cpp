#include "game/week/events/EventTable.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/ParamBlock.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/tests/EventTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

const char kConditionLog[] = "CEventTable::_SetEventCondition() 例外処理";
const char kSetFlagLog[] = "CEventTable::_SetEventSetFlag() 例外処理";

// The keys the tests' cells name as [10-3], [10-4], [16-1], [16-2] and [1-1].
constexpr ParamKey kConditionCellKey10_3{10, 3}, kConditionCellKey10_4{10, 4};
constexpr ParamKey kSetFlagCellKey16_1{16, 1}, kSetFlagCellKey16_2{16, 2}, kSetFlagCellKey1_1{1, 1};

bool Same(const EventCondition& a, const EventCondition& b) {
  return a.leftIsConstant == b.leftIsConstant && a.rightIsConstant == b.rightIsConstant && a.left1 == b.left1 &&
         a.left2 == b.left2 && a.right1 == b.right1 && a.right2 == b.right2 && a.op == b.op;
}

std::string Show(const EventCondition& c) {
  return std::to_string(c.leftIsConstant) + " " + std::to_string(c.rightIsConstant) + " " + std::to_string(c.left1) +
         " " + std::to_string(c.left2) + " " + std::to_string(c.right1) + " " + std::to_string(c.right2) + " op " +
         std::to_string(c.op);
}

TEST(EventCondition, CellsParseIntoSidesAndOperator) {
  struct Case {
    const char* cell;
    EventCondition expected;
    bool logs;
  };
  // {left constant, right constant, left1, left2, right1, right2, op}
  const Case cases[] = {
      {"[10-3]>=2", {0, 1, 10, 3, 2, 0, 5}, false},
      {"5<=[1-2]", {1, 0, 5, 0, 1, 2, 3}, false},
      {"[10-3]<[10-4]", {0, 0, 10, 3, 10, 4, 2}, false},
      {"[1-2]>-5", {0, 1, 1, 2, 0, 5, 4}, false},  // '-' switches numbers: compares with 0
      {"[1-2]=3", {0, 1, 1, 2, 3, 0, 0}, false},
      {"[1-2]==3", {0, 1, 1, 2, 3, 0, 0}, false},
      {"[1_2]!=3", {0, 1, 1, 2, 3, 0, 1}, false},
      {"[ 1 - 2 ] > 3", {0, 1, 1, 2, 3, 0, 4}, false},
      {"FALSE", {1, 1, 0, 0, 0, 0, 1}, false},
      {"False", {1, 1, 0, 0, 0, 0, 1}, false},
      {" false", {1, 1, 0, 0, 0, 0, -1}, true},  // not the keyword, and no operator
      {"false ", {1, 1, 0, 0, 0, 0, -1}, true},
      {"fals", {1, 1, 0, 0, 0, 0, -1}, true},
      {"[1-2]=>3", {0, 1, 1, 2, 3, 0, -1}, true},
      {"[1-2]", {0, 1, 1, 2, 0, 0, -1}, true},
      // Double-byte characters are skipped whole: the second byte of ゼ is '['.
      {"[2-6]ゼ>=1", {0, 1, 2, 6, 1, 0, 5}, false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const EventCondition got = CEventTable::_SetEventCondition(c.cell);
    EXPECT_TRUE(Same(got, c.expected)) << c.cell << " gave " << Show(got);
    EXPECT_EQ(log.Has(kConditionLog), c.logs) << c.cell;
  }
}

TEST(EventCondition, EvaluationComparesSignedValuesAndUnknownOperatorsHold) {
  CParamBlock params;
  params.Set(kConditionCellKey10_3, 2);
  params.Set(kConditionCellKey10_4, -7);
  struct Case {
    const char* cell;
    bool holds;
  };
  const Case cases[] = {
      {"[10-3]>=2", true}, {"[10-3]>2", false},   {"[10-4]<[10-3]", true}, {"[10-4]<0", true},
      {"3<=[10-3]", false}, {"[10-3]!=2", false}, {"[1-2]>-5", false},     {"false", false},
      {"FALSE", false},     {" false", true},     {"[10-3]", true},        {"[99-0]==0", true},
  };
  LogCapture log;  // the unknown operators log; their line is checked above
  for (const Case& c : cases) {
    EventRecord record;
    record.conditions.push_back(CEventTable::_SetEventCondition(c.cell));
    EXPECT_EQ(CEventTable::AreConditionsMet(params, record), c.holds) << c.cell;
  }
  EventRecord none;
  EXPECT_TRUE(CEventTable::AreConditionsMet(params, none));
  EventRecord both;
  both.conditions = {CEventTable::_SetEventCondition("[10-3]==2"), CEventTable::_SetEventCondition("[10-4]==0")};
  EXPECT_FALSE(CEventTable::AreConditionsMet(params, both));
}

TEST(EventSetFlag, CellsParseIntoSidesAndOperator) {
  struct Case {
    const char* cell;
    EventSetFlag expected;
  };
  const Case cases[] = {
      {"[20-1]+=5", {0, 1, 20, 1, 5, 0, 1}},      {"[20-1]-3", {0, 1, 20, 1, 3, 0, 2}},
      {"[20-1]=[20-2]", {0, 0, 20, 1, 20, 2, 0}}, {"[20-1]*=[3_4]", {0, 0, 20, 1, 3, 4, 3}},
      {"[20-1]/2", {0, 1, 20, 1, 2, 0, 4}},       {"[20-1]%=2", {0, 1, 20, 1, 2, 0, 5}},
      {"3+=[1-1]", {1, 0, 3, 0, 1, 1, 1}},        {"[5-0]-=2", {0, 1, 5, 0, 2, 0, -1}},
      {"[20-1]>=2", {0, 1, 20, 1, 2, 0, 0}},  // '>' is not a sign here: the text is "="
  };
  for (const Case& c : cases) {
    LogCapture log;
    const EventSetFlag got = CEventTable::_SetEventSetFlag(c.cell);
    EXPECT_TRUE(Same(got, c.expected)) << c.cell << " gave " << Show(got);
  }
}

TEST(EventSetFlag, CellsApplyInThirtyTwoBits) {
  struct Case {
    const char* cell;
    int32_t before, other, after;
    bool logs;
  };
  // Variable (16, 1) starts at `before`, (16, 2) holds `other`.
  const Case cases[] = {
      {"[16-1]+=5", 10, 0, 15, false},   {"[16-1]-3", 10, 0, 7, false},    {"[16-1]=[16-2]", 10, 42, 42, false},
      {"[16-1]*=[16-2]", 6, -7, -42, false}, {"[16-1]/4", -9, 0, -2, false}, {"[16-1]%=4", -9, 0, -1, false},
      {"[16-1]=7", 10, 0, 7, false},     {"[16_1]+=1", 1, 0, 2, false},
      {"[16-1]-=2", 10, 0, 10, true},    {"[16-1]/=2", 10, 0, 10, true},   {"[16-1]+5", 10, 0, 10, true},
      {"[16-1]*5", 10, 0, 10, true},     {"[16-1]%5", 10, 0, 10, true},    {"[16-1]", 10, 0, 10, true},
      {"[16-1]<5", 10, 0, 10, true},
      // Division and remainder by 0 are skipped; INT_MIN / -1 and INT_MIN % -1 do not trap.
      {"[16-1]/[16-2]", 10, 0, 10, false}, {"[16-1]%=[16-2]", 10, 0, 10, false},
      {"[16-1]/[16-2]", INT32_MIN, -1, INT32_MIN, false}, {"[16-1]%=[16-2]", INT32_MIN, -1, 0, false},
      // 32-bit wrap-around.
      {"[16-1]+=1", INT32_MAX, 0, INT32_MIN, false}, {"[16-1]*=[16-2]", 65536, 65536, 0, false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    CParamBlock params;
    params.Set(kSetFlagCellKey16_1, c.before);
    params.Set(kSetFlagCellKey16_2, c.other);
    const EventSetFlag flag = CEventTable::_SetEventSetFlag(c.cell);
    CEventTable::ApplySetFlags(params, {flag});
    EXPECT_EQ(params.Get(kSetFlagCellKey16_1), c.after) << c.cell;
    EXPECT_EQ(log.Has(kSetFlagLog), c.logs) << c.cell;
  }
}

TEST(EventSetFlag, ConstantLeftSideIsSkippedAndLimitsOfTheKeyApply) {
  CParamBlock params;
  params.Set(kSetFlagCellKey1_1, 5);
  const EventSetFlag constantLeft = CEventTable::_SetEventSetFlag("3+=[1-1]");
  EXPECT_EQ(constantLeft.leftIsConstant, 1);
  EXPECT_EQ(constantLeft.op, 1);
  CEventTable::ApplySetFlags(params, {constantLeft});
  EXPECT_EQ(params.Get(kSetFlagCellKey1_1), 5);
  // In order, each seeing the last one's result; the parameter block's clamps hold.
  CEventTable::ApplySetFlags(params, {CEventTable::_SetEventSetFlag("[1-1]*=3"), CEventTable::_SetEventSetFlag("[1-1]-1"),
                                      CEventTable::_SetEventSetFlag("[104-0]-500")});
  EXPECT_EQ(params.Get(kSetFlagCellKey1_1), 14);
  EXPECT_EQ(params.Get(pkey::kMoney), 0);
  // A read-only key is not written.
  CEventTable::ApplySetFlags(params, {CEventTable::_SetEventSetFlag("[104-5]=9")});
  EXPECT_EQ(params.Get(pkey::kPayRate), 2);
}

TEST(EventTable, ScriptPathOfAnEventRow) {
  struct Case {
    const char* folder;
    const char* file;
    const char* path;
  };
  const Case cases[] = {
      {"category_000", "sc_000_002", "scr\\category_000\\sc_000_002.txt"},
      {"Category_000", "SC_000_002", "scr\\category_000\\sc_000_002.txt"},
      {"category_000/sub", "sc_1", "scr\\category_000\\sub\\sc_1.txt"},
      {"category_000\\\\", "\\sc_1", "scr\\category_000\\sc_1.txt"},
      {"category_000", "sc_000_002.dat", "scr\\category_000\\sc_000_002.dat"},
      {"cat.old", "sc_1", "scr\\cat.old\\sc_1"},
      {"", "sc_1", "scr\\sc_1.txt"},
      {"物語", "Ａ話", "scr\\物語\\Ａ話.txt"},
      // Runs of '\' collapse before the file's '/' become '\'.
      {"a/", "/b", "scr\\a\\\\b.txt"},
      // A lead byte ending the folder takes the separator as its second byte: the file's '\' stays.
      {"x\x83", "\\B", "scr\\x\x83\\\\b.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeEventScriptPath(c.folder, c.file), c.path) << c.folder << " " << c.file;
}

TEST(EventTable, LoadReadsRowsAndContinuationRows) {
  LogCapture log;
  CEventTable table;
  ASSERT_TRUE(LoadTable(table,
                        "// label,id,cat,num,kind,folder,file,once,prio,cond,flag,cont,pic,target,group,tone,topic\r\n"
                        "始まり,100,5,0,1,category_005,sc_005_000,1,3,[1-0]==0,[1-0]=1,jump,,101,0,0,0\r\n"
                        ",,,,,,,,,[1-1]>=2,[1-1]+=1,,pic,999\r\n"
                        "選択,101,5,1,0,category_005,sc_005_001,0,0,,,select,Sel_A,102\r\n"
                        ",,,,,,,,,[2-0]!=1,,,sel_b.bmp,103\r\n"
                        ",,,,,,,,,,[2-0]=1,,sel_c,\r\n"
                        "空,102,5,2,0,category_005,sc_005_002,,,,,select\r\n"
                        "大文字,103,5,3,0,category_005,sc_005_003,,,,,More,,,1,2,3\r\n"
                        ",,,,,,,,,,,,,,,,\r\n"
                        "手紙,104,23,1,0,letter,lt_000,,-2,,,more,,,2, 1,4 // comment\r\n"));
  ASSERT_EQ(table.GetCount(), 5u);

  const EventRecord* jump = table.FindById(100);
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->category, 5);
  EXPECT_EQ(jump->number, 0);
  EXPECT_EQ(jump->kind, 1);
  EXPECT_TRUE(jump->oneShot);
  EXPECT_EQ(jump->priority, 3);
  EXPECT_EQ(jump->scriptPath, "scr\\category_005\\sc_005_000.txt");
  EXPECT_EQ(jump->continuation, kContinueJump);
  EXPECT_EQ(jump->jumpTarget, 101);
  EXPECT_EQ(jump->conditions.size(), 2u);
  EXPECT_EQ(jump->setFlags.size(), 2u);
  EXPECT_TRUE(jump->choices.empty());  // the row under a jump adds no choice

  const EventRecord* select = table.FindById(101);
  ASSERT_NE(select, nullptr);
  EXPECT_FALSE(select->oneShot);
  EXPECT_EQ(select->continuation, kContinueSelect);
  ASSERT_EQ(select->choices.size(), 2u);  // the third row's empty target adds none
  EXPECT_EQ(select->choices[0].picture, "obj\\selection\\sel_a.bmp");
  EXPECT_EQ(select->choices[0].target, 102);
  EXPECT_EQ(select->choices[1].picture, "obj\\selection\\sel_b.bmp");
  EXPECT_EQ(select->choices[1].target, 103);
  EXPECT_EQ(select->conditions.size(), 1u);
  EXPECT_EQ(select->setFlags.size(), 1u);

  const EventRecord* empty = table.FindById(102);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->choices.size(), 1u);
  EXPECT_EQ(empty->choices[0].target, 0);
  EXPECT_EQ(empty->choices[0].picture, "");

  const EventRecord* capital = table.FindById(103);
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(capital->continuation, kContinueNone);
  EXPECT_EQ(log.Count("CEventTable::Load() 例外処理001"), 1u);
  EXPECT_EQ(capital->letterGroup, 1);
  EXPECT_EQ(capital->letterTone, 2);
  EXPECT_EQ(capital->letterTopic, 3);

  const EventRecord* letter = table.FindById(104);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->priority, -2);
  EXPECT_EQ(letter->continuation, kContinueMore);
  EXPECT_EQ(letter->letterTone, 1);  // " 1" scans as 1
  EXPECT_EQ(letter->letterTopic, 4);
  EXPECT_EQ(letter->letterLevel, 0);

  EXPECT_EQ(table.GetScriptPath(101), "scr\\category_005\\sc_005_001.txt");
  EXPECT_EQ(table.GetScriptPath(7), "");
  EXPECT_EQ(table.FindById(7), nullptr);
  // Only the unknown keyword was logged: the line of commas and the comment are not faults.
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(EventTable, DuplicateIdsFindTheFirstAndContinuationBeforeAnyEventIsIgnored) {
  CEventTable table;
  LogCapture log;
  ASSERT_TRUE(LoadTable(table,
                        ",,,,,,,,,[1-0]==0,[1-0]=1\n"
                        ",,,,,,,,,[1-0]??0,[1-0]-=1,,,x\n"  // cells that would not parse: never read
                        "a,7,1,1,0,f,first\n"
                        "b,7,1,1,0,f,second\n"));
  ASSERT_EQ(table.GetCount(), 2u);
  EXPECT_EQ(table.GetScriptPath(7), "scr\\f\\first.txt");
  EXPECT_TRUE(table.GetRecord(0)->conditions.empty());
  EXPECT_TRUE(table.GetRecord(0)->setFlags.empty());
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(EventTable, BadRowsAreSkippedWithOneLogLineEach) {
  LogCapture log;
  CEventTable table;
  const std::string longCell(kMaxEventLineBytes, 'x');
  ASSERT_TRUE(LoadTable(table,
                        "ok,1,5,0,0,f,a,,,,,select,p,2\n"
                        ",,,,,,,,,,,,p,3\n"
                        ",,,,,,,,,,,,p,x9\n"          // a target that is no number
                        "bad,2,5,abc,0,f,b\n"         // a number cell without digits
                        ",,,,,,,,,[1-0]==0,,,p,4\n"   // belongs to the refused row
                        "big,3,99999999999,0,0,f,c\n" // outside 32 bits
                        "long,4,5,0,0,f," + longCell + "\n"
                        ",,,,,,,,,[1-0]==0\n"         // belongs to the long row
                        "short,5,5\n"                 // too few cells to be a row
                        "digits,6,5,0,0,f,d,,,[1-99999999999]==0\n"
                        "blank,7, ,0,0,f,e\n"         // a blank number cell reads 0
                        "tail,8,12abc,0,0,f,g\n"));   // trailing text is ignored
  ASSERT_EQ(table.GetCount(), 3u);
  const EventRecord* ok = table.FindById(1);
  ASSERT_NE(ok, nullptr);
  ASSERT_EQ(ok->choices.size(), 2u);
  EXPECT_TRUE(ok->conditions.empty());
  EXPECT_EQ(table.FindById(7)->category, 0);
  EXPECT_EQ(table.FindById(8)->category, 12);
  EXPECT_EQ(log.CountFrom("CEventTable"), 8u);
  for (const std::string& line : log.lines) EXPECT_EQ(line.rfind("CEventTable::Load() ", 0), 0u) << line;
}

// A table file that holds no event takes the whole story away: it is said, once.
TEST(EventTable, AFileWithoutEventsIsSaidOnce) {
  testsupport::TempDir dir;
  std::filesystem::create_directories("cfg");
  for (const char* text : {"", "// only a comment\r\n", "short,5,5\n"}) {
    testsupport::WriteFileBytes("cfg/event.csv", text);
    LogCapture log;
    CEventTable table;
    table.Load("cfg\\event.csv");
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(log.Count("CEventTable::Load() イベントが1件もありません。<cfg\\event.csv>"), 1u) << text;
  }
}

// A table with far more events than any story (a damaged or generated file) keeps its first
// kMaxEvents, says once where it stopped, and reads nothing after: neither the events beyond nor
// the continuation rows that would land on the last event kept.
TEST(EventTable, AFileWithFarMoreEventsKeepsTheFirstAndSaysWhereItStopped) {
  std::string csv = "// 見出し\n";
  const int rows = 3 * static_cast<int>(kMaxEvents);
  for (int id = 1; id <= rows; ++id) {
    csv += "e," + std::to_string(id) + ",5,0,0,f,s" + std::to_string(id) + "\n";
    csv += ",,,,,,,,,[1-0]==" + std::to_string(id) + "\n";
  }
  LogCapture log;
  CEventTable table;
  ASSERT_TRUE(LoadTable(table, csv));
  ASSERT_EQ(table.GetCount(), kMaxEvents);
  const int last = static_cast<int>(kMaxEvents);
  const EventRecord* kept = table.FindById(last);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->conditions.size(), 1u) << "no row past the bound adds to the last event";
  EXPECT_EQ(kept->conditions[0].right1, last);
  EXPECT_EQ(table.FindById(last + 1), nullptr);
  EXPECT_EQ(table.FindById(rows), nullptr);
  // Records are counted by the reader: the comment is no record, each event has two.
  EXPECT_EQ(log.lines, std::vector<std::string>{"CEventTable::Load() イベントが多すぎるため" +
                                                std::to_string(2 * last + 1) + "件目以降を読みません"});
}

// cfg\event.csv of 3 GiB (a hole of zeros after 8 MB of rows, as a damaged disc or a copy that
// stopped leaves it) keeps the events of its first 8 MB, and says where it was cut; it is never
// taken for an empty table.
TEST(EventTable, AThreeGigabyteFileKeepsTheRowsOfItsFirstEightMegabytes) {
  testsupport::TempDir dir;
  std::filesystem::create_directories("cfg");
  // Each event with a comment line after it is 8 KiB, so the bound falls between two events.
  constexpr size_t kEventBytes = 8 << 10;
  const size_t kept = CCsvReader::kMaxFileBytes / kEventBytes;
  std::string csv;
  for (size_t id = 1; id <= kept + 100; ++id) {
    const std::string row = "e," + std::to_string(id) + ",5,0,0,f,s\n//";
    csv += row + std::string(kEventBytes - row.size() - 1, 'x') + "\n";
  }
  testsupport::WriteFileBytes("cfg/event.csv", csv);
  std::filesystem::resize_file("cfg/event.csv", uintmax_t{3} << 30);
  LogCapture log;
  CEventTable table;
  ASSERT_TRUE(table.Load("cfg\\event.csv"));
  EXPECT_EQ(table.GetCount(), kept);
  EXPECT_NE(table.FindById(static_cast<int>(kept)), nullptr);
  EXPECT_EQ(table.FindById(static_cast<int>(kept) + 1), nullptr);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CCsvReader::LoadFile() ファイルが大きすぎるため先頭の" +
                                                std::to_string(CCsvReader::kMaxFileBytes - 1) +
                                                "バイトだけを読みます[cfg\\event.csv]"});
}

TEST(EventTable, ASelectKeepsAtMostFiveChoices) {
  LogCapture log;
  CEventTable table;
  std::string csv = "q,1,5,0,0,f,a,,,,,select,p0,10\n";
  for (int i = 1; i < 8; ++i) csv += ",,,,,,,,,,[1-0]+=1,,p" + std::to_string(i) + "," + std::to_string(10 + i) + "\n";
  ASSERT_TRUE(LoadTable(table, csv));
  const EventRecord* q = table.FindById(1);
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->choices.size(), static_cast<size_t>(kMaxEventChoices));
  EXPECT_EQ(q->choices[4].target, 14);
  EXPECT_EQ(q->setFlags.size(), 7u);  // the rows' set-flags still count
  EXPECT_EQ(log.CountFrom("CEventTable"), 3u);
}

TEST(EventTable, AMissingFileLeavesAnEmptyTable) {
  testsupport::TempDir dir;
  CEventTable table;
  ASSERT_TRUE(LoadTable(table, "a,1,1,1,0,f,a\n"));
  EXPECT_FALSE(table.Load("cfg\\event.csv"));
  EXPECT_EQ(table.GetCount(), 0u);
}

TEST(EventTable, TheGameObjectLoadsItsTableFromCfg) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.File("cfg"));
  testsupport::WriteFileBytes(dir.File("cfg/event.csv"), "a,42,6,0,0,category_006,sc_006_000\n");
  InstallEventTable();
  {
    CHeadlessGame host;
    CEventTable* table = host.Game().GetEventTable();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->FindById(42), nullptr);
    EXPECT_NE(table->FindEvent(host.Params(), 6, 0), nullptr);
  }
  // Without the table's maker the game object holds none.
  InstallEventTableHooks({});
  CHeadlessGame bare;
  EXPECT_EQ(bare.Game().GetEventTable(), nullptr);
  InstallEventTable();
}

}  // namespace
