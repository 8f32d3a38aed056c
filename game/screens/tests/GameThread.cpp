/*
 * Runs a test body on an application thread while the calling thread waits. RunWithGame starts a
 * BodyApp, whose Main builds a BodyGame, whose own Main calls the body; the done flag carries the
 * end back to the caller.
 */
#include "game/screens/tests/GameThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "engine/foundation/ThreadList.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/screens/OuterScreens.h"
#include "game/shell/GameMain.h"
#include "platform/window/TestSeam.h"

namespace screentest {
namespace {

class BodyGame : public CGameMain {
 public:
  explicit BodyGame(const std::function<void(CGameMain&)>& body) : m_Body(body) {}
  void Main() override { m_Body(*this); }

 private:
  const std::function<void(CGameMain&)>& m_Body;
};

class BodyApp : public CFullScreenApp {
 public:
  explicit BodyApp(const std::function<void(CGameMain&)>& body) : m_Body(body) {}
  // Stops the thread while done and m_Body still exist, also when a failed ASSERT leaves
  // RunWithGame early.
  ~BodyApp() override {
    RequestStop();
    Stop();
  }
  void Main() override {
    {
      BodyGame game(m_Body);
      game.Run();
      // Scenes go while the game they belong to still exists.
      game.GetSceneManager()->Reset();
    }
    // Set after the inner block, so the waiter sees it only once the game is destroyed.
    done = true;
  }
  std::atomic<bool> done{false};

 private:
  const std::function<void(CGameMain&)>& m_Body;
};

}  // namespace

void RunWithGame(const std::function<void(CGameMain&)>& body) {
  RegisterOuterScreens();
  platform::testing::ResetInputState();
  BodyApp app(body);
  ASSERT_TRUE(app.Run());
  // 120000 sleeps of 1 ms give the body at least two minutes.
  for (int i = 0; i < 120000 && !app.done; ++i) usleep(1000);
  ASSERT_TRUE(app.done.load());
  app.Quit();
  GetThreadList().WaitAll();
}

void Frame(CGameMain& game) {
  // Called for its pumping, so injected keys arrive before UpdateInput; the result is ignored.
  game.IsRunning();
  game.UpdateInput();
  game.GetSceneManager()->Update();
  CScreenRenderer* renderer = game.GetRenderer();
  if (renderer->BeginScene()) {
    game.GetSceneManager()->Draw();
    renderer->EndScene();
  }
}

void InjectKey(CGameMain& game, int key, bool down) { platform::testing::InjectKey(game.GetHWnd(), key, down); }

}  // namespace screentest
