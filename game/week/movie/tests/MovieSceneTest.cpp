// The movie scene: skipped without Direct3D (headless host); on the real window it stops the
// game's presenting while the movie plays, ends on cancel, at the end, or at once when the file
// cannot be played, and pauses while the window is inactive.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/movie/MovieScene.h"
#include "game/week/movie/tests/TestOwner.h"
#include "platform/dshow/dshow.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleMovie.h"

namespace {

using testsupport::kVkEscape;

// Only the picture size and the length are set here; the other options, such as the picture rate
// and the tone, keep their MovieOptions defaults.
std::string SmallMovie(double seconds) {
  sampledata::MovieOptions o;
  o.width = 200;
  o.height = 150;
  o.seconds = seconds;
  return sampledata::MakeMovie(o);
}

// Built on the first call and kept for the rest of the run, so the tests share one set of bytes. A
// test that wants different bytes must change a copy.
const std::string& SampleMovie() {
  static const std::string movie = SmallMovie(3.0);
  return movie;
}

// For the tests that need the movie still playing after some frames, however slowly a busy
// machine runs them: half a minute of real time.
const std::string& LongMovie() {
  static const std::string movie = SmallMovie(30.0);
  return movie;
}

// The movie file is there, so a missing file cannot be why it is skipped. Start alone has to
// return to the flow: the count is already 1 before any Step or Update has run.
TEST(MovieSceneHeadlessTest, WithoutDirect3DNoMovieIsOpenedAndTheFlowGoesOn) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("mov.pak"), SampleMovie());
  CHeadlessGame host;
  TestOwner owner(&host.Game());
  {
    // The inner block destroys the scene while the host and the owner still live, so the hook can
    // be looked at afterwards.
    CMovieScene scene(&owner);
    scene.Start();
    EXPECT_EQ(host.Game().GetFrameHook(), &scene);
    EXPECT_EQ(owner.returns, 1);
    EXPECT_TRUE(scene.IsFinished());
    EXPECT_FALSE(scene.GetPlayer().IsOpen());
    EXPECT_TRUE(host.Game().GetDrawFlag()) << "frames go on being presented";
    host.Step();
    scene.Update();
    scene.CheckActive();
    // Still 1: updating a scene that has finished must not return to the flow a second time.
    EXPECT_EQ(owner.returns, 1);
  }
  EXPECT_EQ(host.Game().GetFrameHook(), nullptr) << "the hook goes with the scene";
}

// Results carried out of the RunWithGame callback, because the owner and the scene are locals of
// the callback and are gone when the expectations run.
struct Seen {
  int returns = 0;
  bool drawOffWhilePlaying = false;
  bool drawOnAfter = false;
  // Starts true so that a callback that never wrote it fails the test.
  bool runningAfter = true;
  bool paused = false;
  bool resumed = false;
  // The two positions start unequal, so comparing them fails if neither was ever read.
  int pausedAt = -1;
  int pausedLater = -2;
  bool ended = false;
};

// The scene alone on the real window, as the frame loop runs it: input, the hook, and the update
// only while the window is active.
void PlayFrames(CGameMain& game, CMovieScene& scene, int frames) {
  // The count is an upper limit: once the scene has finished, no further frame is run, not even
  // the game's own input.
  for (int i = 0; i < frames && !scene.IsFinished(); ++i) {
    gametest::Frame(game);
    // Called whether or not the window is active, since this is where an inactive window is
    // noticed; Update is skipped then and could not do it.
    scene.CheckActive();
    if (game.IsWindowActive()) scene.Update();
    // Lets at least a millisecond of real time go by in each frame, so a movie playing by the
    // clock can move on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// No mov.pak is written here. Frame and Update are called directly and not through PlayFrames,
// which would leave out the Update if the window were inactive or the scene had already finished.
TEST(MovieSceneTest, AMissingMovieEndsTheSceneAtTheFirstUpdate) {
  testsupport::TempDir dir;
  Seen seen;
  gametest::RunWithGame([&](CGameMain& game) {
    TestOwner owner(&game);
    CMovieScene scene(&owner);
    scene.Start();
    seen.drawOffWhilePlaying = !game.GetDrawFlag();
    gametest::Frame(game);
    scene.Update();
    seen.returns = owner.returns;
    seen.ended = scene.IsFinished();
    seen.drawOnAfter = game.GetDrawFlag();
  });
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(seen.returns, 1);
  EXPECT_TRUE(seen.drawOnAfter);
}

TEST(MovieSceneTest, CancelEndsTheMovieAndFramesArePresentedAgain) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("mov.pak"), LongMovie());
  Seen seen;
  gametest::RunWithGame([&](CGameMain& game) {
    TestOwner owner(&game);
    CMovieScene scene(&owner);
    scene.Start();
    PlayFrames(game, scene, 10);
    // Read before the key is pressed, which shows that the movie was really playing and that the
    // end seen below comes from the cancel.
    seen.drawOffWhilePlaying = !game.GetDrawFlag() && scene.GetPlayer().IsRunning();
    // The key goes down before the frame, so the game's input picks it up and the scene's Update
    // acts on it within the single frame that follows.
    gametest::InjectKey(game, kVkEscape, true);
    PlayFrames(game, scene, 1);
    gametest::InjectKey(game, kVkEscape, false);
    seen.ended = scene.IsFinished();
    seen.returns = owner.returns;
    seen.drawOnAfter = game.GetDrawFlag();
    seen.runningAfter = scene.GetPlayer().IsRunning();
  });
  EXPECT_TRUE(seen.drawOffWhilePlaying);
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(seen.returns, 1);
  EXPECT_TRUE(seen.drawOnAfter);
  EXPECT_FALSE(seen.runningAfter);
}

// Nothing cancels the movie and it does not reach its end: destroying the scene in the middle of
// playing must by itself turn the game's presenting back on.
TEST(MovieSceneTest, ASceneLeftWhileTheMoviePlaysGivesThePicturesBack) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("mov.pak"), LongMovie());
  bool drawOffWhilePlaying = false, drawOnAfter = false;
  gametest::RunWithGame([&](CGameMain& game) {
    TestOwner owner(&game);
    {
      CMovieScene scene(&owner);
      scene.Start();
      PlayFrames(game, scene, 3);
      drawOffWhilePlaying = !game.GetDrawFlag();
    }
    // Read after the scene's destructor has run but while the game still exists.
    drawOnAfter = game.GetDrawFlag();
  });
  EXPECT_TRUE(drawOffWhilePlaying);
  EXPECT_TRUE(drawOnAfter);
}

TEST(MovieSceneTest, TheMovieEndsAtItsEndAndTheFlowGoesOn) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("mov.pak"), SampleMovie());
  // The switch outlives the game, so it is set before the game starts and put back after the game
  // has ended; otherwise it would carry over to later tests.
  platform::testing::SetMovieFreeRun(true);
  Seen seen;
  gametest::RunWithGame([&](CGameMain& game) {
    TestOwner owner(&game);
    CMovieScene scene(&owner);
    scene.Start();
    // The condition does the work itself: each look runs one frame, so the scene is updated only
    // as long as the wait keeps asking.
    seen.ended = testsupport::WaitUntil([&] {
      PlayFrames(game, scene, 1);
      return scene.IsFinished();
    });
    seen.returns = owner.returns;
    seen.drawOnAfter = game.GetDrawFlag();
  });
  platform::testing::SetMovieFreeRun(false);
  EXPECT_TRUE(seen.ended);
  EXPECT_EQ(seen.returns, 1);
  EXPECT_TRUE(seen.drawOnAfter);
}

TEST(MovieSceneTest, AMinimisedWindowPausesTheMovieAndRestoringItResumesIt) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("mov.pak"), LongMovie());
  Seen seen;
  gametest::RunWithGame([&](CGameMain& game) {
    TestOwner owner(&game);
    CMovieScene scene(&owner);
    scene.Start();
    PlayFrames(game, scene, 20);
    platform::testing::InjectMinimize(game.GetHWnd());
    // The frames after the minimise give CheckActive the chance to see the inactive window and
    // pause the player.
    PlayFrames(game, scene, 2);
    seen.paused = scene.GetPlayer().IsPaused();
    seen.pausedAt = scene.GetPlayer().GetPositionMs();
    // Thirty frames sleep for at least 30 ms in all, time in which a movie that was not really
    // paused would move on from pausedAt.
    PlayFrames(game, scene, 30);
    seen.pausedLater = scene.GetPlayer().GetPositionMs();
    platform::testing::InjectRestore(game.GetHWnd());
    PlayFrames(game, scene, 2);
    seen.resumed = scene.GetPlayer().IsRunning();
    // Guards against a pass for the wrong reason: PlayFrames stops at a finished scene, so the
    // checks mean something only if the scene is still going.
    seen.ended = scene.IsFinished();
  });
  EXPECT_TRUE(seen.paused);
  EXPECT_EQ(seen.pausedLater, seen.pausedAt) << "where it was";
  EXPECT_TRUE(seen.resumed);
  EXPECT_FALSE(seen.ended);
}

// A graph whose position the test sets: the end is judged from it.
class PositionGraph final : public IGraphBuilder, public IMediaControl, public IMediaPosition, public IVideoWindow {
 public:
  // In seconds. It is static because the graph is created through the factory and the test holds
  // no pointer to it.
  static inline REFTIME position = 0;
  // The new object starts with one reference, QueryInterface adds one for the caller and Release
  // drops the first: 1, 2, 1. If the interface is not supported, the count goes from 1 to 0 and
  // the object deletes itself.
  static HRESULT Make(REFIID iid, void** object) {
    auto* graph = new PositionGraph;
    HRESULT hr = graph->QueryInterface(iid, object);
    graph->Release();
    return hr;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // Each base has its own IUnknown and its own address inside the object, so the cast must name
    // the base that was asked for. IUnknown is answered through IGraphBuilder each time, since COM
    // requires one identity pointer per object.
    if (iid == IID_IUnknown || iid == IID_IGraphBuilder) *object = static_cast<IGraphBuilder*>(this);
    if (iid == IID_IMediaControl) *object = static_cast<IMediaControl*>(this);
    if (iid == IID_IMediaPosition) *object = static_cast<IMediaPosition*>(this);
    if (iid == IID_IVideoWindow) *object = static_cast<IVideoWindow*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // The count is kept in a local because the member may not be read once the object has been
    // deleted.
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
  HRESULT Render(IPin*) override { return E_NOTIMPL; }
  // Succeeds without opening anything, so the test needs no movie file.
  HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return S_OK; }
  // The comma operator stores the new state first and then returns S_OK; the methods below that
  // fill an output work the same way.
  HRESULT Run() override { return state = State_Running, S_OK; }
  HRESULT Pause() override { return state = State_Paused, S_OK; }
  HRESULT Stop() override { return state = State_Stopped, S_OK; }
  HRESULT GetState(LONG, OAFilterState* s) override { return *s = state, S_OK; }
  // Three seconds, which puts the expected end at 3000 - 20 = 2980 ms.
  HRESULT get_Duration(REFTIME* t) override { return *t = 3.0, S_OK; }
  HRESULT put_CurrentPosition(REFTIME) override { return S_OK; }
  HRESULT get_CurrentPosition(REFTIME* t) override { return *t = position, S_OK; }
  HRESULT get_StopTime(REFTIME* t) override { return *t = 3.0, S_OK; }
  HRESULT put_StopTime(REFTIME) override { return S_OK; }
  HRESULT put_Rate(double) override { return S_OK; }
  HRESULT get_Rate(double* r) override { return *r = 1.0, S_OK; }
  HRESULT put_Owner(OAHWND) override { return S_OK; }
  HRESULT get_Owner(OAHWND*) override { return S_OK; }
  HRESULT put_WindowStyle(LONG) override { return S_OK; }
  HRESULT put_MessageDrain(OAHWND) override { return S_OK; }
  HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return S_OK; }
  HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return S_OK; }
  HRESULT SetWindowForeground(LONG) override { return S_OK; }
  HRESULT put_AutoShow(LONG) override { return S_OK; }
  HRESULT put_Visible(LONG) override { return S_OK; }
  HRESULT get_Visible(LONG*) override { return S_OK; }

  std::atomic<ULONG> refs{1};
  OAFilterState state = State_Stopped;
};

TEST(MovieSceneTest, TheMovieIsTakenAsEnded20MillisecondsBeforeItsDuration) {
  testsupport::TempDir dir;
  platform::testing::UseFilterGraphFactory(&PositionGraph::Make);
  bool endedEarly = true, endedAt = false;
  gametest::RunWithGame([&](CGameMain& game) {
    TestOwner owner(&game);
    CMovieScene scene(&owner);
    scene.Start();
    // 2.9799 s is 2979 whole milliseconds, one short of the limit, so two frames must pass without
    // an end. At 2.980 s a single frame has to be enough.
    PositionGraph::position = 2.9799;
    PlayFrames(game, scene, 2);
    endedEarly = scene.IsFinished();
    PositionGraph::position = 2.980;
    PlayFrames(game, scene, 1);
    endedAt = scene.IsFinished();
  });
  // The factory is put back only after the game has ended, so that later tests do not get this
  // graph.
  platform::testing::UseFilterGraphFactory(nullptr);
  EXPECT_FALSE(endedEarly) << "2979 ms";
  EXPECT_TRUE(endedAt) << "2980 ms";
}

// Damaged copies of the movie end the scene (at once, or when what plays of them is over).
TEST(MovieSceneTest, ADamagedMovieEndsTheSceneAndNeverHangs) {
  testsupport::TempDir dir;
  platform::testing::SetMovieFreeRun(true);
  const std::string& good = SampleMovie();
  // A copy, because the original is the string shared with the other tests.
  std::string flipped = good;
  // Inverts one byte in every 997, at 100, 1097, 2094 and so on, which leaves the first 100 bytes
  // as they were.
  for (size_t i = 100; i < flipped.size(); i += 997) flipped[i] = static_cast<char>(~flipped[i]);
  // A movie cut off after a third, one with damage scattered through it, and 64 zero bytes that
  // are no movie at all.
  const std::string cases[] = {good.substr(0, good.size() / 3), flipped, std::string(64, '\0')};
  int ended = 0;
  for (const std::string& bytes : cases) {
    testsupport::WriteFileBytes(dir.File("mov.pak"), bytes);
    gametest::RunWithGame([&](CGameMain& game) {
      TestOwner owner(&game);
      CMovieScene scene(&owner);
      scene.Start();
      testsupport::WaitUntil([&] {
        PlayFrames(game, scene, 1);
        return scene.IsFinished();
      });
      // A case counts only if the scene finished, returned to the flow exactly once and left the
      // game presenting; the total must then be 3.
      if (scene.IsFinished() && owner.returns == 1 && game.GetDrawFlag()) ++ended;
    });
  }
  platform::testing::SetMovieFreeRun(false);
  EXPECT_EQ(ended, 3);
}

}  // namespace
