// The main game screen as far as the shell needs it so far: the play-through's data, kept
// across the outer scenes, copied into and out of a save, and reset for a new game. The screen
// itself shows black until the week cycle draws in it; in the viewer and script-tool modes it
// plays the listed scripts in turn through the script player the scenario layer registers.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/shell/OuterSceneTable.h"
#include "game/shell/Scene.h"
#include "game/shell/data/SaveData.h"

// Plays one script at a time for the screen.
class IScriptPlayer {
 public:
  // False when the script cannot be played; it then counts as ended.
  virtual bool OpenScript(const std::string& path) = 0;
  // One frame of playing.
  virtual void Update() = 0;
  virtual bool IsScriptEnded() = 0;
  // The scripts the script tool names, in playing order (empty outside tool mode).
  virtual std::vector<std::string> GetToolScripts() = 0;
  virtual ~IScriptPlayer() = default;
};

using ScriptPlayerMaker = std::unique_ptr<IScriptPlayer> (*)(CGameMain* game);

class CMainGameScreen : public CScene {
 public:
  // replay: a separate screen that plays one event chain from the replay gallery.
  CMainGameScreen(CGameMain* game, int replay);
  ~CMainGameScreen() override;

  void Update() override;
  void Draw() override;

  // A new play-through.
  void Reset();
  void SaveState(CSaveData* save);
  void RestoreState(CSaveData* save);
  CPlayData* GetPlayData() { return &m_PlayData; }
  bool IsReplay() const { return m_Replay != 0; }

  // Registered once before the game thread starts.
  static void SetScriptPlayerMaker(ScriptPlayerMaker maker);

 private:
  // The viewer's and the tool's list, one script after the other; the game quits after the last.
  void _UpdateScriptList(const std::vector<std::string>& scripts);

  int m_Replay;
  CPlayData m_PlayData;
  std::unique_ptr<IScriptPlayer> m_Player;
  std::vector<std::string> m_ToolScripts;
  bool m_ToolScriptsRead = false;
  int m_ScriptCounter = -1;
};

// The rows of the persistent main game screen (handed out again, its users counted) and of a
// replay's own screen.
std::span<const OuterSceneRow> MainGameScreenRows();
