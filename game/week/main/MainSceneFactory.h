// The inner scene factory of the main game screen: one row per inner scene type (1 to 19), each
// making its scene for the screen, which then becomes the scene's owner. A type without a row
// makes no scene, and the inner manager then has none, so the weekly flow runs.
#pragma once

#include <memory>
#include <span>

#include "engine/scene/SceneManager.h"
#include "game/week/scene/GameScene.h"

class CWeekMainScreen;

struct InnerSceneRow {
  int type;
  const char* name;
  std::unique_ptr<CGameScene> (*make)(CWeekMainScreen& screen);
};

class CMainSceneFactory : public ISceneFactory {
 public:
  static constexpr int kFirstType = 1;
  static constexpr int kLastType = 19;

  explicit CMainSceneFactory(CWeekMainScreen* owner) : m_Owner(owner) {}

  CSceneObject* Create(int type) override;
  void Destroy(CSceneObject* object) override;

  static const InnerSceneRow* Find(int type);
  static std::span<const InnerSceneRow> Rows();

 private:
  CWeekMainScreen* m_Owner;
};
