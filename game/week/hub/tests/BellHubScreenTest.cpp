/*
 * Checks the hub menu on two levels. The rules that disable buttons and grey out or remove popup
 * items are called directly with a parameter block. The fixture then enters a hub on the test
 * host, waits until the menu has slid in, and sends clicks, pointer moves and cancels. What
 * follows is read from the screen's mode, the popup states, the stored choices and the current sub
 * scene type, with frames run in between because popups and scene changes take time.
 */
#include "game/week/hub/BellHubScreen.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/ParamBlock.h"
#include "game/shell/ui/ItemPopup.h"
#include "game/week/hub/BellActions.h"
#include "game/week/hub/tests/HubTestSupport.h"

namespace {

using Disabled = std::array<bool, CBellHubScreen::kButtonCount>;

// Every button enabled: plenty of points and money, rank 2, the fourth friend rated, the shop
// keys set, a week after the first.
CParamBlock Open() {
  CParamBlock p;
  p.m_Year = 1;
  p.m_Month = 5;
  p.m_Week = 2;
  p.m_ActionPoints = 100;
  p.m_Money = 1000;
  p.m_TotalPoints = 300;
  p.m_Rating[3] = 10;
  p.Set(pkey::kStoryOpened, 1);
  return p;
}

// Indices come out in ascending order, so the expected lists have to be written that way.
std::vector<int> DisabledButtons(const CParamBlock& p) {
  std::vector<int> out;
  const Disabled d = HubButtonsDisabled(p);
  for (int i = 0; i < CBellHubScreen::kButtonCount; ++i)
    if (d[static_cast<size_t>(i)]) out.push_back(i);
  return out;
}

TEST(HubMenu, AvailabilityFollowsTheNumbers) {
  // Without the stored key button 5 would be off in every case, so this is checked before the
  // lists are compared.
  ASSERT_EQ(Open().Get(pkey::kStoryOpened), 1);
  EXPECT_EQ(DisabledButtons(Open()), std::vector<int>{});
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(CParamBlock&);
    std::vector<int> disabled;
  } cases[] = {
      {"the first week", [](CParamBlock& p) { p.m_Year = 1, p.m_Month = 4, p.m_Week = 1; }, {1, 4, 6}},
      {"7 points", [](CParamBlock& p) { p.m_ActionPoints = 7; }, {0, 5}},
      {"8 points", [](CParamBlock& p) { p.m_ActionPoints = 8; }, {5}},
      {"5 points", [](CParamBlock& p) { p.m_ActionPoints = 5; }, {0, 1, 2, 5}},
      {"1 point", [](CParamBlock& p) { p.m_ActionPoints = 1; }, {0, 1, 2, 3, 5, 7}},
      {"every friend at level 9", [](CParamBlock& p) { for (int& e : p.m_Experience) e = 950; }, {1}},
      {"every friend rated 100", [](CParamBlock& p) { for (int& r : p.m_Rating) r = 100; }, {2}},
      {"total below 50", [](CParamBlock& p) { p.m_TotalPoints = 49; }, {2, 5}},
      {"ability 400", [](CParamBlock& p) { p.m_JobValue = 400; }, {3}},
      {"ability 399", [](CParamBlock& p) { p.m_JobValue = 399; }, {}},
      {"no story key", [](CParamBlock& p) { p.Set(pkey::kStoryOpened, 0); }, {5}},
      {"fourth friend rated 9", [](CParamBlock& p) { p.m_Rating[3] = 9; }, {5}},
      {"39 money", [](CParamBlock& p) { p.m_Money = 39; }, {6}},
      {"4 money", [](CParamBlock& p) { p.m_Money = 4; }, {6, 7}},
      {"a meal this week", [](CParamBlock& p) { p.m_Switches[1] = 1; }, {6}},
      {"a letter this week", [](CParamBlock& p) { p.m_Switches[0] = 1; }, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new open block, so changes do not add up. The points form a ladder:
    // 8 turns off only button 5, 7 adds button 0, 5 adds buttons 1 and 2, and 1 adds buttons 3 and
    // 7. Buttons 4 and 6 stay on even at 1 point.
    CParamBlock p = Open();
    c.change(p);
    EXPECT_EQ(DisabledButtons(p), c.disabled);
  }
}

// The first n items of a ruling's column.
std::vector<bool> FirstItems(const std::array<bool, CItemPopup::kItemCount>& items, int n) {
  return std::vector<bool>(items.begin(), items.begin() + n);
}

TEST(HubItemRules, TheMoneyGreysOutWhatItDoesNotCover) {
  CParamBlock p;
  p.m_Year = 2;
  // An exact amount is enough: 40 covers the first item, 120 the second and 300 the third, while
  // 39 covers none and 299 leaves only the third greyed.
  const struct {
    int money;
    std::vector<bool> greyed;
  } cases[] = {{300, {false, false, false}}, {299, {false, false, true}}, {100, {false, true, true}},
               {120, {false, false, true}},  {39, {true, true, true}},   {40, {false, true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.money);
    p.m_Money = c.money;
    const CItemPopup::ItemRuling ruling = HubItemRules(6, p);
    EXPECT_EQ(FirstItems(ruling.greyed, 3), c.greyed);
    // An item that costs too much stays in the popup; money only greys it out.
    EXPECT_EQ(FirstItems(ruling.removed, 3), (std::vector<bool>{false, false, false}));
  }
  p.m_Money = 11;
  EXPECT_TRUE(HubItemRules(2, p).greyed[0]);
  p.m_Money = 12;
  EXPECT_FALSE(HubItemRules(2, p).greyed[0]);
}

TEST(HubItemRules, TheFirstWeekRemovesTheFourthChoiceAndFullFriendsAreGreyedOut) {
  CParamBlock p;
  p.m_Money = 1000;
  p.m_Year = 1;
  p.m_Month = 4;
  p.m_Week = 1;
  // 900 is the first full value and 899 falls just short, so only item 1 is greyed in layout 1.
  // The rating of 100 does not count there; it greys item 0 in layout 3.
  p.m_Experience[1] = 900;
  p.m_Experience[2] = 899;
  p.m_Rating[0] = 100;
  CItemPopup::ItemRuling ruling = HubItemRules(1, p);
  EXPECT_EQ(FirstItems(ruling.removed, 4), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(FirstItems(ruling.greyed, 4), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(FirstItems(HubItemRules(3, p).greyed, 4), (std::vector<bool>{true, false, false, false}));
  p.m_Week = 2;
  EXPECT_EQ(FirstItems(HubItemRules(3, p).removed, 4), (std::vector<bool>{false, false, false, false}));
  // The home's layouts are not the hub's to rule.
  p.m_Money = 0;
  // With no money a priced item would be greyed, so an array of all false shows that the layout
  // was passed over.
  EXPECT_EQ(HubItemRules(10, p).greyed, (std::array<bool, CItemPopup::kItemCount>{}));
}

class HubScreen : public hubtest::HubTest {
 protected:
  void SetUp() override {
    Params().m_ActionPoints = 100;
    Params().m_Money = 1000;
    Params().m_TotalPoints = 300;
    Params().m_Rating[3] = 10;
    Params().Set(pkey::kStoryOpened, 1);
    // With the confirmation off, the leave button acts at once. The test that wants the question
    // turns it on after the hub has been entered.
    host_.Config().m_Confirm = 0;
    EnterHub();
    // This points into the current sub scene. A test that leaves the hub and comes back has to
    // fetch it again before using it.
    hub_ = &Current<CBellHubScreenAdapter>()->GetScreen();
    // The menu slides in over 20 frames.
    for (int i = 0; i < 30 && hub_->GetMenuState() != CBellHubScreen::kMenuShown; ++i) Frame();
    // A fatal failure in SetUp keeps the test body from clicking on a menu that has not arrived.
    ASSERT_EQ(hub_->GetMenuState(), CBellHubScreen::kMenuShown);
  }
  void ClickButton(int i) {
    const auto [x, y] = CBellHubScreen::ButtonPosition(i);
    // Aims at the middle of the button, with the size taken from the sample pictures rather than
    // from the button itself.
    ClickAt(x + sampledata::kHubButtonWidth / 2, y + sampledata::kHubButtonHeight / 2);
  }
  // The popup's item i once it has opened.
  void ClickItem(int which, int i) {
    CItemPopup& popup = hub_->GetPopup(which);
    for (int f = 0; f < 40 && popup.GetState() != CItemPopup::kOpen; ++f) Frame();
    // A failed ASSERT returns only from this helper; the test that called it goes on, so its later
    // checks may fail as well.
    ASSERT_EQ(popup.GetState(), CItemPopup::kOpen);
    CButtonBase* item = popup.GetButton(i);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsCreated());
    const auto [x, y] = item->GetPosition();
    const auto [w, h] = item->GetSize();
    ClickAt(x + w / 2, y + h / 2);
  }
  CBellHubScreen* hub_ = nullptr;
};

TEST_F(HubScreen, StartShowsTheMansionPanelOneAndMusicWithCancelLocked) {
  EXPECT_EQ(screen_.stayingPanels, std::vector<int>{1});
  EXPECT_TRUE(Talk().cancelLocked);
  EXPECT_EQ(Talk().GetState().sounds[0].fileName, "bgm\\bgm_002.ogg");
  // Panel 0 is the one on view while no button is pointed at.
  EXPECT_EQ(hub_->GetPanels().GetState(0), CBellHubPanels::kShown);
  EXPECT_EQ(hub_->GetMode(), 0);
  for (int i = 0; i < CBellHubScreen::kButtonCount; ++i) EXPECT_TRUE(hub_->GetButton(i).IsCreated()) << i;
}

// The hub's music on a host whose channels play as a sound device's would.
class HubMusic : public HubScreen {
 protected:
  void SetUp() override {
    // This has to come before the base SetUp, which enters the hub and so causes the first request
    // for music.
    host_.Sounds().PretendPlaying(true);
    HubScreen::SetUp();
  }
  // The hub started again (as after an action or a load): whether it asked channel 0 to play.
  bool StartPlaysMusic() {
    // Earlier requests are dropped so that only those of this start are counted.
    host_.Sounds().ClearCalls();
    hub_->Start();
    const auto& calls = host_.SoundCalls();
    return std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Play 0 0 ", 0) == 0; });
  }
};

// A silent channel keeps the file's name in the talk scene's state: the name alone must not
// keep the hub quiet.
TEST_F(HubMusic, StartPlaysTheMusicUnlessItIsStillHeard) {
  ASSERT_TRUE(host_.Sounds().IsPlaying(0, 0)) << "the first start plays it";
  EXPECT_FALSE(StartPlaysMusic()) << "still playing: it goes on";
  const struct {
    const char* what;
    void (*silence)(CTalkScene&, CRecordingSoundChannels&);
  } cases[] = {
      {"faded out and stopped, as the food screen leaves it", [](CTalkScene& t, CRecordingSoundChannels&) { t.StopSoundKind(0, 800); }},
      {"faded down to silence", [](CTalkScene& t, CRecordingSoundChannels&) { t.FadeSoundVolume(0, 0, 0, 300); }},
      {"closed with its name kept, as a loaded save leaves it", [](CTalkScene&, CRecordingSoundChannels& s) { s.Close(0, 0); }},
  };
  // Every case begins with the music playing, because the one before it ended by starting it
  // again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.silence(Talk(), host_.Sounds());
    ASSERT_EQ(Talk().GetState().sounds[0].fileName, "bgm\\bgm_002.ogg");
    EXPECT_TRUE(StartPlaysMusic());
    EXPECT_TRUE(host_.Sounds().IsPlaying(0, 0));
    // The fade to 0 makes this check necessary: a channel that plays at volume 0 would pass the
    // one above and still not be heard.
    EXPECT_GT(host_.Sounds().GetVolume(0, 0), 0);
  }
}

TEST_F(HubScreen, PointingAtAButtonShowsItsLineAndPanelAndLeavingClearsThem) {
  const auto [x, y] = CBellHubScreen::ButtonPosition(CBellHubScreen::kTrainingButton);
  PointAt(x + 20, y + 20);
  Frame();
  EXPECT_EQ(hub_->GetHelpLine(), 3);
  EXPECT_EQ(hub_->GetPanels().GetState(4), CBellHubPanels::kAppearing);
  EXPECT_EQ(hub_->GetPanels().GetState(0), CBellHubPanels::kDisappearing);
  EXPECT_NE(Talk().GetTalkWindow(), nullptr);
  // A point away from the buttons: the line number goes back to -1, which stands for no line.
  PointAt(790, 590);
  Frame();
  EXPECT_EQ(hub_->GetHelpLine(), -1);
  EXPECT_EQ(hub_->GetPanels().GetState(4), CBellHubPanels::kDisappearing);
}

TEST_F(HubScreen, WorkAskedAndConfirmedGoesThroughItsTransit) {
  ClickButton(CBellHubScreen::kWorkButton);
  EXPECT_EQ(hub_->GetMode(), 1);
  EXPECT_TRUE(hub_->GetButton(0).IsOn()) << "the button stays on while its popup is open";
  EXPECT_EQ(hub_->GetPopup(1).GetLayout(), 0);
  ClickItem(1, 0);
  // A transit's type is the first transit type plus its target, so the number alone tells where it
  // leads.
  EXPECT_EQ(Bell().GetCurrentType(), kBellTransitFirst + kBellWork);
  EXPECT_GE(screen_.panelsHidden, 1);
  ASSERT_TRUE(FramesUntilType(kBellWork));
  ASSERT_TRUE(FramesUntilType(kBellHub));
  // Work costs 8 points: 100 - 8 = 92.
  EXPECT_EQ(Params().m_ActionPoints, 92);
}

TEST_F(HubScreen, CancelClosesAPopupAndTheKindPopupGoesBackToTheFriends) {
  ClickButton(CBellHubScreen::kWorkButton);
  ASSERT_EQ(hub_->GetMode(), 1);
  PressCancel();
  EXPECT_EQ(hub_->GetMode(), 0);
  EXPECT_FALSE(hub_->GetButton(0).IsOn());

  // Gives the cancelled popup time to close before the next button is clicked.
  for (int i = 0; i < 30; ++i) Frame();
  ClickButton(CBellHubScreen::kFriendTimeButton);
  ASSERT_EQ(hub_->GetMode(), 2);
  ClickItem(1, 1);
  EXPECT_EQ(hub_->GetMode(), 3);
  // The friend is stored on the click, before a kind is chosen. Going back does not commit to it:
  // the next click on item 2 overwrites the 1.
  EXPECT_EQ(Data().GetInt(pd::kChosenFriend), 1);
  PressCancel();
  EXPECT_EQ(hub_->GetMode(), 2);
  EXPECT_EQ(hub_->GetPopup(1).GetState(), CItemPopup::kOpen) << "back without the opening animation";
  ClickItem(1, 2);
  ClickItem(2, 1);
  EXPECT_EQ(Data().GetInt(pd::kChosenKind), 1);
  EXPECT_EQ(Data().GetInt(pd::kChosenFriend), 2);
  EXPECT_EQ(Bell().GetCurrentType(), kBellTransitFirst + kBellFriendTime);
}

TEST_F(HubScreen, AClickOnAnOpenPopupDoesNotReachTheTalkScene) {
  ClickButton(CBellHubScreen::kLetterButton);
  ASSERT_EQ(hub_->GetMode(), 8);
  // The talk scene runs after the screen with both devices locked, and they are free again after.
  EXPECT_FALSE(host_.Game().GetKeyboard().IsLocked());
  EXPECT_FALSE(host_.Game().GetMouse().IsLocked());
  // A key held for one frame must not change the mode while the popup is open.
  host_.Hold(0x20);
  Frame();
  host_.Release(0x20);
  EXPECT_EQ(hub_->GetMode(), 8);
}

TEST_F(HubScreen, LeavingAsksOnlyWhenTheSettingsSaySo) {
  ClickButton(CBellHubScreen::kLeaveButton);
  EXPECT_EQ(Bell().GetCurrentType(), kBellLeave);
  ASSERT_TRUE(FramesUntilType(kBellLeave));
  // The type changes before the leave scene has done its work, so a few more frames let it send
  // its request.
  Frame(3);
  EXPECT_EQ(screen_.changes.back(), (CTestMainGameScreen::Change{0, 0, 0}));
}

TEST_F(HubScreen, WithConfirmationTheFirstItemStaysInTheHub) {
  host_.Config().m_Confirm = 1;
  ClickButton(CBellHubScreen::kLeaveButton);
  ASSERT_EQ(hub_->GetMode(), 10);
  // Item 0 is the answer that stays: the mode goes back to 0 and the sub scene does not change.
  ClickItem(1, 0);
  EXPECT_EQ(hub_->GetMode(), 0);
  EXPECT_EQ(Bell().GetCurrentType(), kBellHub);
}

TEST_F(HubScreen, AMealChoiceIsStoredAndAfterItTheButtonStaysOff) {
  ClickButton(CBellHubScreen::kMealButton);
  ASSERT_EQ(hub_->GetMode(), 7);
  ClickItem(1, 1);
  EXPECT_EQ(Data().GetInt(pd::kChosenMeal), 1);
  ASSERT_TRUE(FramesUntilType(kBellMeal));
  ASSERT_TRUE(FramesUntilType(kBellHub));
  Frame();
  // The hub screen was made anew after the meal, so the pointer from SetUp no longer refers to it.
  hub_ = &Current<CBellHubScreenAdapter>()->GetScreen();
  EXPECT_TRUE(hub_->GetButton(CBellHubScreen::kMealButton).IsDisabled());
  // The second meal costs 120: 1000 - 120 = 880.
  EXPECT_EQ(Params().m_Money, 880);
}

TEST_F(HubScreen, TheStatusChoicePushesTheStatusPageOverTheGame) {
  ClickButton(CBellHubScreen::kStatusButton);
  ASSERT_EQ(hub_->GetMode(), 9);
  // The capture has to exist before the click, or the request would be logged unseen.
  LogCapture log;
  ClickItem(1, 1);
  Frame();
  // No screen rows are registered here: the game object's manager was asked for outer scene 25.
  bool asked = false;
  for (const std::string& line : log.lines) asked = asked || line.find("[25]") != std::string::npos;
  EXPECT_TRUE(asked);
  // The page belongs to the outer scene manager, so the hub stays the current sub scene beneath
  // it.
  EXPECT_EQ(Bell().GetCurrentType(), kBellHub);
}

// The status question stays open over the page it pushed, so the page's return finds it there:
// its items still answer, the menu answers again once a cancel has closed it, and neither input
// device is left locked by the frames that ran the talk scene without input.
TEST_F(HubScreen, BackFromTheStatusPageTheQuestionAnswersAndItsCancelGivesTheMenuBack) {
  ClickButton(CBellHubScreen::kStatusButton);
  ASSERT_EQ(hub_->GetMode(), 9);
  {
    LogCapture log;  // no screen rows here: the push is only asked for
    ClickItem(1, 0);
    // Runs the talk scene for a while with the question open, so that a lock not given back in
    // some frame would show up below.
    Frame(20);
  }
  EXPECT_EQ(hub_->GetMode(), 9);
  EXPECT_EQ(hub_->GetPopup(1).GetState(), CItemPopup::kOpen);
  EXPECT_FALSE(host_.Game().GetKeyboard().IsLocked());
  EXPECT_FALSE(host_.Game().GetMouse().IsLocked());
  CButtonBase* second = hub_->GetPopup(1).GetButton(1);
  ASSERT_NE(second, nullptr);
  const auto [x, y] = second->GetPosition();
  PointAt(x + 4, y + 4);
  Frame();
  EXPECT_TRUE(second->IsHover()) << "the question's items answer the pointer";

  PressCancel();
  EXPECT_EQ(hub_->GetMode(), 0);
  Frame(25);  // the question closes
  ClickButton(CBellHubScreen::kWorkButton);
  EXPECT_EQ(hub_->GetMode(), 1) << "the menu answers again";
}

}  // namespace
