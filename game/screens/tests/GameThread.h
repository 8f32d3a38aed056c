// Runs a test body with a game object on a real application thread (window, devices, scene
// manager), in place of the game's frame loop; and one frame's steps for bodies that drive it.
#pragma once

#include <functional>

class CGameMain;

namespace screentest {

void RunWithGame(const std::function<void(CGameMain&)>& body);

// Pumps the window (delivering injected input), takes new input snapshots, updates the scenes
// and draws them.
void Frame(CGameMain& game);

// Taps a key: down in this frame, up in the next.
void InjectKey(CGameMain& game, int key, bool down);

}  // namespace screentest
