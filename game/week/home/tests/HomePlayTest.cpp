// The real program on the sample data, headless: a game suspended at the home screen of a fourth
// week is continued from the title; the visit takes each action the heroine's stamina allows once,
// looks at both data pages, and opens the hint window and scrolls it. A second visit finds the
// heroine ill and nurses her. Each step leaves a PNG in the play output for a person to look at;
// what the actions changed is read back from the suspended game the program writes at its end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/data/PlayDataKeys.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;

// What the suspended game is written with: the weekly flow's state (the visit is
// entered, what follows it comes next), the main game screen's inner scene (the home) and the
// home's own sub-scene (its screen).
constexpr int kAfterHomeState = 125;
constexpr int kHomeScene = 17;

constexpr int kStartMoney = 300;

using clicks::Point;

// The centre of a home button (160 x 72), and of a popup item (144 x 32).
Point Button(int x, int y) { return {x + 80, y + 36}; }
Point Item(int x, int y) { return {x + 72, y + 16}; }

const Point kHousework = Button(176, 240), kOuting = Button(8, 160), kRelax = Button(408, 160),
            kRoomPlay = Button(384, 280), kNursing = Button(160, 160), kData = Button(624, 160);
// The message window's hint window button, and the hint window's close button.
const Point kHintButton = {621 + 39, 536 + 24}, kHintClose = {672 + 48, 544 + 16};
// The voice icon of the hint window's first row (40 x 40).
const Point kFirstVoice = {128 + 20, 64 + 20};

// One action: its button, the items to click in turn, its home type.
struct Action {
  const char* name;
  Point button;
  std::vector<Point> items;
  int type;
};

const Action kActions[] = {
    {"housework", kHousework, {Item(448, 224)}, 1},
    {"going-out", kOuting, {Item(240, 224), Item(416, 144)}, 2},  // the first kind, its first place
    {"relaxing", kRelax, {Item(96, 240)}, 4},
    {"fun-in-the-room", kRoomPlay, {Item(128, 144)}, 3},
};

// The home's menu has slid in (20 frames) some frames after the home screen is made.
constexpr int kMenuIn = 50;

class HomePlay : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Cwd = std::filesystem::current_path();
    m_Game = m_Dir.File("game");
    ASSERT_TRUE(sampledata::WriteSampleGame(m_Game));  // a copy of its own for each run to write into
  }

  // A game suspended at the home screen of the fourth week of the second month.
  void WriteGame(int happening) {
    ASSERT_EQ(chdir(m_Game.c_str()), 0);
    CSaveData save;
    save.m_HasGame = 1;  // the title offers to continue it
    CPlayData& data = *save.GetPlayData();
    data.SetInt(pd::kFlowState, kAfterHomeState);
    data.SetInt(pd::kInnerScene, kHomeScene);
    data.SetInt(pd::kHomeSubScene, 0);
    CParamBlock& p = data.GetParams();
    p.m_Year = 1, p.m_Month = 5, p.m_Week = 4;
    p.m_Stamina = 100, p.m_Growth = 0;
    p.m_Personality = 50, p.m_SecondTrait = 50, p.m_Mood = 50;
    p.m_ReadingBase = p.m_SportBase = p.m_ArtBase = p.m_MusicBase = p.m_HouseworkBase = 10.0f;
    p.m_Money = kStartMoney;
    p.m_HappeningKind = happening;
    // The hint list's first entry is seen, so its voice can be played; 440 stands for its fourth.
    p.m_SeenEvents = {9000, 440};
    const bool saved = save.Save(kSuspendSavePath);
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    ASSERT_TRUE(saved);
  }

  // Runs the script (from the title's continue on) and reads back the suspended game.
  void Play(const InputScript& body, CSaveData& after, std::vector<std::string>& trace) {
    InputScript s;
    s.ToTitleMenu().At(30).EveryClick(30, clicks::kTitleContinue).WaitFor("scene resume game").EveryOff();  // continue
    s.Line(body.Text());
    testsupport::GameRun run(VELMORA_BINARY, m_Game);
    // Unpaced on the real clock, as the hub's play test runs.
    run.Env("VELMORA_TEST_NO_PACING=1").Input(s);
    EXPECT_EQ(run.Run(150), 0) << "the close ended the program\n" << testsupport::JoinLines(run.TraceLines());
    EXPECT_EQ(run.SanitizerReport(), "");
    EXPECT_EQ(testsupport::JoinLines(run.FailureLines({"CConfigData::Load()"})), "") << "nothing logged as failed";
    trace = run.TraceLines();
    ASSERT_EQ(chdir(m_Game.c_str()), 0);
    const bool loaded = after.Load(kSuspendSavePath);
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    ASSERT_TRUE(loaded);
  }

  std::string Out(const std::string& name) const { return m_Out + "/" + name + ".png"; }

  void TearDown() override { std::filesystem::current_path(m_Cwd); }

  std::filesystem::path m_Cwd;
  testsupport::TempDir m_Dir{false};
  std::string m_Game;
  std::string m_Out = testsupport::PlayOutputDir("home");
};

// The home's sub-scenes as traced, without the black transits (types 6..11); a resumed game
// makes the home screen once with the visit and again as the saved sub-scene.
std::vector<int> HomeScenes(const std::vector<std::string>& trace) {
  std::vector<int> types;
  for (const std::string& line : trace) {
    if (line.rfind("home scene ", 0) != 0) continue;
    const int type = std::stoi(line.substr(11));
    if (type < 6 || type > 11) types.push_back(type);
  }
  while (types.size() > 1 && types[0] == 0 && types[1] == 0) types.erase(types.begin());
  return types;
}

bool Traced(const std::vector<std::string>& trace, const std::string& line) {
  return std::find(trace.begin(), trace.end(), line) != trace.end();
}

TEST_F(HomePlay, AFourthWeekTakesEachActionOnceLooksAtTheDataPagesAndScrollsTheHints) {
  WriteGame(0);
  InputScript s;
  s.WaitFor("home scene 0").At(kMenuIn).Dump(Out("00-home"));
  // Pointing at a button shows its line and its card; nursing is shut while the heroine is well.
  s.Move(kHousework).Pause(20).Dump(Out("01-card-housework"));
  s.Move(kNursing).Pause(10).Click(kNursing).Pause(20).Dump(Out("02-nursing-shut"));
  s.Move(clicks::kWeekNowhere);

  int n = 3;
  for (const Action& action : kActions) {
    const std::string stem = std::string(n < 10 ? "0" : "").append(std::to_string(n)).append("-").append(action.name);
    ++n;
    s.Pause(10).Click(action.button).Pause(25).Dump(Out(stem + "-popup"));
    // A choice that opens a further list (the outing's kinds) is dumped with that list open.
    for (size_t i = 0; i < action.items.size(); ++i) {
      s.Click(action.items[i]).Pause(25);
      if (i + 1 < action.items.size()) s.Dump(Out(stem + "-list"));
    }
    s.WaitFor("home scene " + std::to_string(action.type)).At(40).Dump(Out(stem)).Move(clicks::kWeekNowhere);
    s.EveryKey(8, testsupport::kVkSpace);
    s.WaitFor("home scene 0").EveryOff().At(kMenuIn);
  }

  // Both data pages, each left with the cancel key; the question stays open until a second one.
  s.Click(kData).Pause(25).Click(Item(352, 264));
  s.WaitFor("scene player status").At(40).Dump(Out("10-player-status")).Key(testsupport::kVkEscape).Pause(40);
  s.Dump(Out("11-back-from-the-status")).Click(Item(352, 304));
  s.WaitFor("scene heroine status").At(40).Dump(Out("12-heroine-status")).Key(testsupport::kVkEscape).Pause(40);
  s.Key(testsupport::kVkEscape).Pause(30);
  s.Move(kRelax).Pause(20).Dump(Out("13-home-again")).Move(clicks::kWeekNowhere).Pause(20);

  // The hint window: its first list is longer than a window; the wheel scrolls it by rows.
  s.Click(kHintButton).Pause(30).Dump(Out("20-hints"));
  s.Click(kFirstVoice).Pause(10).Dump(Out("21-hint-voice"));
  // Towards the user goes down a row: three down and one up leave the window two rows down.
  s.Move(400, 300).Wheel(-1).Pause(4).Wheel(-1).Pause(4).Wheel(-1).Pause(4).Wheel(1).Pause(10).Dump(Out("22-hints-scrolled"));
  s.Click(kHintClose).Pause(30).Dump(Out("23-hints-closed"));
  s.Pause(10).Close();

  CSaveData after;
  std::vector<std::string> trace;
  Play(s, after, trace);
  if (HasFatalFailure()) return;

  EXPECT_EQ(HomeScenes(trace), (std::vector<int>{0, 1, 0, 2, 0, 4, 0, 3, 0})) << testsupport::JoinLines(trace);
  EXPECT_TRUE(Traced(trace, "scene player status"));
  EXPECT_TRUE(Traced(trace, "scene heroine status"));

  // Each action's changes landed once: the costs (15 + 15 + 10 + 15), the counters, and the
  // changes the choices stand for (housework, the first outing place, relaxing, the first play).
  CPlayData& data = *after.GetPlayData();
  CParamBlock& p = data.GetParams();
  EXPECT_EQ(data.GetInt(pd::kStamina), 45);
  EXPECT_EQ(data.GetInt(pd::kGrowth), 4);
  EXPECT_EQ(p.Get(pkey::kHomeActionsThisMonth), 4) << "four home actions done";
  for (int counter : {pd::kHouseworkCounts, pd::kOutingCounts, pd::kRelaxCounts, pd::kRoomPlayCounts})
    EXPECT_EQ(data.GetInt(counter), 1) << counter;
  EXPECT_EQ(data.GetInt(pd::kPersonality), 50 - 2 + 1 - 1 - 2);
  EXPECT_EQ(data.GetInt(pd::kSecondTrait), 50 + 2 - 1);
  EXPECT_EQ(data.GetInt(pd::kMood), 51);
  EXPECT_FLOAT_EQ(p.m_HouseworkBase, 10.0f + 2.0f - 0.5f);
  EXPECT_FLOAT_EQ(p.m_SportBase, 10.0f + 2.0f - 0.5f);
  EXPECT_FLOAT_EQ(p.m_ReadingBase, 9.75f);
  EXPECT_FLOAT_EQ(p.m_ArtBase, 9.75f);
  EXPECT_FLOAT_EQ(p.m_MusicBase, 9.75f);
  for (int pending = pd::kPendingResult; pending <= (pd::kPendingAbilityGains + 4); ++pending)
    EXPECT_EQ(data.GetInt(pending), 0) << "nothing left pending: " << pending;
  EXPECT_EQ(data.GetInt(pd::kFlowState), kAfterHomeState) << "still at home when the program closed";

  // The hint window keeps its view in the settings: the first list, two rows down.
  ASSERT_EQ(chdir(m_Game.c_str()), 0);
  CConfigData config;
  config.SetAutoSave(false);
  ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
  EXPECT_EQ(config.m_VariantMasks[CConfigData::kHintWindowFirstInt], 0) << "tab";
  EXPECT_EQ(config.m_VariantMasks[CConfigData::kHintWindowFirstInt + 1], 2) << "scroll row";
}

TEST_F(HomePlay, AnIllHeroineIsNursedAndTheDoctorPaid) {
  WriteGame(3);
  InputScript s;
  s.WaitFor("home scene 0").At(kMenuIn).Dump(Out("30-ill-home"));
  s.Click(kNursing).Pause(25).Dump(Out("31-nursing-popup")).Click(Item(424, 248));
  s.WaitFor("home scene 5").At(40).Dump(Out("32-nursing")).Move(clicks::kWeekNowhere);
  s.EveryKey(8, testsupport::kVkSpace);
  s.WaitFor("home scene 0").EveryOff().At(kMenuIn).Dump(Out("33-after-nursing"));
  s.Pause(10).Close();

  CSaveData after;
  std::vector<std::string> trace;
  Play(s, after, trace);
  if (HasFatalFailure()) return;

  EXPECT_EQ(HomeScenes(trace), (std::vector<int>{0, 5, 0})) << testsupport::JoinLines(trace);
  CPlayData& data = *after.GetPlayData();
  EXPECT_EQ(data.GetInt(pd::kMoney), kStartMoney - 75) << "the doctor's fee of an illness of kind 3";
  EXPECT_EQ(data.GetInt(pd::kHappening), 0) << "the illness is over";
  EXPECT_EQ(data.GetInt(pd::kStamina), 0);
  EXPECT_EQ(data.GetParams().Get(pkey::kHappenedThisMonth), 1);
  EXPECT_EQ(data.GetParams().Get(pkey::kHappeningCuredThisMonth), 1);
  EXPECT_EQ(data.GetInt(pd::kGrowth), 0) << "nursing adds no growth";
}

}  // namespace
