// The base of the game's scenes: a scene object the scene manager updates and draws, deletable
// through its second base, and the game object it works for. The factory sets the game object
// right after construction, so a constructor must not use it; Start and later may.
#pragma once

#include "engine/foundation/SceneObject.h"

class CGameMain;

class CScene : public CSceneObject, public CDeletable {
 public:
  CScene() = default;
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;
  ~CScene() override;

  void SetGame(CGameMain* game) { m_Game = game; }
  CGameMain* GetGame() const { return m_Game; }

 protected:
  CGameMain* m_Game = nullptr;
};

// The draw shared by the black scenes: the screen cleared to opaque black.
void ClearScreenBlack();
