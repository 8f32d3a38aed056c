// The game's current outer scene as the type a test expects, or null when it is another.
#pragma once

#include "game/shell/GameMain.h"

template <class Scene>
Scene* CurrentScene(CGameMain& game) {
  return dynamic_cast<Scene*>(game.GetSceneManager()->GetCurrentScene());
}
