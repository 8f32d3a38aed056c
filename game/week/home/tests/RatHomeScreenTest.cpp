/*
 * Drives the home screen the way a player does, by pointing, clicking, choosing items and
 * cancelling, and checks its mode, buttons, cards and popups and the choice it stores. A click on
 * a button sets a mode that opens a popup; an item then either leads to a further popup or writes
 * a choice into the play data and sends the container to a transit. Stamina and the happening have
 * to be in the play data before the visit starts, which OpenScreen takes care of. The item rules,
 * the card helpers and the help line table are tested directly, without a running visit.
 */
#include "game/week/home/RatHomeScreen.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scenario/talk/TalkScene.h"
#include "game/shell/OuterSceneTable.h"
#include "game/shell/Scene.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/ParamBlock.h"
#include "game/shell/ui/ItemPopup.h"
#include "game/week/home/tests/HomeTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using hometest::HomeTest;

// The status pages live above this room; a stand-in row shows that the push reaches the game.
class StandInStatusPage : public CScene {};
const OuterSceneRow kStandInRows[] = {
    {OuterSceneType::kHeroineStatus, "stand-in heroine status", MakeOuterScene<StandInStatusPage>, kFade15}};

// The first n items of a ruling's column.
std::vector<bool> FirstRuledItems(const std::array<bool, CItemPopup::kItemCount>& items, int n) {
  // The length is not checked, so n must not exceed kItemCount.
  return std::vector<bool>(items.begin(), items.begin() + n);
}

TEST(HomeItemRules, StaminaGreysOutTheRoomPlayWithHigherThresholdsInHappeningSeven) {
  CParamBlock p;
  p.Set(pkey::kCompanionMet[0], 1);
  const struct {
    // In happening 7 the thresholds rise by two: the third item opens at 25 stamina otherwise but
    // at 27 here, with 26 still grey. The same 20 stamina greys one item in kind 0 and two in kind
    // 7.
    int kind, stamina;
    std::vector<bool> greyed;
  } cases[] = {{7, 20, {false, true, true}},  {0, 20, {false, false, true}}, {7, 16, {true, true, true}},
               {0, 14, {true, true, true}},   {0, 25, {false, false, false}}, {7, 27, {false, false, false}},
               {7, 26, {false, false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stamina " << c.stamina);
    p.m_HappeningKind = c.kind;
    p.m_Stamina = c.stamina;
    const CItemPopup::ItemRuling ruling = HomeItemRules(11, p);
    EXPECT_EQ(FirstRuledItems(ruling.greyed, 3), c.greyed);
    EXPECT_FALSE(ruling.removed[2]);
  }
  // Without any of the three keys item 2 goes.
  p.Set(pkey::kCompanionMet[0], 0);
  // Removed and greyed are separate columns: above, item 2 was greyed by low stamina but not
  // removed, and here the missing key removes it.
  EXPECT_EQ(FirstRuledItems(HomeItemRules(11, p).removed, 3), (std::vector<bool>{false, false, true}));
}

TEST(HomeItemRules, ActionsShowWithTheirKeysAndGreyOutBelowFiftyStamina) {
  CParamBlock p;
  p.m_Stamina = 100;
  // Layout 14: each item needs its key, the fourth all three.
  p.Set(pkey::kCompanionMet[0], 1);
  p.Set(pkey::kCompanionMet[2], 1);
  // The second key is unset, so the second item goes, and the fourth goes with it because it needs
  // all three.
  EXPECT_EQ(FirstRuledItems(HomeItemRules(14, p).removed, 4), (std::vector<bool>{false, true, false, true}));

  // Layout 15: the second item needs two keys and 50 stamina.
  p.Set(pkey::kLaterHomeActions, 1);
  p.Set(pkey::kRelaxSecondOpen, 1);
  EXPECT_EQ(FirstRuledItems(HomeItemRules(15, p).removed, 2), (std::vector<bool>{false, false}));
  // 50 and 49 are the two sides of the threshold; exactly 50 is enough.
  p.m_Stamina = 50;
  EXPECT_FALSE(HomeItemRules(15, p).greyed[1]);
  p.m_Stamina = 49;
  EXPECT_TRUE(HomeItemRules(15, p).greyed[1]);
  p.Set(pkey::kRelaxSecondOpen, 0);
  EXPECT_TRUE(HomeItemRules(15, p).removed[1]);

  // Layout 10: items 1 and 2 grey out together.
  p.Set(pkey::kHouseworkScore, 20);
  CItemPopup::ItemRuling ruling = HomeItemRules(10, p);
  EXPECT_EQ(FirstRuledItems(ruling.greyed, 3), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(FirstRuledItems(ruling.removed, 3), (std::vector<bool>{false, false, false}));
  p.m_Stamina = 50;
  EXPECT_EQ(FirstRuledItems(HomeItemRules(10, p).greyed, 3), (std::vector<bool>{false, false, false}));
}

class RatHomeScreenTest : public HomeTest {
 protected:
  // Writes the two values first, then starts the visit and updates once so that the screen exists.
  // The screen belongs to the current sub-scene, so use the reference from the latest call. The
  // check is an EXPECT because a fatal assertion cannot be used in a function that returns a
  // value.
  CRatHomeScreen& OpenScreen(int stamina, int happening) {
    Data().SetInt(pd::kStamina, stamina);
    Data().SetInt(pd::kHappening, happening);
    home_.Start();
    home_.Update();
    auto* adapter = dynamic_cast<CRatHomeScreenAdapter*>(home_.GetCurrentSubScene());
    EXPECT_NE(adapter, nullptr);
    return adapter->GetScreen();
  }
  // Lists the indexes of the enabled buttons in rising order, so "45" means that buttons 4 and 5
  // alone can be chosen.
  std::string Usable(CRatHomeScreen& screen) {
    std::string usable;
    for (int i = 0; i < CRatHomeScreen::kButtonCount; ++i)
      if (!screen.GetButton(i).IsDisabled()) usable += std::to_string(i);
    return usable;
  }
};

TEST_F(RatHomeScreenTest, StaminaAndTheHappeningDecideWhichActionsCanBeChosen) {
  struct Case {
    int stamina, happening;
    const char* usable;
  };
  // Happenings 3 and 4 leave buttons 4 and 5 whatever the stamina. Otherwise button 4 is off, and
  // buttons 0, 1 and 3 need 15 stamina, or 17 in happening 7, where 16 still gives "256". At 9
  // button 2 is off as well.
  const Case cases[] = {
      {80, 3, "45"}, {80, 4, "45"},      {12, 7, "256"}, {12, 0, "256"},
      {9, 0, "56"},  {17, 7, "012356"}, {15, 0, "012356"}, {16, 7, "256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stamina) + " " + std::to_string(c.happening));
    CRatHomeScreen& screen = OpenScreen(c.stamina, c.happening);
    EXPECT_EQ(Usable(screen), c.usable);
    // A popup keeps the rules; only mode 0 puts the buttons back first.
    screen.SetMode(9);
    EXPECT_EQ(Usable(screen), c.usable);
  }
}

TEST_F(RatHomeScreenTest, StartSetsTheStageShowsThePanelAndStartsTheHomeMusicOnce) {
  host_.Sounds().PretendPlaying(true);  // the channels play as a sound device's would
  CRatHomeScreen& screen = OpenScreen(50, 0);
  CTalkScene* talk = screen_.GetTalkScene();
  EXPECT_TRUE(talk->cancelLocked) << "the home screen keeps the talk scene's menu flag";
  EXPECT_EQ(screen_.keptPanels.back(), 9);
  EXPECT_EQ(screen.GetMode(), 0);
  EXPECT_EQ(screen.GetSlideState(), CRatHomeScreen::kSliding);
  EXPECT_EQ(screen.GetCardState(0), CRatHomeScreen::kCardAppearing);
  EXPECT_EQ(talk->GetState().sounds[0].fileName, "bgm\\bgm_001.ogg");
  // Counts the calls made so far, so that the loop below looks only at those made after the
  // return.
  const size_t plays = host_.SoundCalls().size();

  // Back from an action: a new screen, the music goes on untouched.
  home_.ReturnToHub(0, 0);
  home_.Update();
  for (size_t i = plays; i < host_.SoundCalls().size(); ++i)
    EXPECT_EQ(host_.SoundCalls()[i].find("Play"), std::string::npos) << host_.SoundCalls()[i];
}

TEST_F(RatHomeScreenTest, EveryPopupIsReadInTheFramesAfterTheStartNotOnTheClickThatOpensIt) {
  CRatHomeScreen& screen = OpenScreen(50, 0);
  Frames(60);  // a picture a frame
  // The popups' panels and sheets gone from the folder: what opens now was read before.
  std::vector<std::string> gone = {"m001_000", "m001_001", "m001_002", "m001_003"};
  for (int n = 12; n <= 20; ++n) gone.push_back("m000_0" + std::to_string(n));
  // Asserting the removal proves that the file was there; a misspelt name would otherwise leave a
  // picture on disk and weaken the test.
  for (const std::string& name : gone) ASSERT_TRUE(std::filesystem::remove(dir_.File("obj/" + name + ".bmp"))) << name;
  // Whatever the rules would remove, shown: every layout has items.
  for (ParamKey key : {pkey::kCompanionMet[0], pkey::kCompanionMet[1], pkey::kCompanionMet[2], pkey::kFlag.At(4),
                       pkey::kFlag.At(5), pkey::kFlag.At(6), pkey::kLaterHomeActions})
    Params().Set(key, 1);
  // Mode m opens layout m + 9, so modes 1 to 12 cover layouts 10 to 21.
  for (int mode = 1; mode <= 12; ++mode) {
    SCOPED_TRACE(mode);
    screen.SetMode(mode);
    int shown = 0;
    for (int p = 0; p < CRatHomeScreen::kPopupCount; ++p) {
      CItemPopup& popup = screen.GetPopup(p);
      bool items = false;
      for (int item = 0; item < CItemPopup::kItemCount; ++item) items = items || popup.GetButton(item)->IsCreated();
      // A popup counts when its layout, its panel and at least one item are there, and exactly one
      // popup may qualify for a mode.
      if (popup.GetLayout() == mode + 9 && popup.GetPanel().IsCreated() && items) ++shown;
    }
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(RatHomeScreenTest, PointingShowsADescriptionAndItsCardAndPointingAwayBringsBackTheOverview) {
  CRatHomeScreen& screen = OpenScreen(50, 0);
  // Twenty updates let card 0, the overview, finish appearing; the test needs it fully shown
  // before it is sent away.
  for (int i = 0; i < 20; ++i) home_.Update();
  ASSERT_EQ(screen.GetCardState(0), CRatHomeScreen::kCardShown);
  screen.OnButtonEntered(0);
  EXPECT_EQ(screen.GetShownDescription(), 0);
  // The card for a button has the button's index plus one, since card 0 is the overview.
  EXPECT_EQ(screen.GetCardState(1), CRatHomeScreen::kCardAppearing);
  EXPECT_EQ(screen.GetCardState(0), CRatHomeScreen::kCardHiding);
  screen.ClearDescription();
  EXPECT_EQ(screen.GetShownDescription(), -1);
  EXPECT_EQ(screen.GetCardState(1), CRatHomeScreen::kCardHiding);
  EXPECT_EQ(screen.GetCardState(0), CRatHomeScreen::kCardAppearing) << "a hiding card turns back";
  // Clearing must also forget which button was last pointed at, or entering the same one again
  // would be taken for no change.
  screen.OnButtonEntered(0);
  EXPECT_EQ(screen.GetShownDescription(), 0) << "the same button shows its line again";
}

TEST_F(RatHomeScreenTest, ChoosingAnOutingWalksThePopupsAndStoresTheDestination) {
  CRatHomeScreen& screen = OpenScreen(80, 0);
  // The path is button 1 to mode 2, item 1 to mode 4, and cancel back to mode 2. Then item 0 and
  // item 2 of the second popup lead to mode 12.
  screen.OnButtonClicked(1);
  EXPECT_EQ(screen.GetMode(), 2);
  screen.OnItemClicked(CRatHomeScreen::kFirstPopup, 1);
  EXPECT_EQ(screen.GetMode(), 4);
  screen.OnCancel();
  EXPECT_EQ(screen.GetMode(), 2) << "cancel goes back to the kinds of outing";
  EXPECT_EQ(screen.GetPopup(CRatHomeScreen::kFirstPopup).GetState(), CItemPopup::kOpen) << "shown at once";
  screen.OnItemClicked(CRatHomeScreen::kFirstPopup, 0);
  screen.OnItemClicked(CRatHomeScreen::kSecondPopup, 2);
  EXPECT_EQ(screen.GetMode(), 12);
  screen.OnItemClicked(CRatHomeScreen::kThirdPopup, 1);
  // The stored destination is a number for the whole path, not the index of the last item clicked,
  // which was 1.
  EXPECT_EQ(Data().GetInt(pd::kDestination), 17);
  EXPECT_EQ(home_.GetCurrentType(), CRatHomeScene::kFirstTransit + CRatHomeScene::kOuting);
  EXPECT_EQ(screen_.keptPanels.back(), -1);
}

TEST_F(RatHomeScreenTest, TheChoicesOfEachPopupGoToTheirAction) {
  struct Case {
    int button, item, choiceInt, type;
  };
  // For these three buttons the item's index is stored unchanged in the cell of that action, and
  // the container moves to the transit, not to the action itself.
  const Case cases[] = {
      {0, 2, pd::kHouseworkChoice, CRatHomeScene::kHousework},
      {2, 1, pd::kRelaxChoice, CRatHomeScene::kRelax},
      {3, 5, pd::kRoomPlayChoice, CRatHomeScene::kRoomPlay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CRatHomeScreen& screen = OpenScreen(80, 0);
    screen.OnButtonClicked(c.button);
    screen.OnItemClicked(CRatHomeScreen::kFirstPopup, c.item);
    EXPECT_EQ(Data().GetInt(c.choiceInt), c.item);
    EXPECT_EQ(home_.GetCurrentType(), CRatHomeScene::kFirstTransit + c.type);
  }
  // Button 4 can be chosen only during an illness, hence happening 3 here instead of the 0 used
  // above.
  CRatHomeScreen& screen = OpenScreen(80, 3);
  screen.OnButtonClicked(4);
  screen.OnItemClicked(CRatHomeScreen::kFirstPopup, 0);
  EXPECT_EQ(home_.GetCurrentType(), CRatHomeScene::kFirstTransit + CRatHomeScene::kNursing);
}

TEST_F(RatHomeScreenTest, TheDataPagesArePushedAndLeavingAsksFirstOnlyWithTheConfirmationSwitch) {
  CRatHomeScreen& screen = OpenScreen(80, 0);
  screen.OnButtonClicked(5);
  // The row has to be in the table before the click, so that the pushed page has a scene to be
  // made from. The push shows as the current scene after the host's next step.
  COuterSceneTable::Add(kStandInRows);
  screen.OnItemClicked(CRatHomeScreen::kFirstPopup, 1);
  host_.Step();
  EXPECT_EQ(host_.CurrentScene(), ToSceneId(OuterSceneType::kHeroineStatus));

  // With the switch on, button 6 opens mode 10 to ask first, and item 1 declines and returns to
  // mode 0. With it off, the same click goes straight to the leave scene.
  host_.Config().m_Confirm = 1;
  CRatHomeScreen& asking = OpenScreen(80, 0);
  asking.OnButtonClicked(6);
  EXPECT_EQ(asking.GetMode(), 10);
  asking.OnItemClicked(CRatHomeScreen::kFirstPopup, 1);
  EXPECT_EQ(asking.GetMode(), 0);

  host_.Config().m_Confirm = 0;
  CRatHomeScreen& leaving = OpenScreen(80, 0);
  leaving.OnButtonClicked(6);
  EXPECT_EQ(home_.GetCurrentType(), CRatHomeScene::kLeave);
  EXPECT_TRUE(home_.GetManager().IsBusy() || home_.GetCurrentType() == CRatHomeScene::kLeave);
}

TEST_F(RatHomeScreenTest, WhileAPopupIsOpenTheTalkSceneRunsWithoutTheClick) {
  OpenScreen(80, 0);
  for (int i = 0; i < 40; ++i) home_.Update();  // the window and the panel in place
  CTalkScene* talk = screen_.GetTalkScene();
  auto* adapter = dynamic_cast<CRatHomeScreenAdapter*>(home_.GetCurrentSubScene());
  ASSERT_NE(adapter, nullptr);
  TalkRecord line;
  line.text = "テスト";
  // The popup case runs first and the plain one second, so the same line and the same key press
  // give opposite results on one screen.
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    adapter->GetScreen().SetMode(mode);
    host_.Step();  // no key down in this frame's snapshot
    talk->ShowTalkSkipping(line);
    for (int i = 0; i < 3; ++i) home_.Update();
    // The line must be up before the key is pressed; otherwise the 0 expected in mode 0 could come
    // from a line that was never shown.
    ASSERT_EQ(talk->GetState().messageShown, 1);
    host_.Press(0x20);
    // The press reaches the scenes through the snapshot taken in this step, so it has to come
    // between the press and the update.
    host_.Step();
    home_.Update();
    EXPECT_EQ(talk->GetState().messageShown, mode == 0 ? 0 : 1) << "the click reaches the talk scene only without a popup";
  }
}

TEST_F(RatHomeScreenTest, CardsShowCountsWithoutLeadingZeros) {
  // The second argument is the width of the field. Zero still takes one digit, so an empty count
  // shows as 0 and not as a blank.
  EXPECT_EQ(CRatHomeScreen::DigitCount(5, 3), 1);
  EXPECT_EQ(CRatHomeScreen::DigitCount(0, 3), 1);
  EXPECT_EQ(CRatHomeScreen::DigitCount(100, 3), 3);
  EXPECT_EQ(CRatHomeScreen::DigitCount(10000, 5), 5);
  EXPECT_EQ(CRatHomeScreen::DigitCount(9999, 5), 4);
  struct Case {
    int happening, food, cell;
  };
  // Happenings 3, 4, 7, 6 and 8 give cells 0 to 4, here with the same food of 50. The others go by
  // food: 20 gives cell 5 and 21 cell 6, up to 100 with cell 9, while 101 lies past the last band
  // and gives 0.
  const Case cases[] = {{3, 50, 0}, {4, 50, 1}, {7, 50, 2}, {6, 50, 3}, {8, 50, 4}, {0, 20, 5},
                        {0, 21, 6}, {1, 60, 7}, {2, 80, 8}, {5, 100, 9}, {0, 101, 0}};
  for (const Case& c : cases) EXPECT_EQ(CRatHomeScreen::ConditionCell(c.happening, c.food), c.cell);
}

TEST(RatHelpLines, LinesBecomeEntriesWithBreaksAndTheTableStopsAtAHundred) {
  // The comment and the blank line make no entries, so the third line becomes entry 0, with its
  // backslash turned into a line break.
  std::string text = "// comment\r\n\r\nfirst\\second\r\n";
  text += "\x83\x5C\x83\x74\x83\x67\r\n";  // "ソフト": the 0x5C is the second byte of a character
  text += "two words\r\n";                  // the reader's default settings: a space ends the field
  for (int i = 0; i < 150; ++i) text += "line" + std::to_string(i) + "\r\n";
  CHelpLineTable lines(CHelpLineTable::Fields::kDefault);
  lines.LoadMemory(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(lines.Line(0), "first\nsecond");
  // A break made at the bare 0x5C byte would split the character, so the reader has to step over
  // two-byte characters whole.
  EXPECT_EQ(lines.Line(1), "\x83\x5C\x83\x74\x83\x67");
  EXPECT_EQ(lines.Line(2), "two");
  EXPECT_EQ(lines.Line(99), "line96");
  EXPECT_EQ(lines.Line(100), "");
  EXPECT_EQ(lines.Line(-1), "");

  testsupport::TempDir dir;
  CHelpLineTable missing(CHelpLineTable::Fields::kDefault);
  // A failed load is reported by the return value, and the table can still be read afterwards and
  // gives empty lines.
  EXPECT_FALSE(missing.Load("cfg\\rat_tutorial.txt"));
  EXPECT_EQ(missing.Line(0), "");
}

}  // namespace
