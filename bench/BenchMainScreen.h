// The main game screen as the week benchmarks' screens see it: the play data given, a talk scene
// of its own, and nothing behind the rest (no event is ever defined or started, no scene
// changes). A benchmark that needs more overrides what it drives.
#pragma once

#include <memory>
#include <string>

#include "game/scenario/talk/TalkScene.h"
#include "game/week/scene/tests/support/InertMainGameScreen.h"

namespace bench {

class MainScreen : public CInertMainGameScreen {
 public:
  MainScreen(CGameMain& game, CPlayData& data)
      : m_Game(game), m_Data(data), m_Talk(std::make_unique<CTalkScene>(&game, nullptr, false)) {}
  virtual ~MainScreen() = default;

  CGameMain* GetGameMain() override { return &m_Game; }
  CPlayData* GetPlayData() override { return &m_Data; }
  CTalkScene* GetTalkScene() override { return m_Talk.get(); }
  bool RunScript(const std::string& path) override { return m_Talk->OpenScript(path); }
  CTalkScene* GetPersistentTalkScene() override { return m_Talk.get(); }

 protected:
  CGameMain& m_Game;
  CPlayData& m_Data;
  std::unique_ptr<CTalkScene> m_Talk;
};

}  // namespace bench
