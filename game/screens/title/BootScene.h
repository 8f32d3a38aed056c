// The black scenes of the start-up chain: the boot scene, the program's first, hands over to
// the logo; the pause, also reached after an ending and when the player leaves to the title,
// hands over to the title animation. Each asks once the scene manager is idle.
#pragma once

#include "game/shell/Scene.h"

class CBootScene : public CScene {
 public:
  void Update() override;
  void Draw() override;
};

class CPauseScene : public CScene {
 public:
  void Update() override;
  void Draw() override;
};
