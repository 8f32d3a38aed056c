// The main game screen as far as the shell needs it so far: the play-through's data, kept
// across the outer scenes, copied into and out of a save, and reset for a new game. The screen
// itself shows black until the week cycle draws in it.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/Scene.h"

class CMainGameScreen : public CScene {
 public:
  // replay: a separate screen that plays one event chain from the replay gallery.
  CMainGameScreen(CGameMain* game, int replay);
  ~CMainGameScreen() override;

  void Draw() override;

  // A new play-through.
  void Reset();
  void SaveState(CSaveData* save);
  void RestoreState(CSaveData* save);
  CPlayData* GetPlayData() { return &m_PlayData; }
  bool IsReplay() const { return m_Replay != 0; }

 private:
  int m_Replay;
  CPlayData m_PlayData;
};

// The rows of the persistent main game screen (handed out again, its users counted) and of a
// replay's own screen.
std::span<const OuterSceneRow> MainGameScreenRows();
