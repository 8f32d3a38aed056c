// The main game screen as the shell sees it: the play-through's data, kept across the outer
// scenes, copied into and out of a save, reset for a new game, and pictured for a save slot.
// The week cycle, a room above the shell, installs the maker of the full screen at program
// start; without it (the shell's own tests) this plain screen stands in: it shows black and, in
// the viewer and script-tool modes, plays the listed scripts in turn through the script player
// the scenario layer registers.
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

// What became of a thumbnail: written at the path, nothing to picture (the plain screen, no
// Direct3D), or a picture that could not be written. Said by the call itself, since any platform
// call made on the way resets the thread's last error.
enum class ScreenshotResult { kWritten, kNothingToPicture, kFailed };

class CMainGameScreen;
using MainGameScreenMaker = std::unique_ptr<CMainGameScreen> (*)(CGameMain* game, int replay);

class CMainGameScreen : public CScene {
 public:
  // replay: a separate screen that plays one event chain from the replay gallery.
  CMainGameScreen(CGameMain* game, int replay);
  ~CMainGameScreen() override;

  void Update() override;
  void Draw() override;

  // A new play-through.
  virtual void Reset();
  virtual void SaveState(CSaveData* save);
  virtual void RestoreState(CSaveData* save);
  // A 200x150 24-bit BMP of the screen at the path.
  virtual ScreenshotResult SaveScreenshot(const std::string& path);
  CPlayData* GetPlayData() { return &m_PlayData; }
  bool IsReplay() const { return m_Replay != 0; }

  // Registered once before the game thread starts.
  static void SetScriptPlayerMaker(ScriptPlayerMaker maker);
  static void SetScreenMaker(MainGameScreenMaker maker);
  // A screen by the installed maker, else the plain one; null when it cannot be made.
  static std::unique_ptr<CMainGameScreen> Make(CGameMain* game, int replay);

 protected:
  int m_Replay;
  CPlayData m_PlayData;

 private:
  // The viewer's and the tool's list, one script after the other; the game quits after the last.
  void _UpdateScriptList(const std::vector<std::string>& scripts);

  std::unique_ptr<IScriptPlayer> m_Player;
  std::vector<std::string> m_ToolScripts;
  bool m_ToolScriptsRead = false;
  int m_ScriptCounter = -1;
};

// The rows of the persistent main game screen (handed out again, its users counted) and of a
// replay's own screen.
std::span<const OuterSceneRow> MainGameScreenRows();
