// The real program on the sample data, headless: a game suspended at the work hub of a second
// week, with the points, money and standing every action asks for, is continued from the title;
// the week takes every action of the hub once, buys in the shop and leaves for the week's end.
// Each step leaves a PNG in the play output for a person to look at;
// the run must end cleanly with nothing logged as failed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/shell/data/SaveData.h"
#include "game/shell/data/PlayDataKeys.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleHub.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;

// What the suspended game is written with: the weekly flow's state (the hub is
// entered, the week's end comes next), the main game screen's inner scene (the work hub) and the
// hub's own sub-scene (its menu).
constexpr int kWeekEndState = 80;
constexpr int kWorkHubScene = 16;

constexpr int kStartMoney = 5000;

using clicks::Point;

// The centre of a menu button, and of an item of a popup (items are 160 x 36).
Point MenuButton(int x, int y) { return {x + sampledata::kHubButtonWidth / 2, y + sampledata::kHubButtonHeight / 2}; }
Point PopupItem(int x, int y) { return {x + 80, y + 18}; }

const Point kWork = MenuButton(0, 160), kFriend = MenuButton(0, 296), kVisit = MenuButton(520, 160),
            kTraining = MenuButton(160, 280), kShop = MenuButton(373, 160), kJob = MenuButton(632, 160),
            kMeal = MenuButton(392, 280), kLetter = MenuButton(200, 160), kLeave = MenuButton(524, 344),
            kStatus = MenuButton(664, 344);
// The status question's items: the player's page and the heroine's.
const Point kPlayerPage = PopupItem(352, 264), kHeroinePage = PopupItem(352, 304);

// One action: its menu button, the popup's items to click in turn, its sub-scene's trace name.
struct Action {
  const char* name;
  Point button;
  std::vector<Point> items;
};

const Action kActions[] = {
    {"work", kWork, {PopupItem(256, 248)}},
    {"friend time", kFriend, {PopupItem(224, 208), PopupItem(496, 232)}},  // the first friend, then a dinner
    {"help visit", kVisit, {PopupItem(224, 208)}},
    {"training", kTraining, {PopupItem(448, 280)}},
    {"part-time job", kJob, {PopupItem(368, 272)}},
    {"meal", kMeal, {PopupItem(80, 240)}},
    {"letter", kLetter, {PopupItem(424, 248)}},
};

std::string FileName(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '-';
  return name;
}

class HubPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Game = m_Dir.File("game");
    ASSERT_TRUE(sampledata::WriteSampleGame(m_Game));
    m_Out = testsupport::PlayOutputDir("hub");
    ASSERT_EQ(chdir(m_Game.c_str()), 0);
    CSaveData save;
    save.m_HasGame = 1;  // the title offers to continue it
    CPlayData& data = *save.GetPlayData();
    data.SetInt(pd::kFlowState, kWeekEndState);
    data.SetInt(pd::kInnerScene, kWorkHubScene);
    data.SetInt(pd::kHubSubScene, 0);
    CParamBlock& p = data.GetParams();
    p.m_Year = 1, p.m_Month = 4, p.m_Week = 2;  // the first week keeps the shop, meals and friends shut
    p.m_ActionPoints = 100;
    p.m_Money = kStartMoney;
    p.m_TotalPoints = 300;  // rank 2: part-time jobs open
    for (int f = 0; f < CParamBlock::kFriendCount; ++f) p.m_Rating[f] = 20;
    p.Set(pkey::kStoryOpened, 1);
    const bool saved = save.Save(kSuspendSavePath);
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    ASSERT_TRUE(saved);
  }
  std::string Out(const std::string& name) const { return m_Out + "/" + name + ".png"; }

  testsupport::TempDir m_Dir{false};
  std::string m_Game, m_Out;
};

// The hub's menu has slid in (20 frames) some frames after the hub screen is made.
constexpr int kMenuIn = 50;

TEST_F(HubPlay, AWeekAtTheHubTakesEveryActionBuysInTheShopAndLeaves) {
  InputScript s;
  s.ToTitleMenu().At(30).EveryClick(30, clicks::kTitleContinue).WaitFor("scene resume game").EveryOff();  // continue
  s.WaitFor("hub scene hub").At(kMenuIn).Dump(Out("00-hub"));
  // Pointing at a button shows its help line and its information panel.
  s.Move(kWork).Pause(20).Dump(Out("01-help-work")).Move(clicks::kWeekNowhere);
  // The status pages, each left with the cancel key: the status question they were opened from
  // is still open when they are gone and answers (here its second page); a second cancel closes
  // it, and the menu answers again.
  s.Pause(10).Click(kStatus).Pause(20).Click(kPlayerPage);
  s.WaitFor("scene player status").At(40).Dump(Out("01-status")).Key(testsupport::kVkEscape).Pause(40);
  s.Dump(Out("01-back-from-the-status")).Click(kHeroinePage);
  s.WaitFor("scene heroine status").At(40).Key(testsupport::kVkEscape).Pause(40).Key(testsupport::kVkEscape).Pause(30);
  s.Move(kWork).Pause(20).Dump(Out("01-menu-again")).Move(clicks::kWeekNowhere);

  int n = 2;
  for (const Action& action : kActions) {
    const std::string stem = std::string(n < 10 ? "0" : "").append(std::to_string(n)).append("-").append(FileName(action.name));
    ++n;
    s.Pause(10).Click(action.button).Pause(20).Dump(Out(stem + "-popup"));
    for (const Point& item : action.items) s.Click(item).Pause(20);
    s.WaitFor(std::string("hub scene ") + action.name).At(40).Dump(Out(stem)).Move(clicks::kWeekNowhere);
    s.EveryKey(8, testsupport::kVkSpace);
    s.WaitFor("hub scene hub").At(kMenuIn);
  }

  // The shop: its tutorial on the first visit, then a purchase with its confirmation.
  s.Click(kShop);
  s.WaitFor("hub scene shop").At(40).Dump(Out("20-shop-tutorial")).Move(clicks::kWeekNowhere);
  for (int i = 0; i < 12; ++i) s.Pause(16).Key(testsupport::kVkSpace);
  s.Pause(80).Dump(Out("21-shop"));
  s.Click(408 + sampledata::kShopGoodWidth / 2, 56 + sampledata::kShopGoodHeight / 2).Pause(30).Dump(Out("22-shop-confirm"));
  s.Click(clicks::kShopYes).Pause(30).Dump(Out("23-shop-bought"));
  s.Click(clicks::kShopExit);
  s.EveryKey(8, testsupport::kVkSpace);
  s.WaitFor("hub scene hub").At(kMenuIn).Dump(Out("24-hub-after-the-shop"));

  // Leaving asks first; the week's end follows.
  s.Move(clicks::kWeekNowhere).Pause(10).Click(kLeave).Pause(20).Dump(Out("26-leave-question"));
  s.Click(clicks::kHubLeaveYes);
  s.WaitFor("hub scene leave").EveryKey(8, testsupport::kVkSpace);
  s.WaitFor("flow state 90").At(10).Close();

  testsupport::GameRun run(VELMORA_BINARY, m_Game);
  // Unpaced on the real clock: on the seeded clock a sound fade's thread waits for the clock while
  // it holds the lock the frame needs, and the program stops.
  run.Env("VELMORA_TEST_NO_PACING=1").Input(s);
  EXPECT_EQ(run.Run(120), 0) << "the week ended and the close ended the program\n"
                             << testsupport::JoinLines(run.TraceLines());
  EXPECT_EQ(run.SanitizerReport(), "");
  EXPECT_EQ(testsupport::JoinLines(run.FailureLines({"CConfigData::Load()"})), "") << "nothing logged as failed";

  std::vector<std::string> subScenes;
  for (const std::string& line : run.TraceLines())
    if (line.rfind("hub scene ", 0) == 0 && line.find("transit") == std::string::npos) subScenes.push_back(line.substr(10));
  // A resumed game makes the hub's menu once with the hub and again as the saved sub-scene.
  while (subScenes.size() > 1 && subScenes[0] == "hub" && subScenes[1] == "hub") subScenes.erase(subScenes.begin());
  std::vector<std::string> expected = {"hub"};
  for (const Action& action : kActions) {
    expected.push_back(action.name);
    expected.push_back("hub");
  }
  for (const char* name : {"shop", "hub", "leave"}) expected.push_back(name);
  EXPECT_EQ(subScenes, expected) << "each action ran once and came back to the menu";
  const std::vector<std::string> trace = run.TraceLines();
  for (const char* page : {"scene player status", "scene heroine status"})
    EXPECT_TRUE(std::find(trace.begin(), trace.end(), page) != trace.end()) << page;

  // What the week changed, as the suspended game keeps it at the end.
  ASSERT_EQ(chdir(m_Game.c_str()), 0);
  CSaveData after;
  const bool loaded = after.Load(kSuspendSavePath);
  ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
  ASSERT_TRUE(loaded);
  const CParamBlock& p = after.GetPlayData()->GetParams();
  EXPECT_LT(p.m_ActionPoints, 100) << "the actions spent their points";
  EXPECT_NE(p.m_Money, kStartMoney);
  EXPECT_EQ(after.GetPlayData()->GetInt(pd::kFlowState), 90) << "the week's end event has been";
}

}  // namespace
