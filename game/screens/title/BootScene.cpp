/*
 * Both scenes stay black while the manager is busy, then request their successor without naming a
 * transition.
 */
#include "game/screens/title/BootScene.h"

#include "game/shell/GameMain.h"

void CBootScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  m_Game->ChangeScene(OuterSceneType::kLogo);
}

void CBootScene::Draw() { ClearScreenBlack(); }

void CPauseScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  m_Game->ChangeScene(OuterSceneType::kTitle);
}

void CPauseScene::Draw() { ClearScreenBlack(); }
