// The month's screens in the real program on the sample data, headless and unpaced: a suspended
// game is written where the month stands, Continue resumes it from the title menu, and scripted
// input plays the report's two pages (with the rank card between them), a thief's happening,
// the food sending with its payment into the month's settlement, and the first letter. A frame
// of each is dumped (PNG under PlayOutputDir for a person, PPM beside the game for the checks),
// and the suspended game the program leaves at its close tells what the screens settled.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/data/SaveData.h"
#include "game/shell/data/PlayDataKeys.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleMonth.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;


struct Frame {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(static_cast<unsigned char>(rgb[at])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(rgb[at + 1])) << 8 |
           static_cast<unsigned char>(rgb[at + 2]);
  }
  bool Near(int x, int y, uint32_t colour, int tolerance) const {
    const uint32_t p = Pixel(x, y);
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs(static_cast<int>(p >> shift & 255) - static_cast<int>(colour >> shift & 255)) > tolerance) return false;
    return true;
  }
  // The digit whose cell of obj\p001_000.bmp is drawn with its top-left corner at (x, y), or -1:
  // read in the cell's corner, which its figure keeps off.
  int DigitAt(int x, int y) const {
    for (int d = 0; d < 10; ++d)
      if (Near(x + 4, y + 4, sampledata::MonthDigitColour(d), 3)) return d;
    return -1;
  }
};

Frame ReadDump(const std::string& path) {
  Frame dump;
  std::string bytes = testsupport::ReadFileBytes(path);
  std::istringstream header(bytes);
  std::string magic;
  int top = 0;
  if (!(header >> magic >> dump.width >> dump.height >> top) || magic != "P6") return Frame();
  dump.rgb = bytes.substr(static_cast<size_t>(header.tellg()) + 1);
  if (dump.rgb.size() != static_cast<size_t>(dump.width) * dump.height * 3) return Frame();
  return dump;
}

// A number read from digit cells at the given places, ones first; -1 when a place shows none.
int NumberAt(const Frame& dump, std::initializer_list<std::pair<int, int>> places) {
  int number = 0, scale = 1;
  for (const auto& [x, y] : places) {
    const int digit = dump.DigitAt(x, y);
    if (digit < 0) return -1;
    number += digit * scale;
    scale *= 10;
  }
  return number;
}

// A first run has no settings yet.
const char kFirstRun[] = "CConfigData::Load() ";

class MonthPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (char* cwd = getcwd(nullptr, 0)) {
      start_ = cwd;
      free(cwd);
    }
    game_ = dir_.File("game");
    ASSERT_TRUE(sampledata::WriteSampleGame(game_));
    out_ = testsupport::PlayOutputDir("month");
  }
  // A test ends inside its temporary folder, which goes with it: the next one starts where this began.
  void TearDown() override {
    if (!start_.empty() && chdir(start_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << start_;
  }

  // The suspended game Continue resumes: a reset play-through with fill's changes.
  void Suspend(const std::function<void(CPlayData&)>& fill) {
    ASSERT_EQ(chdir(game_.c_str()), 0);
    mkdir("save", 0700);
    CSaveData save;
    save.m_HasGame = 1;
    fill(*save.GetPlayData());
    const bool saved = save.Save(kSuspendSavePath);
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    ASSERT_TRUE(saved);
  }

  // What the program left as the suspended game at its close.
  std::unique_ptr<CSaveData> Suspended() {
    auto save = std::make_unique<CSaveData>();
    if (chdir(game_.c_str()) != 0) return nullptr;
    const bool loaded = save->Load(kSuspendSavePath);
    if (chdir(dir_.Path().c_str()) != 0 || !loaded) return nullptr;
    return save;
  }

  // From the start to the title menu (the logo and the title tapped away), then Continue.
  static InputScript Continue() {
    InputScript s;
    s.WaitFor("scene logo").EveryKey(20, testsupport::kVkSpace);
    s.WaitFor("scene title").EveryKey(20, testsupport::kVkSpace);
    s.WaitFor("scene title menu").At(30).EveryClick(30, clicks::kTitleContinue);
    s.WaitFor("scene main game");
    return s;
  }

  // A frame for the checks (PPM) and the same for a person (PNG), named name.
  std::string Dump(InputScript& s, const std::string& name) {
    const std::string ppm = dir_.File(name + ".ppm");
    s.Dump(ppm).Dump(out_ + "/" + name + ".png");
    return ppm;
  }

  // Runs the script; the close at its end ends the program, which must have kept quiet.
  void Play(InputScript& s, const std::vector<std::string>& expectedFailures = {kFirstRun}) {
    s.Pause(4).Close();
    run_ = std::make_unique<testsupport::GameRun>(VELMORA_BINARY, game_);
    run_->Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1000").Input(s);
    const int code = run_->Run(60);
    EXPECT_EQ(code, 0) << "trace:\n" << testsupport::JoinLines(run_->TraceLines()) << run_->Stderr();
    EXPECT_EQ(run_->SanitizerReport(), "");
    EXPECT_EQ(run_->FailureLines(expectedFailures), std::vector<std::string>{});
  }

  testsupport::TempDir dir_{false};
  std::string start_, game_, out_;
  std::unique_ptr<testsupport::GameRun> run_;
};

// The food screen's explanation is shown "with its voice", and it has none.
const std::vector<std::string> kNoVoiceLine = {kFirstRun, "CTalkScene::PlayVoice() "};

TEST_F(MonthPlay, TheReportsTwoPagesAndTheRankCardLeadToTheFoodSendingAndTheSettlement) {
  // Year 2, month 12 begins: 100 work and 20 points lift the total from 290 (rank 1, rate 3)
  // to 310 (rank 2, rate 4). Last month had a happening, so this month has none.
  Suspend([](CPlayData& d) {
    d.SetInt(pd::kFlowState, 10);
    d.SetInt(pd::kYear, 2);
    d.SetInt(pd::kMonth, 12);
    d.SetInt(pd::kWeek, 1);
    d.SetInt(pd::kMoney, 500);
    d.SetInt(pd::kWorkAmount, 100);
    d.SetInt(pd::kPendingPoints, 20);
    d.SetInt(pd::kRankPoints, 290);
    d.SetInt(pd::kMonthsWithoutHappening, 0);
    d.SetInt(pd::kHappening, 5);
  });
  InputScript s = Continue();
  s.WaitFor("report phase 11").At(4);
  const std::string page1 = Dump(s, "report-page1");
  s.Pause(2).Key(testsupport::kVkSpace);
  s.WaitFor("report phase 20");
  const std::string card = Dump(s, "report-rank-card");
  s.WaitFor("report phase 29").At(4);
  const std::string page2 = Dump(s, "report-page2");
  s.Pause(2).Key(testsupport::kVkSpace).Pause(20).EveryKey(20, testsupport::kVkSpace);  // the market day's event
  s.WaitFor("inner scene food").EveryKey(20, testsupport::kVkSpace);
  s.WaitFor("food step 1").EveryOff().At(30);
  const std::string food = Dump(s, "food");
  // The explanation is a screen's line, which the talk scene does not wait on: the panel takes
  // a click while the line is still being revealed. +10 (to 20), decide, and yes.
  s.Click(clicks::kFoodPlusTen).Pause(10);
  const std::string early = Dump(s, "food-early-click");
  s.Click(clicks::kFoodDecide);
  s.WaitFor("food step 2").At(40);
  const std::string asked = Dump(s, "food-question");
  s.Click(clicks::kFoodYes);
  s.WaitFor("food step 4").EveryKey(20, testsupport::kVkSpace);  // event (3, 0)
  s.WaitFor("flow state 50").At(4);
  Play(s, kNoVoiceLine);

  const Frame first = ReadDump(page1);
  ASSERT_EQ(first.width, 800) << "the first page was reached";
  EXPECT_TRUE(first.Near(240, 390, sampledata::kReportPageColour, 12)) << "the page at (232, 0)";
  EXPECT_EQ(NumberAt(first, {{567, 73}, {545, 79}, {523, 71}}), 100) << "the work amount";
  EXPECT_EQ(NumberAt(first, {{569, 124}}), 4) << "the pay rate of the total after the month's points";
  EXPECT_EQ(first.DigitAt(570, 161), -1) << "the second page's figures wait";

  const Frame turned = ReadDump(card);
  ASSERT_EQ(turned.width, 800) << "the rank moved, so the card came";
  EXPECT_TRUE(turned.Near(8 + 20, 144 + 20, 0x204030u, 12)) << "the card's base in place at (8, 144)";

  const Frame second = ReadDump(page2);
  ASSERT_EQ(second.width, 800);
  EXPECT_EQ(NumberAt(second, {{570, 161}, {548, 155}}), 20) << "the points";
  EXPECT_EQ(NumberAt(second, {{568, 278}, {547, 284}, {523, 286}}), 310) << "the new total";
  EXPECT_EQ(NumberAt(second, {{565, 319}, {544, 321}, {523, 316}}), 400) << "the earnings";
  EXPECT_EQ(NumberAt(second, {{568, 359}, {545, 366}, {523, 359}}), 900) << "the new money";

  // Settled at the old rate: 500 + 100 x 3 = 800; the food proposal for growth 0 and mood 50
  // is 10 of 100 at 4 each.
  const Frame sending = ReadDump(food);
  ASSERT_EQ(sending.width, 800);
  EXPECT_EQ(NumberAt(sending, {{555, 86}}), 4) << "the unit price";
  EXPECT_EQ(NumberAt(sending, {{557, 122}, {536, 126}, {516, 123}}), 100) << "the required food";
  EXPECT_EQ(NumberAt(sending, {{557, 184}, {527, 190}, {496, 186}, {466, 190}}), 10) << "the amount, four places";
  EXPECT_EQ(NumberAt(sending, {{555, 261}, {536, 265}, {516, 262}}), 760) << "the money left";
  EXPECT_EQ(NumberAt(sending, {{556, 299}, {536, 302}}), 10) << "the fullness";

  const Frame unread = ReadDump(early);
  ASSERT_EQ(unread.width, 800);
  EXPECT_EQ(NumberAt(unread, {{557, 184}, {527, 190}, {496, 186}, {466, 190}}), 20) << "+10 while the line is revealed";

  const Frame question = ReadDump(asked);
  ASSERT_EQ(question.width, 800) << "decide opened the send question";
  EXPECT_EQ(NumberAt(question, {{557, 184}, {527, 190}, {496, 186}, {466, 190}}), 20) << "one +10";
  EXPECT_EQ(NumberAt(question, {{555, 261}, {536, 265}, {516, 262}}), 720) << "the money left";

  // Paid 20 x 4; the settlement found 20 %: mood down by 2, stamina the sufficiency, a poor month.
  const std::vector<std::string> trace = run_->TraceLines();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "flow state 42"), trace.end());
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "flow state 160"), trace.end()) << "no game over";
  std::unique_ptr<CSaveData> after = Suspended();
  ASSERT_NE(after, nullptr);
  const CPlayData& d = *after->GetPlayData();
  EXPECT_GE(d.GetInt(pd::kFlowState), 50) << "a working week begins";
  EXPECT_EQ(d.GetInt(pd::kMoney), 720);
  EXPECT_EQ(d.GetInt(pd::kFoodSent), 20);
  EXPECT_EQ(d.GetInt(pd::kFullness), 20);
  EXPECT_EQ(d.GetInt(pd::kRankPoints), 310) << "the month's points settled by the report";
  EXPECT_EQ(d.GetInt(pd::kWorkAmount), 0);
  EXPECT_EQ(d.GetInt(pd::kMood), 48);
  EXPECT_EQ(d.params.Get(pkey::kStamina), 20) << "the stamina";
  EXPECT_EQ(d.params.Get(pkey::kPoorFoodMonths), 1) << "months in a row of poor food";
}

TEST_F(MonthPlay, AThiefsHappeningShowsItsPanelsAndTakesASixthOfTheMoney) {
  // Saved as the happening screen began with a thief drawn (a game saved there resumes it).
  Suspend([](CPlayData& d) {
    d.SetInt(pd::kFlowState, 35);
    d.SetInt(pd::kInnerScene, 6);
    d.SetInt(pd::kHappeningStep, 0);
    d.SetInt(pd::kHappeningSavedKind, 5);
    d.SetInt(pd::kYear, 2);
    d.SetInt(pd::kMonth, 12);
    d.SetInt(pd::kWeek, 1);
    d.SetInt(pd::kMoney, 100);
    d.SetInt(pd::kMood, 50);
  });
  InputScript s = Continue();
  s.WaitFor("happening step 1").At(40);
  const std::string picture = Dump(s, "happening-picture");
  s.Pause(2).Key(testsupport::kVkSpace);
  s.WaitFor("happening step 3").At(30);
  const std::string caption = Dump(s, "happening-caption");
  s.Pause(2).Key(testsupport::kVkSpace);
  s.WaitFor("happening step 101").At(4);
  Play(s);

  // Cell 4 (the thief) of each sheet, its own colour.
  const Frame shown = ReadDump(picture);
  ASSERT_EQ(shown.width, 800);
  EXPECT_TRUE(shown.Near(216 + 10, 32 + 10, 0x402018u + 4 * 0x081008u, 12)) << "the thief's picture at (216, 32)";
  const Frame told = ReadDump(caption);
  ASSERT_EQ(told.width, 800);
  EXPECT_TRUE(told.Near(10, 144 + 10, 0x182840u + 4 * 0x080808u, 12)) << "the thief's caption at (0, 144)";
  EXPECT_TRUE(told.Near(216 + 10, 32 + 10, 0x402018u + 4 * 0x081008u, 12)) << "over the picture, still shown";

  std::unique_ptr<CSaveData> after = Suspended();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->GetPlayData()->GetInt(pd::kHappening), 5) << "the month's happening";
  EXPECT_EQ(after->GetPlayData()->GetInt(pd::kHappeningStolenMoney), 16);
  EXPECT_EQ(after->GetPlayData()->GetInt(pd::kMoney), 84) << "no friend of grade 0 helps";
}

TEST_F(MonthPlay, TheFirstLetterIsShownReadAndKept) {
  // The end of the first week, as the weekly flow turns to the letter.
  Suspend([](CPlayData& d) {
    d.SetInt(pd::kFlowState, 90);
    d.SetInt(pd::kYear, 1);
    d.SetInt(pd::kMonth, 4);
    d.SetInt(pd::kWeek, 1);
  });
  InputScript s = Continue();
  s.WaitFor("inner scene letter").At(80);
  const std::string envelope = Dump(s, "letter-envelope");
  s.Pause(2).EveryKey(20, testsupport::kVkSpace);  // the line before the letter is read
  s.WaitFor("letter step 6").At(10);
  const std::string letter = Dump(s, "letter");
  s.Pause(2).EveryKey(20, testsupport::kVkSpace);  // the letter and its event
  s.WaitFor("letter step 50").At(4);  // its events played
  Play(s);

  const Frame sealed = ReadDump(envelope);
  ASSERT_EQ(sealed.width, 800);
  EXPECT_TRUE(sealed.Near(100, 100, 0x685840u, 16)) << "the envelope";
  const Frame opened = ReadDump(letter);
  ASSERT_EQ(opened.width, 800);
  EXPECT_TRUE(opened.Near(100, 100, 0x807860u, 12)) << "the letter's own picture, obj\\letter\\l000_000.bmp";

  std::unique_ptr<CSaveData> after = Suspended();
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->GetPlayData()->params.IsLetterRead("obj\\letter\\l000_000.bmp"));
}

}  // namespace
