// The outer scene factory: the game object's scene manager asks it for a scene by type when it
// enters one and gives the scene back when it leaves. It makes what the outer scene table's row
// of the type makes; a type without a row, or whose maker yields nothing, yields null.
#pragma once

#include "engine/scene/SceneManager.h"
#include "game/shell/OuterSceneTable.h"

class CGameMain;
class CScene;

class CSceneFactory : public ISceneFactory {
 public:
  CSceneFactory() = default;
  ~CSceneFactory() override;

  void SetOwner(CGameMain* game) { m_Game = game; }
  // Null with one log line when the type makes no scene.
  CSceneObject* Create(int type) override;
  // The persistent main game screen only counts one user fewer; any other scene is deleted.
  void Destroy(CSceneObject* object) override;

 private:
  CGameMain* m_Game = nullptr;
};
