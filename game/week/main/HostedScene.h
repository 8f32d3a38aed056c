// An inner scene made of a screen from a lower room (the flow's choice menu and date card, the
// movie and the staff roll), which know the main game screen only through their own host
// interfaces: the main game screen hands itself to them as that host, and the scene forwards
// every slot of an inner scene to the screen.
#pragma once

#include <memory>
#include <utility>

#include "game/week/scene/GameScene.h"

template <class Screen>
class CHostedScene : public CGameScene {
 public:
  explicit CHostedScene(std::unique_ptr<Screen> screen) : m_Screen(std::move(screen)) {}

  void Start() override { m_Screen->Start(); }
  void Update() override { m_Screen->Update(); }
  void Draw() override { m_Screen->Draw(); }
  void Restore() override { m_Screen->Restore(); }
  void SaveState(CPlayData* data) override { m_Screen->SaveState(data); }
  void LoadState(CPlayData* data) override { m_Screen->LoadState(data); }
  void Refresh() override { m_Screen->Refresh(); }

  Screen& GetScreen() const { return *m_Screen; }

 private:
  std::unique_ptr<Screen> m_Screen;
};
