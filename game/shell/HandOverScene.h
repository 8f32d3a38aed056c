// The four scenes that only hand over to another scene or end the program. Each waits while a
// transition into it still runs, then acts on every idle frame while it is current; its queued
// change leaves it at the scene manager's next update.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"
#include "game/shell/Scene.h"

// Draws black and waits for an idle scene manager before acting.
class CHandOverScene : public CScene {
 public:
  void Update() override;
  void Draw() override;

 protected:
  virtual void Act() = 0;
};

// Asks the application to quit.
class CQuitScene : public CHandOverScene {
 protected:
  void Act() override;
};

// A new game: the persistent main game screen.
class CStartGameScene : public CHandOverScene {
 protected:
  void Act() override;
};

// A replay: a fresh main game screen of its own.
class CStartReplayScene : public CHandOverScene {
 protected:
  void Act() override;
};

// Continue or load: the persistent main game screen, rebuilt from the current save data.
class CResumeGameScene : public CHandOverScene {
 protected:
  void Act() override;
};

// The rows of the quit and hand-over scenes.
std::span<const OuterSceneRow> HandOverSceneRows();
