/*
 * Checks the adapter, the nested container and the test screen with small scenes that write their
 * calls into one shared log. Comparing the whole log shows the order of the calls and also that no
 * others were made. A headless game supplies the play data and a real talk scene.
 */
#include <gtest/gtest.h>
#include "game/shell/data/PlayDataKeys.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/scene/NestedGameScene.h"
#include "game/week/scene/SceneAdapter.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"

namespace {

// The int a counting screen saves its progress in: any a scene of the week may use.
constexpr int kCountingProgressInt = pd::kWeeklyEventStep;

// Counts what is asked of it and names itself in a shared log.
class CountingScreen : public CGameScene {
 public:
  // The log belongs to the fixture and must outlive the screen, which keeps only the pointer.
  CountingScreen(std::vector<std::string>* log, int id) : m_Log(log), m_Id(id) {}
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void Draw() override { Note("draw"); }
  // The id is part of the value, so a test can tell whose progress was saved: screen 3 writes 103
  // and later logs "3 load 103".
  void SaveState(CPlayData* data) override { data->SetInt(kCountingProgressInt, 100 + m_Id); }
  void LoadState(CPlayData* data) override { Note("load " + std::to_string(data->GetInt(kCountingProgressInt))); }
  void Refresh() override { Note("refresh"); }

 private:
  void Note(const std::string& what) { m_Log->push_back(std::to_string(m_Id) + " " + what); }
  std::vector<std::string>* m_Log;
  int m_Id;
};

// Makes types 0 to 4 and uses the type as the screen's id, so each log entry names the sub-scene
// it came from.
class CountingFactory : public ISceneFactory {
 public:
  explicit CountingFactory(std::vector<std::string>* log) : m_Log(log) {}
  CSceneObject* Create(int type) override { return type >= 0 && type < 5 ? new CountingScreen(m_Log, type) : nullptr; }
  // The cast goes sideways from one base of CGameScene to the other; if it fails it gives null,
  // and deleting null does nothing.
  void Destroy(CSceneObject* object) override { delete dynamic_cast<CDeletable*>(object); }

 private:
  std::vector<std::string>* m_Log;
};

// The members are built in this order: screen_ takes host_, so it must stay below it.
class InnerScenes : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  CHeadlessGame host_;
  CTestMainGameScreen screen_{host_};
  std::vector<std::string> log_;
};

// A frame taken by the talk scene must stop the screen's update but not its drawing.
TEST_F(InnerScenes, AnAdapterLeavesTheScreenUnupdatedInAFrameTheTalkSceneTakes) {
  CSceneAdapter adapter(std::make_unique<CountingScreen>(&log_, 7), CSceneAdapter::Window::kShow);
  adapter.SetOwner(&screen_);
  adapter.Start();
  EXPECT_EQ(adapter.GetScreen()->GetOwner(), &screen_) << "the screen gets the adapter's owner";
  EXPECT_EQ(screen_.GetTalkScene()->GetState().windowShown, 1);
  // Drops "7 start", so that the final comparison covers only the frame under test.
  log_.clear();

  // A script wait: the talk scene takes the frames.
  screen_.GetTalkScene()->SetWaitState(10, true, false, false, false);
  // Confirms that the wait really takes frames; otherwise a missing "7 update" below would prove
  // nothing about the adapter.
  ASSERT_TRUE(screen_.GetTalkScene()->UpdateFrame());
  adapter.Update();
  adapter.Draw();
  EXPECT_EQ(log_, (std::vector<std::string>{"7 draw"}));
}

// The window is shown beforehand so that kLeave has something to preserve: the state stays 1 after
// the first adapter starts and becomes 0 after the second.
TEST_F(InnerScenes, AnAdapterHidesOrLeavesTheMessageWindowAsItsKindSays) {
  screen_.GetTalkScene()->ShowMessageWindow();
  CSceneAdapter leave(std::make_unique<CountingScreen>(&log_, 1), CSceneAdapter::Window::kLeave);
  leave.SetOwner(&screen_);
  leave.Start();
  EXPECT_EQ(screen_.GetTalkScene()->GetState().windowShown, 1);
  CSceneAdapter hide(std::make_unique<CountingScreen>(&log_, 2), CSceneAdapter::Window::kHide);
  hide.SetOwner(&screen_);
  hide.Start();
  EXPECT_EQ(screen_.GetTalkScene()->GetState().windowShown, 0);
}

// Saves from one container and loads into another that shares nothing with it but the play data
// and the log.
TEST_F(InnerScenes, AContainerComesBackFromASaveStraightIntoItsSubScene) {
  // The hub's sub-scene int, as any container's.
  constexpr int kTypeInt = pd::kHubSubScene;
  CNestedGameScene saved(std::make_unique<CountingFactory>(&log_), kTypeInt);
  saved.SetOwner(&screen_);
  saved.Start();
  saved.Update();
  saved.ChangeSubScene(3, 1, 15);
  // This update brings sub-scene 3 in. SaveState asks the current sub-scene for its progress, so
  // without it the 103 expected below might not be written.
  saved.Update();
  CPlayData data;
  saved.SaveState(&data);
  EXPECT_EQ(data.GetInt(kTypeInt), 3);
  EXPECT_EQ(data.GetInt(kCountingProgressInt), 103) << "the sub-scene adds its own progress";

  log_.clear();
  CNestedGameScene loaded(std::make_unique<CountingFactory>(&log_), kTypeInt);
  loaded.SetOwner(&screen_);
  // Start is not called first: LoadState alone has to bring up the sub-scene, and a pass through
  // sub-scene 0 would show in the log as "0 start".
  loaded.LoadState(&data);
  EXPECT_EQ(loaded.GetCurrentType(), 3);
  EXPECT_FALSE(loaded.GetManager().IsBusy()) << "no transition runs";
  // Started and run for one frame before its progress comes back.
  EXPECT_EQ(log_, (std::vector<std::string>{"3 start", "3 update", "3 load 103"}));
  loaded.Refresh();
  EXPECT_EQ(log_.back(), "3 refresh");
}

// Each change must appear both in the play data, which holds only the latest type, and in the
// list, which keeps them in order with their transition and frames.
TEST_F(InnerScenes, TheScreensStandInRecordsChangesInPlayData) {
  screen_.FadeToBlankQuick();
  EXPECT_EQ(host_.PlayData().GetInt(pd::kInnerScene), 1);
  screen_.ReturnToFlow();
  EXPECT_EQ(host_.PlayData().GetInt(pd::kInnerScene), 0);
  EXPECT_EQ(screen_.changes, (std::vector<CTestMainGameScreen::Change>{{1, 1, 30}, {0, 0, 0}}));
  // A fresh talk scene has no script: it ends at its first step, and nothing runs then.
  screen_.Step();
  EXPECT_FALSE(screen_.IsEventRunning());
}

}  // namespace
