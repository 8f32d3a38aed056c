// Plays a script for the main game screen's viewer and script-tool modes until the talk scene
// takes this over: one Execute of the interpreter per frame through the command table, the
// script reported to the tool when it opens and recorded as read to its end when it ends.
#pragma once

#include <string>
#include <vector>

#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvTranslatorTable.h"
#include "game/shell/MainGameScreen.h"

class CGameMain;

class CScriptPlayer : public IScriptPlayer, public IAdvScene {
 public:
  explicit CScriptPlayer(CGameMain* game);
  ~CScriptPlayer() override;

  bool OpenScript(const std::string& path) override;
  void Update() override;
  bool IsScriptEnded() override { return m_Ended; }
  std::vector<std::string> GetToolScripts() override;

  std::string GetScriptFileName() override { return m_Control.GetFileName(); }
  IReadTextRecord* GetReadTextRecord() override;

  CAdvCommandControl& GetControl() { return m_Control; }

 private:
  CGameMain* m_Game;
  CAdvTranslatorFactory m_Factory;
  CAdvCommandControl m_Control;
  bool m_Ended = true;
};

// Lends the game object and its main game screen what this room provides: the read ranges,
// the script-tool link's mode and the script player. The program calls it once at start.
void InstallScriptServices();
