// The game test harness: a game object on a real application thread (its window, devices and
// scene manager, under the dummy drivers) that runs a test body in place of the frame loop, and
// the steps such a body drives it with: frames, keys, clicks, and the drawn frame read back.
// Every game test that needs the real program's window uses it; logic without a window runs on
// the headless host (HeadlessGame.h).
//
//   testsupport::TempDir dir;                        // the game's folder for the test
//   gametest::RunWithGame([&](CGameMain& game) {
//     game.ChangeScene(OuterSceneType::kTitleMenu, kNoTransition);
//     gametest::Frame(game);
//     gametest::Click(game, 626, 570);
//     seen = game.GetSceneManager()->GetCurrentSceneId();
//   });
//   EXPECT_EQ(seen, ToSceneId(OuterSceneType::kQuit));
//
// Screens register their families' rows before calling it (the outer scene table is global).
#pragma once

#include <cstdint>
#include <functional>

#include "game/shell/OuterSceneTable.h"
#include "tests/support/ClickTargets.h"

class CGameMain;
class CSceneObject;

namespace gametest {

// Runs body on the application thread with a fresh game object and clean input; every scene
// is left before the game object goes, which writes its saves at exit as the program does.
void RunWithGame(const std::function<void(CGameMain&)>& body);

// One frame as the loop runs it, without pacing and without presenting: the window's messages
// (delivering injected input), new input snapshots, the scenes' update and their draw.
void Frame(CGameMain& game);

// A key or the pointer as the window delivers them at the next Frame.
void InjectKey(CGameMain& game, int key, bool down);
void MoveMouse(CGameMain& game, int x, int y);
// A key down for one frame, then up for the next.
void Tap(CGameMain& game, int key);
// Moves to (x, y), presses and releases the primary button: three frames.
void Click(CGameMain& game, int x, int y);
inline void Click(CGameMain& game, clicks::Point at) { Click(game, at.x, at.y); }

// Runs frames until the scene is current and no change or transition runs; false once limit
// frames have run and a generous deadline (seconds) has passed.
bool FramesUntil(CGameMain& game, OuterSceneType type, int limit = 400);

// The back buffer's pixel (Direct3D's, or the GDI screen's) as 0x00RRGGBB after the last Frame
// (0xDEADBEEF without a renderer).
uint32_t FramePixel(CGameMain& game, int x, int y);

// The game's current outer scene (null when there is none) and the same as the type a test
// expects, null when it is another.
CSceneObject* CurrentOuterScene(CGameMain& game);
template <class Scene>
Scene* CurrentScene(CGameMain& game) {
  return dynamic_cast<Scene*>(CurrentOuterScene(game));
}

}  // namespace gametest
