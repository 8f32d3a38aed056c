// The container shared by the work hub and the home scene: an inner scene that runs screens of
// its own (the menu screen as sub-scene 0, the actions and their transit and leave scenes) in a
// scene manager of its own, and keeps the current sub-scene's type in one play-data int so that
// a save taken inside an action comes back to it.
#pragma once

#include <memory>

#include "engine/scene/SceneManager.h"
#include "game/week/scene/GameScene.h"

class CNestedGameScene : public CGameScene {
 public:
  // factory makes the container's sub-scenes; typeInt is the play-data int for the type.
  CNestedGameScene(std::unique_ptr<ISceneFactory> factory, int typeInt);
  ~CNestedGameScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  // Back to the menu screen (sub-scene 0) through the transition; every action ends with it.
  void ReturnToHub(int transition, int frames);
  // Another sub-scene through the transition.
  void ChangeSubScene(int type, int transition, int frames);

  int GetCurrentType() const { return m_CurrentType; }
  CSceneManager& GetManager() { return *m_Manager; }
  // The current sub-scene, or null.
  CGameScene* GetCurrentSubScene() const;

 private:
  // Deleted before the factory that made its scenes.
  std::unique_ptr<ISceneFactory> m_Factory;
  std::unique_ptr<CSceneManager> m_Manager;
  int m_TypeInt;
  int m_CurrentType = -1;
};
