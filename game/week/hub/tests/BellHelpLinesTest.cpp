/*
 * Checks how help text is read into a table and how a line's placeholders are filled. Lines are
 * parsed from memory or from a file, then *d and *c take typed values in turn. The fixture loads
 * the sample help text before each test and composes a hub line by number from that table and a
 * parameter block, so a case only has to change parameters and ask for the line again.
 */
#include "game/week/hub/BellHelpLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/ParamBlock.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleHub.h"

namespace {

std::string Format(const std::string& line, std::vector<HelpValue> values) { return FormatHelpLine(line, values); }

CHelpLineTable Table(const std::string& text) {
  CHelpLineTable table;
  EXPECT_TRUE(table.LoadMemory(text.data(), static_cast<uint32_t>(text.size())));
  return table;
}

TEST(HelpLines, PlaceholdersAreFilledInOrderAndNeverReadAsAFormat) {
  // A value is used up by its placeholder even when the kind does not fit: in "*d*c" the string
  // goes to *d and the 4 to *c, and both come out empty. Were the string kept for *c, the result
  // would be "x".
  const struct {
    const char* line;
    std::vector<HelpValue> values;
    const char* expected;
  } cases[] = {
      {"あと*d点、*d回", {12, 3}, "あと12点、3回"},
      {"*cと*d", {std::string("ロミカ"), 35}, "ロミカと35"},
      {"100% *d %s %n", {7}, "100% 7 %s %n"},
      {"*d と *d", {5}, "5 と "},                      // a missing value is empty
      {"*d*c", {std::string("x"), 4}, ""},             // each of the other kind is empty
      {"*x * *", {1}, "*x * *"},
      {"end *", {}, "end *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Format(c.line, c.values), c.expected);
  }
}

TEST(HelpLines, TheSecondByteOfADoubleByteCharacterIsNeverABreakOrAPlaceholder) {
  // ソ is 83 5C and 表 95 5C: their second byte is the code of "\".
  const std::string text = "ソ表\\次の行\r\n";
  CHelpLineTable table = Table(text);
  EXPECT_EQ(table.Line(0), "ソ表\n次の行");
  // A lead byte followed by "*d" bytes: 0x81 0x2A is not a character, but the pair is skipped whole.
  EXPECT_EQ(Format("\x81*d", {1}), "\x81*d");
}

TEST(HelpLines, TheTableTakesTheFirstFieldOfEachLineAndStopsAtAHundred) {
  CHelpLineTable table = Table("// comment\r\nfirst,second\r\n\r\nthird\\line\r\n");
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Line(0), "first");
  EXPECT_EQ(table.Line(1), "third\nline");
  EXPECT_EQ(table.Line(2), "");
  EXPECT_EQ(table.Line(-1), "");

  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.File("cfg"));
  std::string many;
  // Indices run from 0 to 129. The table keeps 0 to 99 and reports the other 130 - 100 = 30.
  for (int i = 0; i < 130; ++i) many += "line " + std::to_string(i) + "\r\n";
  testsupport::WriteFileBytes(dir.File("cfg/long.txt"), many);
  LogCapture log;
  CHelpLineTable big;
  EXPECT_TRUE(big.Load("cfg\\long.txt"));
  EXPECT_EQ(big.Count(), CHelpLineTable::kLineCount);
  EXPECT_EQ(big.Line(99), "line 99");
  // One message covers the whole overflow. The check is fatal because back() needs at least one
  // logged line.
  ASSERT_EQ(log.CountFrom("CHelpLineTable"), 1u);
  EXPECT_NE(log.lines.back().find("30 lines"), std::string::npos) << log.lines.back();

  CHelpLineTable missing;
  EXPECT_FALSE(missing.Load("cfg\\none.txt"));
  EXPECT_EQ(missing.Count(), 0);
}

class HubLines : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = sampledata::HubHelpText();
    ASSERT_TRUE(table_.LoadMemory(text.data(), static_cast<uint32_t>(text.size())));
  }
  std::string Line(int n) { return ComposeHubHelpLine(table_, params_, n); }
  CHelpLineTable table_;
  CParamBlock params_;
};

TEST_F(HubLines, RankJobsAndFriendsPickTheirLines) {
  params_.m_TotalPoints = 250;
  EXPECT_EQ(Line(0), "仕事をします。次の位まであと50点。");
  params_.m_TotalPoints = 2600;
  EXPECT_EQ(Line(0), table_.Line(17));

  params_.m_JobValue = 390;
  EXPECT_EQ(Line(3), "修行します。次の段階まであと10。");

  const struct {
    int jobs;
    std::string expected;
  } jobs[] = {{0, "あと20回"}, {19, "あと1回"}, {20, "あと20回"}, {149, "あと1回"}};
  for (const auto& j : jobs) {
    params_.m_PartTimeJobs = j.jobs;
    EXPECT_NE(Line(5).find(j.expected), std::string::npos) << j.jobs << " " << Line(5);
  }
  params_.m_PartTimeJobs = 150;
  EXPECT_EQ(Line(5), table_.Line(22));

  params_.m_Experience[1] = 130;
  EXPECT_EQ(Line(11), "ロミカと過ごします。次の段階まであと70。");
  params_.m_Experience[1] = 900;
  EXPECT_EQ(Line(11), table_.Line(28));
  EXPECT_EQ(Line(35), "ロミカとはもう親友です。");
  EXPECT_EQ(Line(39), "ロミカとはもう親友です。手伝いに行きます。");
}

TEST_F(HubLines, FriendTimeLinesNameTheFriendTwiceWithTheGainOfTheKind) {
  params_.m_Experience[2] = 40;  // level 0: kind 0 gives 35, kind 1 gives 20
  EXPECT_EQ(Line(36), "ティエルと食事に行きます(25G)。仲が35上がります。\nティエルとの次の段階まであと60。");
  EXPECT_EQ(Line(40), "ティエルの用事を手伝います。仲が20上がります。\nティエルとの次の段階まであと60。");
  params_.m_Experience[0] = 150;  // level 1: friend 0's kind 0 gives 8
  EXPECT_NE(Line(34).find("仲が8上がります"), std::string::npos);
  EXPECT_EQ(Line(8), table_.Line(8)) << "other lines are shown as written";
  EXPECT_NE(Line(2).find("100%"), std::string::npos);
}

}  // namespace
