#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

#include "engine/scene/tests/SceneProbe.h"
#include "engine/foundation/tests/LogCapture.h"

namespace {

// Names every scene it makes "<id>.<how many of that id so far>", so that a test tells a scene
// made again from the one that stayed alive; a scene may be given an action for its Start.
class CProbeSceneFactory : public ISceneFactory {
 public:
  explicit CProbeSceneFactory(EventLog& log) : m_Log(log) {}

  CSceneObject* Create(int type) override {
    if (type == INT_MAX || refused.count(type) != 0) return nullptr;
    auto* scene = new CStartingProbe(m_Log, std::to_string(type) + "." + std::to_string(++m_Made[type]));
    scene->onStart = onStart[type];
    return scene;
  }
  void Destroy(CSceneObject* object) override {
    ++destroyed;
    delete object;
  }

  std::map<int, std::function<void()>> onStart;
  std::set<int> refused;  // types it has no maker for
  int destroyed = 0;

 private:
  class CStartingProbe : public CProbe {
   public:
    using CProbe::CProbe;
    void Start() override {
      CProbe::Start();
      if (!onStart) return;
      onStart();
      Log("started " + GetName());  // the scene must still be there
    }
    std::function<void()> onStart;
  };

  EventLog& m_Log;
  std::map<int, int> m_Made;
};

std::string NameOf(CSceneObject* scene) {
  return scene != nullptr ? static_cast<CProbe*>(scene)->GetName() : "none";
}

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest() { manager.SetSceneFactory(&factory); }

  // A command followed by the instant transition, run by one update.
  void Go(void (CSceneManager::*command)(int), int sceneId) {
    (manager.*command)(sceneId);
    manager.StartTransition(0, 0);
    manager.Update();
  }
  void Pop() {
    manager.PopScene();
    manager.StartTransition(0, 0);
    manager.Update();
  }
  std::string Current() const { return NameOf(manager.GetCurrentScene()); }

  EventLog log;
  CProbeSceneFactory factory{log};
  CSceneManager manager;  // after the factory, which must outlive it
};

TEST_F(SceneManagerTest, CommandsQueuedInOneFrameAllRunAtTheNextUpdate) {
  manager.ChangeScene(1);
  manager.StartTransition(0, 0);
  manager.PushScene(2);
  manager.StartTransition(0, 0);
  manager.CallScene(3);
  manager.StartTransition(0, 0);
  EXPECT_EQ(manager.GetCurrentSceneId(), INT_MAX);
  EXPECT_TRUE(log.empty());
  manager.Update();
  EXPECT_EQ(manager.GetCurrentSceneId(), 3);
  EXPECT_EQ(Only(log, "start "), (EventLog{"start 1.1", "start 2.1", "start 3.1"}));
  // 1 stays alive, suspended under the push; 2 was called away from and is gone.
  EXPECT_EQ(factory.destroyed, 1);
  EXPECT_EQ(Only(log, "update "), (EventLog{"update 3.1"}));
  Pop();
  EXPECT_EQ(Current(), "2.2");
  Pop();
  EXPECT_EQ(Current(), "1.1");
}

TEST_F(SceneManagerTest, PoppingAnEmptyStackChangesNothing) {
  Go(&CSceneManager::ChangeScene, 1);
  CSceneObject* scene = manager.GetCurrentScene();
  Pop();
  EXPECT_EQ(manager.GetCurrentSceneId(), 1);
  EXPECT_EQ(manager.GetCurrentScene(), scene);
  EXPECT_EQ(factory.destroyed, 0);
}

TEST(SceneManager, ComingBackFromACallMakesTheSceneAgainAndFromAPushResumesIt) {
  struct Case {
    void (CSceneManager::*away)(int);
    const char* back;
    int destroyed;
  } cases[] = {
      {&CSceneManager::CallScene, "1.2", 2},
      {&CSceneManager::PushScene, "1.1", 1},
  };
  for (const Case& c : cases) {
    EventLog log;
    CProbeSceneFactory factory(log);
    CSceneManager manager;
    manager.SetSceneFactory(&factory);
    for (void (CSceneManager::*command)(int) : {&CSceneManager::ChangeScene, c.away}) {
      (manager.*command)(command == c.away ? 2 : 1);
      manager.StartTransition(0, 0);
      manager.Update();
    }
    EXPECT_EQ(manager.GetCurrentSceneId(), 2);
    manager.PopScene();
    manager.StartTransition(0, 0);
    manager.Update();
    EXPECT_EQ(manager.GetCurrentSceneId(), 1);
    EXPECT_EQ(NameOf(manager.GetCurrentScene()), c.back);
    manager.Update();
    EXPECT_EQ(factory.destroyed, c.destroyed) << c.back;
    log.clear();
    manager.Update();
    manager.Draw();
    EXPECT_EQ(log, (EventLog{"update " + std::string(c.back), "draw " + std::string(c.back)}));
  }
}

TEST_F(SceneManagerTest, ClearingTheStackLeavesEveryScene) {
  Go(&CSceneManager::ChangeScene, 1);
  Go(&CSceneManager::PushScene, 2);
  Go(&CSceneManager::CallScene, 3);
  manager.ClearStack();
  manager.Update();
  EXPECT_EQ(manager.GetCurrentSceneId(), 3);
  EXPECT_FALSE(manager.IsIdle());  // 1 and 3 wait for a transition to take them
  EXPECT_EQ(Current(), "3.1");
  manager.StartTransition(0, 0);
  manager.Update();
  EXPECT_TRUE(manager.IsIdle());
  EXPECT_EQ(factory.destroyed, 3);
  Pop();  // the stack is empty
  EXPECT_EQ(manager.GetCurrentSceneId(), 3);
  Go(&CSceneManager::ChangeScene, 4);
  EXPECT_EQ(factory.destroyed, 3);
  EXPECT_EQ(Current(), "4.1");
}

TEST_F(SceneManagerTest, ChangingToTheCurrentIdMakesAFreshScene) {
  Go(&CSceneManager::ChangeScene, 1);
  Go(&CSceneManager::ChangeScene, 1);
  EXPECT_EQ(Current(), "1.2");
  EXPECT_EQ(factory.destroyed, 1);
}

// Whatever the command, a scene the factory cannot make leaves the caller current and running,
// its stack as it was, and says so once.
TEST(SceneManager, ASceneThatCannotBeMadeLeavesTheCallerRunning) {
  struct Case {
    const char* name;
    void (CSceneManager::*command)(int);  // null: a pop back to a called scene
  } cases[] = {
      {"change", &CSceneManager::ChangeScene},
      {"call", &CSceneManager::CallScene},
      {"push", &CSceneManager::PushScene},
      {"pop", nullptr},
  };
  for (const Case& c : cases) {
    EventLog log;
    CProbeSceneFactory factory(log);
    CSceneManager manager;
    manager.SetSceneFactory(&factory);
    auto run = [&](void (CSceneManager::*command)(int), int id) {
      if (command != nullptr)
        (manager.*command)(id);
      else
        manager.PopScene();
      manager.StartTransition(1, 15);  // as the game asks: a transition that finds no new scene
      manager.Update();
    };
    run(&CSceneManager::ChangeScene, 1);
    if (c.command == nullptr) run(&CSceneManager::CallScene, 2);
    const std::string caller = NameOf(manager.GetCurrentScene());
    const int callerId = manager.GetCurrentSceneId();
    factory.refused = {1, 9};
    {
      LogCapture said;
      run(c.command, 9);
      EXPECT_EQ(said.lines.size(), 1u) << c.name;
      EXPECT_EQ(said.CountFrom("CSceneManager"), 1u) << c.name;
    }
    EXPECT_EQ(manager.GetCurrentSceneId(), callerId) << c.name;
    EXPECT_EQ(NameOf(manager.GetCurrentScene()), caller) << c.name;
    manager.FinishTransition();
    manager.Update();
    log.clear();
    manager.Update();
    manager.Draw();
    EXPECT_EQ(log, (EventLog{"update " + caller, "draw " + caller})) << c.name;
    EXPECT_EQ(factory.destroyed, c.command == nullptr ? 1 : 0) << c.name;  // only the first 1
    // The stack is as it was: a pop goes back only where a successful call went from.
    factory.refused.clear();
    run(nullptr, 0);
    EXPECT_EQ(NameOf(manager.GetCurrentScene()), c.command == nullptr ? "1.2" : caller) << c.name;
  }
}

TEST_F(SceneManagerTest, AManagerAskedToLeaveForAnUnmadeSceneEndsUpWithNone) {
  manager.SetLeaveForUnmadeScene(true);
  Go(&CSceneManager::ChangeScene, 1);
  factory.refused = {0};
  {
    LogCapture said;
    Go(&CSceneManager::ChangeScene, 0);
    EXPECT_TRUE(said.lines.empty());
  }
  EXPECT_EQ(manager.GetCurrentSceneId(), 0);
  EXPECT_EQ(manager.GetCurrentScene(), nullptr);
  EXPECT_TRUE(manager.IsIdle());
  EXPECT_EQ(factory.destroyed, 1);
  log.clear();
  manager.Update();
  manager.Draw();
  EXPECT_TRUE(log.empty()) << "the caller has gone";
  Go(&CSceneManager::ChangeScene, 2);
  EXPECT_EQ(Current(), "2.1");
}

TEST_F(SceneManagerTest, ResetDropsWhatIsQueuedAndEveryScene) {
  Go(&CSceneManager::ChangeScene, 1);
  Go(&CSceneManager::PushScene, 2);
  manager.ChangeScene(3);
  manager.Reset();
  EXPECT_EQ(manager.GetCurrentSceneId(), INT_MAX);
  manager.Update();
  EXPECT_TRUE(manager.IsIdle());
  EXPECT_EQ(factory.destroyed, 2);
  Pop();  // the stack went with the reset
  EXPECT_EQ(manager.GetCurrentSceneId(), INT_MAX);
}

TEST_F(SceneManagerTest, CommandsQueuedWhileTheWalkRunsRunInTheSameUpdate) {
  factory.onStart[1] = [&] {
    manager.PushScene(2);
    manager.StartTransition(0, 0);
  };
  Go(&CSceneManager::ChangeScene, 1);
  EXPECT_EQ(manager.GetCurrentSceneId(), 2);
  EXPECT_EQ(Only(log, "update "), (EventLog{"update 2.1"}));
}

TEST_F(SceneManagerTest, ResetFromAStartingSceneDestroysNothingUnderIt) {
  factory.onStart[2] = [&] { manager.Reset(); };
  Go(&CSceneManager::ChangeScene, 1);
  Go(&CSceneManager::ChangeScene, 2);
  EXPECT_EQ(manager.GetCurrentSceneId(), INT_MAX);
  EXPECT_TRUE(manager.IsIdle());
  EXPECT_EQ(factory.destroyed, 2);
}

TEST_F(SceneManagerTest, DestructionGivesEverySceneBackToTheFactory) {
  {
    CSceneManager local;
    local.SetSceneFactory(&factory);
    local.ChangeScene(1);
    local.StartTransition(0, 0);
    local.PushScene(2);
    local.StartTransition(0, 0);
    local.Update();
    local.ChangeScene(3);
    local.Update();
  }
  EXPECT_EQ(factory.destroyed, 3);
}

TEST_F(SceneManagerTest, RestoreReachesEveryScene) {
  Go(&CSceneManager::ChangeScene, 1);
  Go(&CSceneManager::PushScene, 2);
  log.clear();
  manager.RestoreDevice();
  EXPECT_EQ(log, (EventLog{"restore 1.1", "restore 2.1"}));
}

// With a player that makes every transition: what the player sees of a push and its pop.
class SceneManagerTransitionTest : public ::testing::Test {
 protected:
  SceneManagerTransitionTest() : manager(std::make_unique<CRecordingPlayer>(log)) {
    manager.SetSceneFactory(&factory);
  }

  EventLog Frame() {
    log.clear();
    manager.Update();
    manager.Draw();
    return log;
  }

  EventLog log;
  CProbeSceneFactory factory{log};
  CSceneManager manager;
};

TEST_F(SceneManagerTransitionTest, TransitionStepsInTheUpdateThatStartsIt) {
  manager.ChangeScene(1);
  manager.StartTransition(5, 60);
  EventLog draws;
  for (int frame = 0; frame < 61; ++frame)
    for (const std::string& line : Only(Frame(), "transition ")) draws.push_back(line);
  ASSERT_EQ(draws.size(), 59u);
  EXPECT_EQ(draws.front(), "transition 17");
  EXPECT_EQ(draws.back(), "transition 1006");
  EXPECT_FALSE(manager.IsBusy());
}

TEST_F(SceneManagerTransitionTest, PushedSceneShowsOnlyInTheOldPictureAndComesBackInTheNew) {
  manager.ChangeScene(1);
  manager.StartTransition(0, 0);
  manager.Update();
  manager.PushScene(2);
  manager.StartTransition(5, 2);
  // The pushed-away scene stands still from the start of the transition.
  EXPECT_EQ(Frame(), (EventLog{"start 2.1", "create 5", "update 2.1", "old{", "draw 1.1", "}old",
                               "new{", "draw 2.1", "}new", "transition 512"}));
  EXPECT_TRUE(manager.IsBusy());
  EXPECT_EQ(Frame(), (EventLog{"update 2.1", "release", "draw 2.1"}));
  manager.PopScene();
  manager.StartTransition(5, 2);
  // Still disabled, yet running and in the new picture while it comes back.
  EXPECT_EQ(Frame(), (EventLog{"create 5", "update 2.1", "update 1.1", "old{", "draw 2.1", "}old",
                               "new{", "draw 1.1", "}new", "transition 512"}));
  EXPECT_EQ(Frame(), (EventLog{"update 2.1", "update 1.1", "release", "draw 1.1"}));
  EXPECT_EQ(Frame(), (EventLog{"delete 2.1", "update 1.1", "draw 1.1"}));
}

}  // namespace
