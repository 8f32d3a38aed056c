// Wraps a screen of the weekly cycle so that it plays inside the talk scene: the talk scene
// takes the frame first (a line waits, a script runs), and draws its pictures and talk window
// around the screen.
#pragma once

#include <memory>

#include "game/week/scene/GameScene.h"

class CSceneAdapter : public CGameScene {
 public:
  // What the adapter does with the talk scene's message window when it starts.
  enum class Window { kLeave, kShow, kHide };

  CSceneAdapter(std::unique_ptr<CGameScene> screen, Window window);
  ~CSceneAdapter() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  CGameScene* GetScreen() const { return m_Screen.get(); }

 protected:
  // Null without an owner.
  CTalkScene* TalkScene() const;

 private:
  std::unique_ptr<CGameScene> m_Screen;
  Window m_Window;
};
