// The player's controls of the talk scene on the headless game: the log by keys and wheel, the
// right button's scene shortcut, the skip, auto and hide buttons, leaving the game from the menu
// and leaving a replay.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/SceneManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"

namespace {

using talkscenetest::Line;
using talkscenetest::TalkSceneTest;

using talkscenetest::kSpace;
using talkscenetest::kEscape;

// Drives a real talk scene frame by frame with keys, wheel and pointer, and reads the outcome from
// the window, the state and the recorded log and sound calls.
class TalkSceneControlsTest : public TalkSceneTest {
 protected:
  // The hooks are installed for the class, not for one scene, so a hook set by one test would stay
  // in force for the next.
  void TearDown() override {
    CTalkScene::InstallHooks(TalkSceneHooks{});
    TalkSceneTest::TearDown();
  }
  CTalkWindow& Talk() { return *scene_->GetTalkWindow(); }
  CScriptState& State() { return scene_->GetState(); }

  // The slide is over within 25 frames, which the two assertions confirm. A failing ASSERT leaves
  // this helper, not the test that called it.
  void ShowWindow() {
    scene_->ShowMessageWindow();
    Frames(25);
    ASSERT_TRUE(Talk().IsWindowShown());
    ASSERT_FALSE(Talk().IsWindowSliding());
  }
  // The record added last is the newest and becomes log index 0.
  void AddLog(int count) {
    for (int i = 0; i < count; ++i) Talk().AddLogRecord(Line("A", "行" + std::to_string(i)));
  }
  // A click on a button of the bar: the pointer rests on it while the bar rises, then decide.
  bool Click(int index) {
    CFlashImageButton* button = Talk().GetButton(index);
    EXPECT_NE(button, nullptr);
    if (button == nullptr) return false;
    // The position is read again in each frame, since the button moves with the rising bar. A
    // pointer placed once would be left behind.
    for (int i = 0; i < 8; ++i) {
      const auto [x, y] = button->GetPosition();
      const auto [w, h] = button->GetSize();
      host_->Game().GetMouse().SetCursorPosition(x + w / 2, y + h / 2);
      Frame();
    }
    // Returns what the frame with the decide key answered. Push buttons act on letting go, so
    // their tests run a few more frames.
    return Frame({kSpace});
  }
  // Scene commands the talk scene queued, run now; answers how many screens of this number it
  // tried to make (none is made in this suite: the factory holds no screens).
  int RunScenes(int sceneId) {
    // Lines logged earlier are left out, so that repeated calls count just the screens tried in
    // this update.
    const size_t before = log_.lines.size();
    host_->Game().GetSceneManager()->Update();
    int made = 0;
    // The brackets belong to the comparison: number 5 looks for "[5]" at the end of the line and
    // does not match "[15]".
    const std::string tail = std::string("[").append(std::to_string(sceneId)).append("]");
    for (size_t i = before; i < log_.lines.size(); ++i) {
      const std::string& line = log_.lines[i];
      made += line.rfind("CSceneManager::Update()", 0) == 0 && line.size() >= tail.size() &&
              line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }
    return made;
  }
};

TEST_F(TalkSceneControlsTest, PageUpOpensTheLogAtTheNewestLineAndPageDownWalksBackAndClosesIt) {
  ShowWindow();
  AddLog(3);
  EXPECT_TRUE(Frame({CTalkScene::kKeyPageUp}));
  ASSERT_TRUE(Talk().IsLogOpen());
  EXPECT_EQ(Talk().GetShownLogRecord(), Talk().GetLogRecord(0)) << "the newest line";
  // A second Page Up goes one line back, from index 0 to index 1.
  Frame({CTalkScene::kKeyPageUp});
  EXPECT_EQ(Talk().GetShownLogRecord(), Talk().GetLogRecord(1));
  Frame({CTalkScene::kKeyPageDown});
  EXPECT_EQ(Talk().GetShownLogRecord(), Talk().GetLogRecord(0));
  EXPECT_TRUE(Frame({CTalkScene::kKeyPageDown}));
  EXPECT_FALSE(Talk().IsLogOpen()) << "Page Down on the newest line closes the log";
}

// Tries the same wheel turn in three situations: no window, a window still sliding and a window at
// rest. The last one alone opens the log.
TEST_F(TalkSceneControlsTest, TheWheelOpensTheLogOnlyOverAShownWindowThatDoesNotSlide) {
  AddLog(2);
  Frame({CTalkScene::kKeyPageUp});
  EXPECT_FALSE(Talk().IsLogOpen()) << "no window and no balloon";
  host_->Wheel(1);
  Frame();
  EXPECT_FALSE(Talk().IsLogOpen());

  scene_->ShowMessageWindow();
  // Two frames are too few for the slide to finish, which the next assertion makes sure of.
  Frames(2);
  ASSERT_TRUE(Talk().IsWindowSliding());
  host_->Wheel(1);
  Frame();
  EXPECT_FALSE(Talk().IsLogOpen()) << "not while the window slides";
  Frames(25);
  host_->Wheel(1);
  Frame();
  EXPECT_TRUE(Talk().IsLogOpen()) << "the wheel turned away from the player";
  host_->Wheel(-1);
  Frame();
  EXPECT_FALSE(Talk().IsLogOpen()) << "towards the player, on the newest line";
}

// The first press makes the load screen. Further presses are still answered with true but make
// nothing until 20 frames have passed.
TEST_F(TalkSceneControlsTest, RightButtonFunctionFourPushesTheLoadScreenOnceIn20Frames) {
  Config().m_RightClick = 4;
  ShowWindow();
  EXPECT_TRUE(Frame({kEscape}));
  EXPECT_EQ(RunScenes(ToSceneId(OuterSceneType::kLoad)), 1);
  host_->Game().GetSceneManager()->Reset();  // the screen is gone; the shortcut still waits
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(Frame({kEscape}));
    EXPECT_EQ(RunScenes(ToSceneId(OuterSceneType::kLoad)), 0) << "press " << i;
  }
  // Ten idle frames after the ten presses above make up the 20.
  Frames(10);
  Frame({kEscape});
  EXPECT_EQ(RunScenes(ToSceneId(OuterSceneType::kLoad)), 1) << "20 frames on";
}

TEST_F(TalkSceneControlsTest, RightButtonFunctionFourDoesNothingInAReplay) {
  // The last argument makes this a replay scene; it takes the place of the fixture's scene.
  scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, true);
  Config().m_RightClick = 4;
  ShowWindow();
  Frame({kEscape});
  EXPECT_EQ(RunScenes(ToSceneId(OuterSceneType::kLoad)), 0);
}

// Turns skipping on with the button and tries to end it with cancel, once without a lock and once
// under each lock. Then it checks that a second click ends it as well.
TEST_F(TalkSceneControlsTest, TheSkipButtonSkipsUntilACancelThatTheScreenHasNotLocked) {
  ShowWindow();
  struct Case {
    bool cancelLocked, skipCancelLocked, endsOnCancel;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cancelLocked) + std::to_string(c.skipCancelLocked));
    scene_->cancelLocked = false;
    scene_->skipCancelLocked = false;
    // The two locked cases leave skipping on, so it is cleared by hand before the next round. The
    // frame that follows lets the button take over the state.
    State().forcedSkip = 0;
    Frame();
    Click(CTalkScene::kSkipButton);
    EXPECT_EQ(State().forcedSkip, 1);
    EXPECT_TRUE(scene_->IsSkipping());
    Frame();
    EXPECT_TRUE(Talk().GetButton(CTalkScene::kSkipButton)->IsOn());
    scene_->cancelLocked = c.cancelLocked;
    scene_->skipCancelLocked = c.skipCancelLocked;
    Frame({kEscape});
    EXPECT_EQ(State().forcedSkip, c.endsOnCancel ? 0 : 1);
    EXPECT_EQ(Talk().GetButton(CTalkScene::kSkipButton)->IsOn(), !c.endsOnCancel);
    // A cancel that does not end the skipping hides the window (the right button's plain role).
    EXPECT_EQ(scene_->IsTalkWindowVisible(), c.endsOnCancel || c.cancelLocked);
    // The decide key brings the hidden window back, so that the next case starts with it visible.
    if (!scene_->IsTalkWindowVisible()) Frame({kSpace});
  }
  scene_->cancelLocked = false;
  scene_->skipCancelLocked = false;
  // Skipping is set in the state and not by a click, which shows that the button follows the state
  // after one frame.
  State().forcedSkip = 1;
  Frame();
  EXPECT_TRUE(Talk().GetButton(CTalkScene::kSkipButton)->IsOn());
  const bool took = Click(CTalkScene::kSkipButton);
  EXPECT_TRUE(took);
  EXPECT_FALSE(Talk().GetButton(CTalkScene::kSkipButton)->IsOn());
  EXPECT_EQ(State().forcedSkip, 0) << "a second click turns it off";
}

TEST_F(TalkSceneControlsTest, TheAutoButtonSwitchesAutoModeAndStartsItsWait) {
  Config().m_AutoWait = 50;
  ShowWindow();
  Click(CTalkScene::kAutoButton);
  EXPECT_EQ(Config().m_AutoMode, 1);
  // With a wait of 50 the countdown starts at 50 * 20 / 10 + 30 = 130. The lower bound of 128
  // allows for frames that have already counted down.
  EXPECT_LE(scene_->GetAutoCountdown(), 50 * 20 / 10 + 30);
  EXPECT_GE(scene_->GetAutoCountdown(), 50 * 20 / 10 + 30 - 2);
  Click(CTalkScene::kAutoButton);
  EXPECT_EQ(Config().m_AutoMode, 0);
}

TEST_F(TalkSceneControlsTest, TheHideButtonHidesAShownWindowAndNothingElse) {
  // Nothing is on the screen yet, so this click must have no effect.
  Click(CTalkScene::kHideButton);
  Frames(6);
  EXPECT_TRUE(scene_->IsTalkWindowVisible()) << "no window and no balloon on screen";
  ShowWindow();
  Click(CTalkScene::kHideButton);
  Frames(6);  // a push button acts when it lets go
  EXPECT_FALSE(scene_->IsTalkWindowVisible());
  // Hiding also disables the window's layer node; it is more than a flag in the scene.
  EXPECT_FALSE(scene_->GetLayerNode()->IsEnabled(CTalkScene::kWindowId));
  Frame({kSpace});
  EXPECT_TRUE(scene_->IsTalkWindowVisible()) << "decide brings it back";
}

// Cancel works as a switch here: the first press hides the window and the second brings it back.
// With cancelLocked set the third press changes nothing.
TEST_F(TalkSceneControlsTest, AnAllowedCancelHidesTheWindowWhenTheRightButtonHasNoOtherRole) {
  Config().m_RightClick = 0;
  ShowWindow();
  Frame({kEscape});
  EXPECT_FALSE(scene_->IsTalkWindowVisible());
  Frame({kEscape});
  EXPECT_TRUE(scene_->IsTalkWindowVisible());
  scene_->cancelLocked = true;
  Frame({kEscape});
  EXPECT_TRUE(scene_->IsTalkWindowVisible());
}

// Runs the same click twice, first with the confirmation on and then off. The main screen's user
// count tells whether the game was left: it stays at 1 while the dialog asks and falls to 0 after
// the second click.
TEST_F(TalkSceneControlsTest, TheTitleButtonLeavesAtOnceOrAsksFirstByTheConfirmationSwitch) {
  ShowWindow();
  host_->Game().AddMainScreenUser();
  Config().m_Confirm = 1;
  Talk().SetMenuMode(true);
  Click(CTalkScene::kTitleButton);
  EXPECT_EQ(scene_->GetConfirmDialog().GetKind(), 3);
  EXPECT_NE(scene_->GetConfirmDialog().GetState(), CConfirmDialog::kClosed);
  EXPECT_EQ(host_->Game().GetMainScreenUsers(), 1) << "nothing left yet";
  EXPECT_FALSE(Called("StopGroup 0 900"));

  scene_->GetConfirmDialog().Close();
  // The dialog needs time to close, and the second click has to find it fully closed.
  Frames(30);
  ASSERT_EQ(scene_->GetConfirmDialog().GetState(), CConfirmDialog::kClosed);
  Config().m_Confirm = 0;
  Frames(6);
  Click(CTalkScene::kTitleButton);
  EXPECT_EQ(host_->Game().GetMainScreenUsers(), 0);
  // Leaving for the title marks the save data as holding a game.
  EXPECT_EQ(host_->Game().GetSaveData()->m_HasGame, 1);
  EXPECT_TRUE(Called("StopGroup 0 900"));
  EXPECT_TRUE(Called("StopGroup 2 900"));
  EXPECT_EQ(RunScenes(ToSceneId(OuterSceneType::kPause)), 1) << "on to the title";
}

TEST_F(TalkSceneControlsTest, LeavingAReplayGivesTheGameItsStageBackAndReturns) {
  // Static so that the lambda below can reach it without a capture.
  static CTalkScene* s_main = nullptr;
  auto main = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
  s_main = main.get();
  TalkSceneHooks hooks;
  hooks.mainTalkScene = [](CGameMain*) { return s_main; };
  CTalkScene::InstallHooks(hooks);
  // The main scene has shown no window of its own, so a 1 in its state at the end can come from
  // the restore alone.
  host_->Game().GetSaveData()->GetScriptState()->windowShown = 1;
  host_->Game().AddMainScreenUser();
  host_->Game().BeginReplay();
  // The replay gets a scene of its own, while the main scene waits behind the hook.
  scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, true);
  ShowWindow();
  Talk().SetMenuMode(true);
  Click(CTalkScene::kLeaveReplayButton);
  Frames(6);
  // Leaving a replay stops the music with 400, where leaving for the title uses 900.
  EXPECT_TRUE(Called("StopGroup 0 400"));
  EXPECT_EQ(main->GetState().windowShown, 1) << "restored from the current save";
  EXPECT_FALSE(host_->Game().IsReplaying());
  // The main scene is destroyed at the end of this test, but the hook stays installed until
  // TearDown. Clearing the pointer keeps the hook from returning a destroyed scene.
  s_main = nullptr;
}

TEST_F(TalkSceneControlsTest, TheHintPanelButtonOpensAndClosesThePanelUnlessHintsAreSuppressed) {
  Config().m_Hints = 1;
  ShowWindow();
  EXPECT_TRUE(Talk().GetButton(CTalkScene::kHintPanelButton)->IsDisabled()) << "no hint picture yet";
  scene_->ShowHintPicture("obj\\f000_001.bmp", 1);  // any picture serves
  // The button's disabled state is brought up to date by a frame, not by ShowHintPicture itself.
  Frame();
  ASSERT_FALSE(Talk().GetButton(CTalkScene::kHintPanelButton)->IsDisabled());
  Click(CTalkScene::kHintPanelButton);
  EXPECT_TRUE(scene_->GetHintPanel().IsOpen());
  // The hint flag follows the panel both ways: 1 after opening and 0 after closing.
  EXPECT_EQ(scene_->GetHintFlag(), 1);
  Click(CTalkScene::kHintPanelButton);
  EXPECT_FALSE(scene_->GetHintPanel().IsOpen());
  EXPECT_EQ(scene_->GetHintFlag(), 0);

  // The picture is still loaded here, so it is the suppression that disables the button and leaves
  // the click without effect.
  scene_->SuppressHintPanel(true);
  Frame();
  EXPECT_TRUE(Talk().GetButton(CTalkScene::kHintPanelButton)->IsDisabled()) << "the week flow holds hints back";
  Click(CTalkScene::kHintPanelButton);
  EXPECT_FALSE(scene_->GetHintPanel().IsOpen());
}

}  // namespace
