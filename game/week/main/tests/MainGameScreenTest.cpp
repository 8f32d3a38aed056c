/*
 * Checks the main game screen in three settings: a headless game on its own copy of the sample
 * data, the same with the script services installed, and the real window, where fades and
 * thumbnails are drawn. A case sets play data or starts an event, moves the screen on by hand and
 * looks at the screen, its talk scene and its play data. Keys reach the screen only once
 * host_.Step has read them, so the loops press, step and then update. Installs are program-wide,
 * so the fixtures take the screen maker and script services out again.
 */
#include <gtest/gtest.h>
#include "game/shell/data/PlayDataKeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/ReadTextRecord.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/flow/ChoiceMenu.h"
#include "game/week/home/RatHomeScene.h"
#include "game/week/hub/BellScene.h"
#include "game/week/main/HostedScene.h"
#include "game/week/main/InnerScenes.h"
#include "game/week/main/MainSceneFactory.h"
#include "game/week/main/WeekMainScreen.h"
#include "game/week/scene/SceneAdapter.h"
#include "platform/d3d8/D3D8Testing.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

// The game's folder with a copy of the sample data of its own, and the program's
// installs, made before the host.
struct SampleGame {
  SampleGame() {
    // EXPECT and not ASSERT, because a fatal check returns from its function and cannot be used in
    // a constructor.
    EXPECT_TRUE(sampledata::WriteSampleGame(dir.Path()));
    InstallEventTable();
    InstallMainGameScreen();
  }
  // The maker is static and would otherwise reach later tests in the same process.
  ~SampleGame() { CMainGameScreen::SetScreenMaker(nullptr); }
  testsupport::TempDir dir;
};

class MainGameScreenTest : public ::testing::Test {
 protected:
  // The frame loop reads the input first; two frames leave no press edge from the start. The
  // weekly flow waits (as after a game over), so that only what a test starts runs.
  void SetUp() override {
    host_.Step(2);
    PD().SetInt(pd::kFlowState, CWeeklyFlow::kIdle);
  }
  // The cast holds because SampleGame installed the full screen's maker before the host made its
  // game; the first test checks it with a dynamic_cast.
  CWeekMainScreen& Screen() { return *static_cast<CWeekMainScreen*>(host_.Game().GetMainGameScreen()); }
  CPlayData& PD() { return host_.PlayData(); }
  // Frames of the screen until the predicate holds; the frames it took, or -1 after limit.
  template <class Pred>
  int UpdateUntil(Pred pred, int limit = 200) {
    // Updates before it asks, so a predicate that already holds still takes one frame and answers
    // 1.
    for (int frame = 1; frame <= limit; ++frame) {
      Screen().Update();
      if (pred()) return frame;
    }
    return -1;
  }

  // Built in this order and destroyed in reverse: the data and the makers are there before the
  // game and outlast it.
  SampleGame sample_;
  CHeadlessGame host_;
};

TEST_F(MainGameScreenTest, TheGameObjectHoldsTheFullScreenWithNoInnerSceneAndAnEmptyEvent) {
  ASSERT_NE(dynamic_cast<CWeekMainScreen*>(host_.Game().GetMainGameScreen()), nullptr);
  EXPECT_TRUE(Screen().IsFlowTurn());
  EXPECT_EQ(Screen().GetCurrentInnerScene(), nullptr);
  EXPECT_EQ(Screen().GetCurrentEvent(), nullptr);
  // The screen keeps a plain pointer to the menu beside the adapter that owns it; both ways must
  // lead to the same object.
  EXPECT_EQ(&Screen().GetChoiceMenu(), &static_cast<CHostedScene<CChoiceMenu>*>(Screen().GetChoiceScene().GetScreen())->GetScreen());
}

TEST_F(MainGameScreenTest, TheFactoryMakesTheScenesOfItsRowsOwnedByTheScreenAndNoneForOtherTypes) {
  // A second factory beside the screen's own. Its scenes never enter the screen's manager, so each
  // must be given back here through Destroy.
  CMainSceneFactory factory(&Screen());
  struct Case {
    int type;
    bool made;
    size_t logged;
  };
  // 0 is the flow's turn and says nothing; every type of the range has its scene; others say so.
  std::vector<Case> cases = {{0, false, 0}, {20, false, 1}, {-1, false, 1}};
  for (int type = CMainSceneFactory::kFirstType; type <= CMainSceneFactory::kLastType; ++type)
    cases.push_back({type, true, 0});
  for (const Case& c : cases) {
    // A new capture for each type, so the count belongs to that type alone.
    LogCapture said;
    CSceneObject* scene = factory.Create(c.type);
    EXPECT_EQ(scene != nullptr, c.made) << c.type;
    EXPECT_EQ(said.lines.size(), c.logged) << c.type;
    if (scene == nullptr) continue;
    // The screen has several bases, so it is compared as the one that scenes know as their owner.
    EXPECT_EQ(static_cast<CGameScene*>(scene)->GetOwner(), static_cast<IMainGameScreen*>(&Screen())) << c.type;
    factory.Destroy(scene);
  }
  // Create gives null for some types, so giving null back must be harmless too.
  factory.Destroy(nullptr);
  // The cases above show that every type in the range has a row; this shows that no row lies
  // outside it.
  for (const InnerSceneRow& row : CMainSceneFactory::Rows()) {
    EXPECT_GE(row.type, CMainSceneFactory::kFirstType);
    EXPECT_LE(row.type, CMainSceneFactory::kLastType);
  }
}

// Every week's hub and every visit home is handed the screen's one keep of its kind, so it takes
// what the last one read; a device reset lets go of what is kept, since a kept texture may not
// have survived it.
TEST_F(MainGameScreenTest, EveryHubAndVisitHomeTheFactoryMakesSharesTheScreensPictureKeep) {
  CMainSceneFactory factory(&Screen());
  // Two rounds, so that a scene made after an earlier one was destroyed is seen to get the same
  // keep.
  for (int visit = 0; visit < 2; ++visit) {
    CSceneObject* hub = factory.Create(16);
    ASSERT_NE(dynamic_cast<CBellScene*>(hub), nullptr);
    EXPECT_EQ(dynamic_cast<CBellScene*>(hub)->ShareKeep(), Screen().GetHubPictureKeep());
    factory.Destroy(hub);
    CSceneObject* home = factory.Create(17);
    ASSERT_NE(dynamic_cast<CRatHomeScene*>(home), nullptr);
    EXPECT_EQ(dynamic_cast<CRatHomeScene*>(home)->ShareKeep(), Screen().GetHomePictureKeep());
    factory.Destroy(home);
  }
  const char picture[] = "obj\\h001_005.bmp";
  // One shelf from each keep is filled by hand, with no scene involved.
  CPictureShelf& hubShelf = Screen().GetHubPictureKeep()->screen;
  CPictureShelf& homeShelf = Screen().GetHomePictureKeep()->popups[2];
  hubShelf.LoadAhead(picture);
  homeShelf.LoadAhead(picture);
  // Without these two checks the ones after Restore would also pass on shelves that never held the
  // picture.
  ASSERT_TRUE(hubShelf.Holds(picture));
  ASSERT_TRUE(homeShelf.Holds(picture));
  Screen().Restore();
  EXPECT_FALSE(hubShelf.Holds(picture));
  EXPECT_FALSE(homeShelf.Holds(picture));
}

TEST_F(MainGameScreenTest, AChangeToATypeWithoutASceneLeavesNoneAndTheFlowHasThatFrame) {
  // 0 is the flow's own type, 20 is one past the last row and -5 lies below the range.
  for (int type : {0, 20, -5}) {
    // A real scene is entered first, so that the change below has something to leave.
    Screen().ChangeScene(18, 0, 0);
    Screen().Update();
    ASSERT_EQ(Screen().GetInnerManager().GetCurrentSceneId(), 18);
    EXPECT_FALSE(Screen().IsFlowTurn());
    Screen().ChangeScene(type, 0, 0);
    // The type is recorded as asked even where no scene can be made for it.
    EXPECT_EQ(PD().innerScene, type);
    Screen().Update();
    EXPECT_EQ(Screen().GetCurrentInnerScene(), nullptr) << type;
    EXPECT_TRUE(Screen().IsFlowTurn()) << type;
    EXPECT_TRUE(Screen().GetInnerManager().IsIdle()) << type;
  }
}

TEST_F(MainGameScreenTest, TheClickCardShowsItsPictureUntilDecideOrCancel) {
  // The first key decides and the second cancels; each gets a card of its own.
  for (int key : {0x20, 0x1B}) {
    Screen().ChangeScene(18, 0, 0);
    Screen().Update();
    auto* card = static_cast<CClickCardScene*>(Screen().GetCurrentInnerScene());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->GetImage().IsCreated()) << "obj\\w000_002.bmp";
    // Steps without a press first, so the card is seen to stay by itself before the key makes it
    // leave.
    host_.Step(2);
    Screen().Update();
    EXPECT_EQ(PD().innerScene, 18) << "no input, no leave";
    host_.Press(key);
    host_.Step();
    Screen().Update();
    EXPECT_EQ(PD().innerScene, 0) << key;
    // The update before only recorded type 0. The manager has to be updated once more before the
    // flow has its turn.
    Screen().Update();
    EXPECT_TRUE(Screen().IsFlowTurn());
    host_.Step();  // the press edge gone
  }
}

TEST_F(MainGameScreenTest, ViewerStartPlaysTheFirstScriptOpensTheStoryParametersAndQuitsAfterTheList) {
  // Given a value of its own beforehand, so the check on 27 below tells "left alone" from "set to
  // 1" and from "cleared".
  host_.Params().Set(pkey::kStoryFlag15.At(27), 5);
  host_.Game().EnterViewerMode();
  host_.Game().m_ViewerScripts = {sampledata::kFlowScript, sampledata::kForwardLinkScript};
  Screen().Start();
  EXPECT_EQ(PD().innerScene, 2);
  EXPECT_EQ(Screen().GetInnerManager().GetCurrentSceneId(), 2) << "entered at once";
  EXPECT_EQ(Screen().GetTalkScene()->GetState().scriptPath, sampledata::kFlowScript);
  for (int index : {24, 25, 26, 28, 29}) EXPECT_EQ(host_.Params().Get(pkey::kStoryFlag15.At(index)), 1) << index;
  EXPECT_EQ(host_.Params().Get(pkey::kStoryFlag15.At(27)), 5);

  // The first script ends, the flow plays the second, and after that the game quits.
  EXPECT_NE(UpdateUntil([&] { return Screen().GetScriptCounter() == 1; }), -1);
  EXPECT_EQ(Screen().GetTalkScene()->GetState().scriptPath, sampledata::kForwardLinkScript);
  // Past the list the flow asks the game to quit (the program's play test sees it end) and
  // plays nothing more.
  EXPECT_NE(UpdateUntil([&] { return Screen().GetScriptCounter() == 2; }), -1);
  // One more frame past the end of the list, to see that no scene is entered and no other script
  // opened.
  Screen().Update();
  EXPECT_EQ(PD().innerScene, 0);
  EXPECT_EQ(Screen().GetTalkScene()->GetState().scriptPath, sampledata::kForwardLinkScript);
}

TEST_F(MainGameScreenTest, ViewerStartWithAnEmptyListPlaysNothingAndTheFirstFlowFrameQuits) {
  host_.Game().EnterViewerMode();
  Screen().Start();
  EXPECT_TRUE(Screen().GetTalkScene()->GetState().scriptPath.empty());
  // A limit of 5 and not the usual 200: with nothing to play, the list has to be done almost at
  // once.
  EXPECT_NE(UpdateUntil([&] { return Screen().GetScriptCounter() >= 1; }, 5), -1) << "the list is done";
  EXPECT_EQ(PD().innerScene, 0);
}

// The play data read back as the save holds it: every int and the choice picture.
std::vector<int32_t> Ints(const CPlayData& data) {
  // Covers the slots from 1 to kIntCount - 1 in order, so two results can be compared slot by
  // slot.
  std::vector<int32_t> ints;
  for (int n = 1; n < CPlayData::kIntCount; ++n) ints.push_back(data.GetInt(n));
  return ints;
}

TEST_F(MainGameScreenTest, ARestoredGameHasExactlyTheSavedPlayDataWhateverItsSceneDidOnEntering) {
  // 0 stands for the flow's turn without a scene; the others each enter a scene that could change
  // the play data on the way in.
  for (int type : {0, 1, 2, 4, 14, 18}) {
    CSaveData save;
    CPlayData& saved = *save.GetPlayData();
    saved.SetInt(pd::kInnerScene, type);
    saved.SetInt(pd::kFlowState, 50);
    saved.SetInt(pd::kWeeklyEventStep, 2);
    saved.SetInt(pd::kHubSubScene, 3);
    saved.params.Set(pkey::kYear, 2);
    saved.params.Set(pkey::kMonth, 6);
    saved.params.Set(pkey::kWeek, 3);
    saved.params.Set(pkey::kStoryFlag15.At(25), 0);
    Screen().RestoreState(&save);
    // Holds because RestoreState puts its copy of the play data back after the scene has been
    // entered.
    EXPECT_EQ(Ints(PD()), Ints(saved)) << type;
    EXPECT_EQ(Screen().GetInnerManager().GetCurrentSceneId(), type) << "entered without a transition";
    EXPECT_FALSE(Screen().IsSceneChanging()) << type;
    EXPECT_EQ(Screen().GetCurrentInnerScene() != nullptr, type != 0) << type;

    // And saved again, the same data comes out.
    CSaveData again;
    // SaveState lets the current scene add its part after the copy, so this also checks that the
    // scene writes back what it was given.
    Screen().SaveState(&again);
    EXPECT_EQ(Ints(*again.GetPlayData()), Ints(saved)) << type;
  }
}

TEST_F(MainGameScreenTest, TheOpenHintPanelIsKeptWithTheGameAndForgottenByANewGame) {
  host_.Game().GetConfig()->m_Hints = 1;
  CTalkScene& talk = *Screen().GetTalkScene();
  talk.ShowHintPicture("obj\\f000_001.bmp", 2300);  // any picture serves
  talk.OpenHintPanelNow();
  // Two saves from one session, with the panel open and then closed. Restoring them in turn shows
  // that the panel follows the save and not what the session last did.
  CSaveData open;
  Screen().SaveState(&open);
  talk.CloseHintPanelByPlayer();
  CSaveData closed;
  Screen().SaveState(&closed);

  Screen().RestoreState(&open);
  EXPECT_TRUE(talk.GetHintPanel().IsOpen()) << "the player had it open in that game";
  EXPECT_EQ(talk.GetHintFlag(), 1);
  Screen().RestoreState(&closed);
  EXPECT_FALSE(talk.GetHintPanel().IsOpen());
  EXPECT_EQ(talk.GetHintFlag(), 0);

  // Opened again first, so that Reset has something to clear.
  Screen().RestoreState(&open);
  Screen().Reset();
  EXPECT_EQ(talk.GetHintFlag(), 0) << "a new game starts with the panel closed";
  // The picture is shown but the panel is not opened, so only a flag left over from the last game
  // could open it after the restore.
  talk.ShowHintPicture("obj\\f000_001.bmp", 2300);
  CSaveData fresh;
  Screen().SaveState(&fresh);
  Screen().RestoreState(&fresh);
  EXPECT_FALSE(talk.GetHintPanel().IsOpen()) << "nothing of the last game opens it";
}

TEST_F(MainGameScreenTest, ASaveTakenWithTheMenuOpenReopensItWithItsButtons) {
  CSaveData save;
  CPlayData& saved = *save.GetPlayData();
  // From here on, the play data as a save holds it while the menu waits for an answer: the event
  // running in phase 1, with the menu open.
  saved.SetInt(pd::kInnerScene, 2);
  saved.SetInt(pd::kEventId, 600);  // a "select" event with three answers
  saved.SetInt(pd::kChoiceOpen, 1);
  saved.SetInt(pd::kChoiceCount, 3);
  saved.SetInt(pd::kEventRunning, 1);
  saved.SetInt(pd::kEventPhase, 1);
  saved.choicePicture = "obj\\selection\\sel_000_000.bmp";
  Screen().RestoreState(&save);
  ASSERT_NE(Screen().GetCurrentEvent(), nullptr);
  EXPECT_EQ(Screen().GetCurrentEvent()->id, 600);
  CChoiceMenu& menu = Screen().GetChoiceMenu();
  EXPECT_EQ(menu.GetState(), CChoiceMenu::kOpening);
  // The buttons stand 40 apart: 288, then 288 + 40 = 328, then 328 + 40 = 368.
  const int tops[] = {288, 328, 368};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(menu.GetButton(i).GetPosition(), (std::pair{264, tops[i]})) << i;
  EXPECT_EQ(Ints(PD()), Ints(saved));

  // The menu runs in the talk scene's adapter: a frame the talk scene takes leaves it still.
  Screen().GetTalkScene()->SetWaitState(10, true, false, false, false);
  // Changes when the menu gets a step, so equal values before and after an update mean that it got
  // none.
  const int slide = menu.GetSlide();
  Screen().Update();
  EXPECT_EQ(menu.GetSlide(), slide);
  // With the wait lifted the same update reaches the menu, which shows that the wait alone had
  // held it.
  Screen().GetTalkScene()->SetWaitState(0, false, false, false, false);
  Screen().Update();
  EXPECT_NE(menu.GetSlide(), slide);
  EXPECT_EQ(PD().GetInt(pd::kChoiceOpen), 1);
}

TEST_F(MainGameScreenTest, ASaveWithABadAnswerCountOrAnUnknownEventIsMendedOnLoad) {
  {
    CSaveData save;
    CPlayData& saved = *save.GetPlayData();
    saved.SetInt(pd::kEventId, 600);
    saved.SetInt(pd::kChoiceOpen, 1);
    // Event 600 has three answers, so 9 cannot be right. The load logs it once and goes on with 3.
    saved.SetInt(pd::kChoiceCount, 9);
    saved.SetInt(pd::kEventRunning, 1);
    saved.SetInt(pd::kEventPhase, 1);
    LogCapture said;
    Screen().RestoreState(&save);
    EXPECT_EQ(said.CountFrom("CEventRunner"), 1u);
    EXPECT_EQ(PD().GetInt(pd::kChoiceCount), 3) << "the event's own count";
    // The third button stands where it does with a correct save, so the mended count also reached
    // the menu.
    EXPECT_EQ(Screen().GetChoiceMenu().GetButton(2).GetPosition(), (std::pair{264, 368}));
  }
  {
    CSaveData save;
    CPlayData& saved = *save.GetPlayData();
    // RestoreState replaces the idle state that SetUp wrote, so the save must carry it to keep the
    // flow waiting in the update below.
    saved.SetInt(pd::kFlowState, CWeeklyFlow::kIdle);
    saved.SetInt(pd::kEventId, 123456);
    saved.SetInt(pd::kChoiceOpen, 1);
    saved.SetInt(pd::kChoiceCount, 3);
    saved.SetInt(pd::kEventRunning, 1);
    saved.SetInt(pd::kEventPhase, 1);
    // With no such event in the table the runner has nothing to restore, so the event and menu
    // flags are cleared and the menu is not opened.
    Screen().RestoreState(&save);
    EXPECT_EQ(Screen().GetCurrentEvent(), nullptr);
    EXPECT_EQ(PD().GetInt(pd::kEventRunning), 0);
    EXPECT_EQ(PD().GetInt(pd::kChoiceOpen), 0) << "no menu without its event";
    Screen().Update();
    EXPECT_TRUE(Screen().IsFlowTurn());
  }
}

TEST_F(MainGameScreenTest, AnEventPlaysInTheScriptSceneAndItsChainEndsIt) {
  LogCapture said;
  ASSERT_TRUE(Screen().StartEvent(0, 0));
  // The sample game's prologue, whose "jump" leads into the shop's opening (event 1).
  EXPECT_EQ(said.Count("スクリプト再生:scr\\category_000\\sc_000_000.txt"), 1u);
  // StartEvent only opens the script; the script scene must be entered for it to play.
  Screen().ChangeScene(2, 0, 0);
  Screen().Update();
  EXPECT_TRUE(Screen().IsEventRunning());
  // Lines wait for the player: decide until the chain has ended.
  int frames = 0;
  // Bounded, so a chain that never ends fails the check below and does not hang the run.
  while (Screen().IsEventRunning() && frames++ < 2000) {
    host_.Press(0x20);
    host_.Step();
    Screen().Update();
  }
  EXPECT_FALSE(Screen().IsEventRunning());
  // The second script was opened by the jump inside the first, with no further StartEvent from the
  // test.
  EXPECT_EQ(said.Count("スクリプト再生:scr\\category_000\\sc_000_002.txt"), 1u);
  EXPECT_TRUE(host_.Params().IsEventSeen(1));
  Screen().Update();
  EXPECT_EQ(PD().innerScene, 0);
  EXPECT_TRUE(Screen().IsFlowTurn());
}

TEST_F(MainGameScreenTest, AReplayPlaysItsEventAsIfChosenForItsPairAndGoesBackWhenTheChainEnds) {
  host_.Game().BeginReplay();
  host_.Game().m_ReplayEventId = 1;  // the event of (0, 0)
  // Made through the installed maker but held by the test, so the game's own main screen stays the
  // persistent one and this one is updated by hand.
  std::unique_ptr<CMainGameScreen> made = CMainGameScreen::Make(&host_.Game(), 1);
  auto& replay = *static_cast<CWeekMainScreen*>(made.get());
  CPlayData& data = *replay.GetPlayData();
  // Values that Start has to replace: its reset clears them, and the event then writes its own
  // category and number.
  data.SetInt(pd::kFlowState, 77);
  data.SetInt(pd::kEventCategory, 9);
  replay.Start();
  ASSERT_NE(replay.GetCurrentEvent(), nullptr);
  EXPECT_EQ(replay.GetCurrentEvent()->id, 1);
  EXPECT_EQ(data.GetInt(pd::kEventCategory), 0);
  EXPECT_EQ(data.GetInt(pd::kEventNumber), 0);
  EXPECT_EQ(data.GetInt(pd::kFlowState), 0) << "reset, then the replay's own flow state";
  EXPECT_EQ(replay.GetInnerManager().GetCurrentSceneId(), 2);
  // The two screens have play data of their own, so the replay's event must not show up here.
  EXPECT_EQ(PD().GetInt(pd::kEventId), 0) << "the persistent screen's play data is untouched";

  int frames = 0;
  // Stops when the flow ends the replay, which is later than the end of the script itself.
  while (host_.Game().IsReplaying() && frames++ < 2000) {
    host_.Press(0x20);
    host_.Step();
    replay.Update();
  }
  EXPECT_FALSE(host_.Game().IsReplaying());
  EXPECT_EQ(data.GetInt(pd::kFlowState), 1) << "it goes back once";
  // No game underneath: the story's sounds fade out.
  for (const char* stop : {"StopGroup 0 500", "StopGroup 1 500", "StopGroup 2 500"})
    EXPECT_NE(std::find(host_.SoundCalls().begin(), host_.SoundCalls().end(), stop), host_.SoundCalls().end()) << stop;
}

TEST_F(MainGameScreenTest, AnEventWhoseScriptEndsOnThisScreenBecomesReplayable) {
  // The replay list is read once per process, at its first use: here. Event 1 closes row 40.
  std::ofstream("cfg/playview3.txt", std::ios::binary) << "40,rp40,r040,1,1\r\n";
  const std::vector<PlayViewEntry>& list = GetPlayViewList();
  // If another test has read the list already, the row written above is missing from it and the
  // check would mean nothing, so the test is skipped.
  if (std::none_of(list.begin(), list.end(), [](const PlayViewEntry& e) { return e.replayIndex == 40; }))
    GTEST_SKIP() << "the replay list was read before in this process; ctest runs each test alone";
  CConfigData& config = *host_.Game().GetConfig();
  config.SetAutoSave(false);
  ASSERT_TRUE(Screen().StartEvent(0, 0));
  Screen().ChangeScene(2, 0, 0);
  int frames = 0;
  while (Screen().IsEventRunning() && frames++ < 2000) {
    host_.Press(0x20);
    host_.Step();
    Screen().Update();
  }
  // 40 is the replay index of the row written above, which event 1 closes; the event of (0, 0) is
  // event 1.
  EXPECT_EQ(config.m_ReplaySeen[40], 1);
}

TEST_F(MainGameScreenTest, TheInstalledHooksAnswerThePersistentScreensTalkSceneEvenDuringAReplay) {
  InstallTalkSceneHooks();
  const TalkSceneHooks& hooks = CTalkScene::Hooks();
  ASSERT_NE(hooks.mainTalkScene, nullptr);
  EXPECT_NE(hooks.resultReport, nullptr);
  EXPECT_EQ(hooks.mainTalkScene(&host_.Game()), Screen().GetTalkScene());
  EXPECT_EQ(hooks.mainTalkScene(nullptr), nullptr);

  // A replay over the running game: leaving it gives the persistent talk scene its stage back.
  CTalkScene& main = *Screen().GetTalkScene();
  // On the stage when the state is stored and cleared right after, so only a restore from that
  // state can bring layer 200 back.
  main.LoadLayerImageNow(200, "bg\\bg01.bmp");
  host_.Game().AddMainScreenUser();
  host_.Game().StoreMainScreenState();
  main.ClearLayersNow();
  host_.Game().BeginReplay();
  host_.Game().m_ReplayEventId = 1;
  std::unique_ptr<CMainGameScreen> made = CMainGameScreen::Make(&host_.Game(), 1);
  auto& replay = *static_cast<CWeekMainScreen*>(made.get());
  // The hook asks the game for its main screen, and the replay made here was never handed to the
  // game.
  EXPECT_EQ(hooks.mainTalkScene(&host_.Game()), &main) << "not the replay's own";
  EXPECT_NE(replay.GetTalkScene(), &main);
  ASSERT_NE(main.GetState().FindLayerRecord(100), nullptr);
  EXPECT_EQ(main.GetState().FindLayerRecord(200), nullptr);
  main.RestoreState(*host_.Game().GetSaveData()->GetScriptState());
  EXPECT_NE(main.GetState().FindLayerRecord(200), nullptr) << "the stored stage";
  // The hooks are program-wide and this fixture does not take them out, so the test does it with
  // an empty set.
  CTalkScene::InstallHooks(TalkSceneHooks{});
}

// The game with its read ranges kept, as the program runs it.
class MainGameScreenReadTest : public ::testing::Test {
 protected:
  struct ScriptServices {
    ScriptServices() { InstallScriptServices(); }
    // Takes the installs out one by one, and with them the talk scene hooks that a test adds
    // itself.
    ~ScriptServices() {
      CGameMain::SetReadTextRecordMaker(nullptr);
      CGameMain::SetToolModeQuery(nullptr);
      CMainGameScreen::SetScriptPlayerMaker(nullptr);
      CTalkScene::InstallHooks(TalkSceneHooks{});
    }
  };
  // The services are installed before the game is made and taken out only after it is gone, since
  // members are destroyed in reverse order.
  SampleGame sample_;
  ScriptServices services_;
  CHeadlessGame host_;
};

TEST_F(MainGameScreenReadTest, TheHintPanelMarksAnEventReadInAnEarlierPlayThrough) {
  InstallTalkSceneHooks();
  CTalkScene& talk = *static_cast<CWeekMainScreen*>(host_.Game().GetMainGameScreen())->GetTalkScene();
  IReadTextRecord* read = host_.Game().GetReadTextRecord();
  ASSERT_NE(read, nullptr);
  const std::string script = "scr\\category_023\\sc_023_000.txt";  // event 2300's
  // Marks only the script as read. The event is not yet seen in this play-through, which keeps the
  // two marks apart.
  read->MarkScriptRead(script, true);

  talk.ShowHintPicture("obj\\f000_001.bmp", 2300);  // any picture serves
  // The panel is given just the event id; the path comes from the event table through the
  // installed hook.
  EXPECT_EQ(talk.GetHintPanel().GetScriptPath(), script);
  EXPECT_EQ(talk.GetHintPanel().GetMark(), CHintPanel::kMarkRead);
  host_.PlayData().params.MarkEventSeen(2300);
  EXPECT_EQ(talk.GetHintPanel().GetMark(), CHintPanel::kMarkSeen) << "seen in this play-through wins";

  talk.ShowHintPicture("obj\\f000_001.bmp", 2301);  // never read
  EXPECT_EQ(talk.GetHintPanel().GetMark(), CHintPanel::kMarkNew);
  // The table gives no path for this id, and an empty path counts as not read.
  talk.ShowHintPicture("obj\\f000_001.bmp", 987654);  // no such event: no script to have read
  EXPECT_EQ(talk.GetHintPanel().GetScriptPath(), "");
  EXPECT_EQ(talk.GetHintPanel().GetMark(), CHintPanel::kMarkNew);
}

TEST_F(MainGameScreenTest, AReplayOfAnEventTheTableLacksLeavesAtOnce) {
  host_.Game().BeginReplay();
  // An id without a record, so Start enters the script scene with no event and no script.
  host_.Game().m_ReplayEventId = 999999;
  std::unique_ptr<CMainGameScreen> made = CMainGameScreen::Make(&host_.Game(), 1);
  auto& replay = *static_cast<CWeekMainScreen*>(made.get());
  replay.Start();
  EXPECT_EQ(replay.GetCurrentEvent(), nullptr);
  // No key is pressed: the replay has to find its own way back within these frames.
  for (int i = 0; i < 5; ++i) replay.Update();
  EXPECT_FALSE(host_.Game().IsReplaying());
}

TEST_F(MainGameScreenTest, ResetEmptiesTheScreenForANewGame) {
  // An event, a scene and a flow state are set first, so that each has something for Reset to
  // clear.
  Screen().StartEvent(0, 0);
  Screen().ChangeScene(18, 0, 0);
  Screen().Update();
  PD().SetInt(pd::kFlowState, 95);
  Screen().Reset();
  EXPECT_EQ(PD().GetInt(pd::kFlowState), 0);
  EXPECT_EQ(PD().GetInt(pd::kEventRunning), 0);
  EXPECT_EQ(Screen().GetCurrentEvent(), nullptr);
  EXPECT_EQ(Screen().GetCurrentInnerScene(), nullptr);
  // The reset also took away SetUp's idle state, so the flow itself runs in this update.
  Screen().Update();
  EXPECT_TRUE(Screen().IsFlowTurn());
}

TEST_F(MainGameScreenTest, WithoutDirect3DNoThumbnailIsWritten) {
  EXPECT_EQ(host_.Game().SaveScreenshot("save\\shot.bmp"), ScreenshotResult::kNothingToPicture);
  // The result alone would not show whether an empty file had been left behind.
  EXPECT_FALSE(std::filesystem::exists(sample_.dir.Path() + "/save/shot.bmp"));
}

// Read from a BMP's headers.
struct BmpInfo {
  int width = 0, height = 0, bits = 0;
};
// Takes the width at byte 18, the height at 22 and the bits per pixel at 28, low byte first: C8 00
// 00 00 is 200.
BmpInfo ReadBmpInfo(const std::string& bytes) {
  auto u32 = [&](size_t at) {
    // Each char goes through uint8_t because a signed char would turn C8 into -56 and spoil the
    // sum.
    return static_cast<int>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                            static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
  };
  // 54 is the 14-byte file header plus the 40-byte info header. Anything shorter gives zeros,
  // which fail the caller's checks, and nothing is read past the end.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return {};
  // The height is negative in a bitmap stored from the top down, so its sign is dropped.
  return {u32(18), std::abs(u32(22)), static_cast<uint8_t>(bytes[28]) | static_cast<uint8_t>(bytes[29]) << 8};
}

// On the real window, where scene changes are drawn.
TEST(MainGameScreenOnWindow, TheQuickFadeShowsThirtyFramesOfFadingAndTheBlankSceneThenHandsBack) {
  SampleGame sample;
  // Stays -1 if the fade never ends, which fails the lower bound below.
  int fadeFrames = -1;
  bool changingAtFirst = false, flowAfter = false;
  gametest::RunWithGame([&](CGameMain& game) {
    game.ChangeScene(OuterSceneType::kMainGame, kNoTransition);
    gametest::Frame(game);
    auto* screen = static_cast<CWeekMainScreen*>(game.GetMainGameScreen());
    CPlayData& data = *screen->GetPlayData();
    data.SetInt(pd::kFlowState, CWeeklyFlow::kIdle);
    screen->FadeToBlankQuick();
    // Leaves the starting values in place, so the checks after the run fail.
    if (data.innerScene != 1) return;
    // This frame is not counted; it only shows that the change is under way.
    gametest::Frame(game);
    changingAtFirst = screen->IsSceneChanging();
    for (int frame = 1; frame <= 100; ++frame) {
      gametest::Frame(game);
      if (data.innerScene == 0) {
        fadeFrames = frame;
        break;
      }
    }
    // The play data names type 0 before the manager has left the blank scene, so the flow's turn
    // is looked at one frame later.
    gametest::Frame(game);
    flowAfter = screen->IsFlowTurn();
  });
  EXPECT_TRUE(changingAtFirst);
  // The fade's frames, then one frame of the blank scene.
  EXPECT_GE(fadeFrames, 29);
  EXPECT_LE(fadeFrames, 32);
  EXPECT_TRUE(flowAfter);
}

// Whether Direct3D draws or, with every device type refused, the CPU renderer does, the
// thumbnail is the screen's picture.
TEST(MainGameScreenOnWindow, TheSaveThumbnailIsA200By150PictureOfTheScreenOnEitherRenderer) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "CPU renderer" : "Direct3D");
    // Set for each type in both rounds. With all three refused no device can be made, and the game
    // turns to the CPU renderer.
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF})
      platform::d3d8::testing::SetDeviceTypeRefused(type, refused);
    SampleGame sample;
    bool written = false, software = false;
    gametest::RunWithGame([&](CGameMain& game) {
      // Noted so that the check after the run proves which renderer was really in use; a thumbnail
      // alone would not tell.
      software = game.GetRenderer() != nullptr && game.GetRenderer()->AsSoftware() != nullptr;
      game.ChangeScene(OuterSceneType::kMainGame, kNoTransition);
      gametest::Frame(game);
      auto* screen = static_cast<CWeekMainScreen*>(game.GetMainGameScreen());
      screen->GetPlayData()->SetInt(pd::kFlowState, CWeeklyFlow::kIdle);
      screen->ChangeScene(16, 0, 0);  // the work hub: its menu shows
      // Gives the hub time to come in, so that there is something on the screen to picture.
      for (int frame = 0; frame < 60; ++frame) gametest::Frame(game);
      written = game.SaveScreenshot("save\\shot.bmp") == ScreenshotResult::kWritten;
    });
    // The refusal is program-wide, so it is lifted before any check can end the test early.
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF})
      platform::d3d8::testing::SetDeviceTypeRefused(type, false);
    EXPECT_EQ(software, refused);
    EXPECT_TRUE(written);
    const std::string bytes = testsupport::ReadFileBytes(sample.dir.Path() + "/save/shot.bmp");
    const BmpInfo info = ReadBmpInfo(bytes);
    EXPECT_EQ(info.width, 200);
    EXPECT_EQ(info.height, 150);
    EXPECT_EQ(info.bits, 24);
    // Fatal, because the search below starts at byte 54, just behind the headers, and needs pixel
    // bytes there.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_NE(bytes.find_first_not_of('\0', 54), std::string::npos) << "the screen, not a black picture";
  }
}

}  // namespace
