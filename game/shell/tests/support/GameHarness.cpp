/*
 * Runs a test body inside a live game and lets it step that game by hand. RunWithGame starts an
 * app whose Main builds a game object, and the body takes the place of the game's own frame loop.
 * Nothing advances by itself there: the body injects input and calls Frame, or a helper built on
 * it, to have that input read and the scenes updated and drawn.
 */
#include "game/shell/tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/foundation/ThreadList.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/GDIScreen.h"
#include "game/shell/GameMain.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/WaitUntil.h"

namespace gametest {
namespace {

// Longer than any test body takes on a machine other jobs keep busy.
constexpr double kBodySeconds = 300;

// The frame loop is replaced by the body: a game object whose Main runs the body instead.
class BodyGame : public CGameMain {
 public:
  explicit BodyGame(const std::function<void(CGameMain&)>& body) : m_Body(body) {}
  void Main() override { m_Body(*this); }

 private:
  // Refers to the caller's function without copying it, so that function must outlive the run.
  const std::function<void(CGameMain&)>& m_Body;
};

class BodyApp : public CFullScreenApp {
 public:
  explicit BodyApp(const std::function<void(CGameMain&)>& body) : m_Body(body) {}
  // Stops the app here, while done and the Main override still exist; Main uses both.
  ~BodyApp() override {
    RequestStop();
    Stop();
  }
  void Main() override {
    {
      BodyGame game(m_Body);
      game.Run();
      // The scenes go while the game object is still alive. The block then destroys the game
      // before done is set, so the waiting test never overtakes its destructor.
      game.GetSceneManager()->Reset();
    }
    done = true;
  }
  std::atomic<bool> done{false};

 private:
  const std::function<void(CGameMain&)>& m_Body;
};

}  // namespace

void RunWithGame(const std::function<void(CGameMain&)>& body) {
  platform::testing::ResetInputState();
  BodyApp app(body);
  ASSERT_TRUE(app.Run());
  // A failed ASSERT returns from this function only, skipping the two calls below and leaving the
  // stop to BodyApp's destructor; the calling test runs on.
  ASSERT_TRUE(testsupport::WaitUntil([&app] { return app.done.load(); }, kBodySeconds)) << "the body never ended";
  app.Quit();
  GetThreadList().WaitAll();
}

void Frame(CGameMain& game) {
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

void MoveMouse(CGameMain& game, int x, int y) { platform::testing::InjectMouseMove(game.GetHWnd(), x, y); }

// Press and release get a frame each, so one input update never has to take in both.
void Tap(CGameMain& game, int key) {
  InjectKey(game, key, true);
  Frame(game);
  InjectKey(game, key, false);
  Frame(game);
}

CSceneObject* CurrentOuterScene(CGameMain& game) { return game.GetSceneManager()->GetCurrentScene(); }

void Click(CGameMain& game, int x, int y) {
  MoveMouse(game, x, y);
  Frame(game);
  platform::testing::InjectMouseButton(game.GetHWnd(), platform::testing::kLeft, true, x, y);
  Frame(game);
  platform::testing::InjectMouseButton(game.GetHWnd(), platform::testing::kLeft, false, x, y);
  Frame(game);
}

bool FramesUntil(CGameMain& game, OuterSceneType type, int limit) {
  // What a scene waits for (a loading thread, a fade on the clock) may lag the frames on a busy
  // machine: the limit of frames counts only once the deadline has passed too.
  const double deadline = testsupport::MonotonicNow() + testsupport::kWaitSeconds;
  for (int i = 0;; ++i) {
    // Tested before a frame is run: a scene already current and idle returns true with no frame,
    // even at limit 0.
    if (game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(type) && !game.IsSceneBusy()) return true;
    if (i >= limit && testsupport::MonotonicNow() >= deadline) return false;
    Frame(game);
  }
}

uint32_t FramePixel(CGameMain& game, int x, int y) {
  CScreenRenderer* renderer = game.GetRenderer();
  if (renderer == nullptr) return 0xDEADBEEFu;
  if (CD3DScreenRenderer* direct3D = renderer->AsDirect3D())
    return graphicstest::BackBufferPixel(direct3D->GetDevice(), x, y);
  CSoftScreenRenderer* soft = renderer->AsSoftware();
  CSurface* picture = soft != nullptr ? soft->GetScreen()->GetSurface() : nullptr;
  // The mask clears the top byte, so no pixel read here can equal 0xDEADBEEF, whose top byte is
  // 0xDE.
  return picture != nullptr ? picture->GetPixel(x, y) & 0xFFFFFFu : 0xDEADBEEFu;
}

}  // namespace gametest
