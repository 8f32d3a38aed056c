// The main game screen as the week benchmarks' screens see it: the play data given, a talk scene
// of its own, and nothing behind the rest (no event is ever defined or started, no scene
// changes). A benchmark that needs more overrides what it drives.
#pragma once

#include <memory>
#include <string>

#include "game/scenario/talk/TalkScene.h"
#include "game/week/scene/GameScene.h"

namespace bench {

class MainScreen : public IMainGameScreen {
 public:
  MainScreen(CGameMain& game, CPlayData& data)
      : m_Game(game), m_Data(data), m_Talk(std::make_unique<CTalkScene>(&game, nullptr, false)) {}
  virtual ~MainScreen() = default;

  CGameMain* GetGameMain() override { return &m_Game; }
  CPlayData* GetPlayData() override { return &m_Data; }
  CTalkScene* GetTalkScene() override { return m_Talk.get(); }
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
  bool RunScript(const std::string& path) override { return m_Talk->OpenScript(path); }
  void ChangeSceneAndUpdate(int) override {}
  bool IsReplay() override { return false; }
  int GetScriptCounter() override { return 0; }
  void SetScriptCounter(int) override {}
  void Reset() override {}
  CTalkScene* GetPersistentTalkScene() override { return m_Talk.get(); }

 protected:
  CGameMain& m_Game;
  CPlayData& m_Data;
  std::unique_ptr<CTalkScene> m_Talk;
};

}  // namespace bench
