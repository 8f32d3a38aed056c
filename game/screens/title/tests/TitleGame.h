// The title family's screens on the harness's game thread.
#pragma once

#include <functional>

#include "game/screens/title/TitleScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"

inline void RunWithTitleScreens(const std::function<void(CGameMain&)>& body) {
  COuterSceneTable::Add(TitleScreenRows());
  gametest::RunWithGame(body);
}
