// A main game screen that does nothing: no game, no talk scene, no event ever defined or started,
// no scene change carried out; only the play data it holds. Stand-ins for tests and benchmarks
// derive from it and override what they drive, so a new operation of the screen is answered in
// one place.
#pragma once

#include <string>

#include "game/shell/data/SaveData.h"
#include "game/week/scene/GameScene.h"

class CInertMainGameScreen : public IMainGameScreen {
 public:
  CGameMain* GetGameMain() override { return nullptr; }
  CPlayData* GetPlayData() override { return &data; }
  CTalkScene* GetTalkScene() override { return nullptr; }
  void ChangeScene(int, int, int) override {}
  void ReturnToFlow() override {}
  void FadeToBlankQuick() override {}
  void FadeToBlankSlow() override {}
  bool IsSceneChanging() override { return false; }
  bool StartEvent(int, int) override { return false; }
  bool StartEventById(int) override { return false; }
  bool StartEventInContext(int, int, int) override { return false; }
  bool IsEventRunning() override { return false; }
  bool IsEventDefined(int, int) override { return false; }
  const EventRecord* FindEvent(int, int) override { return nullptr; }
  const EventRecord* FindEventById(int) override { return nullptr; }
  void ApplyEventFlagsById(int) override {}
  void SetCurrentEvent(const EventRecord*) override {}
  void ShowPanel(int) override {}
  void HideAllPanels() override {}
  void ShowPanelKept(int) override {}
  void DrawPanels() override {}
  bool RunScript(const std::string&) override { return false; }
  void ChangeSceneAndUpdate(int) override {}
  bool IsReplay() override { return false; }
  int GetScriptCounter() override { return 0; }
  void SetScriptCounter(int) override {}
  void Reset() override {}
  CTalkScene* GetPersistentTalkScene() override { return nullptr; }

  CPlayData data;
};
