/*
 * Both scenes paint black and, once no scene change is busy, ask for the next one: logo or title.
 */
#include "game/screens/BootScene.h"

#include "game/shell/GameMain.h"

void CBootScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  m_Game->ChangeScene(kSceneLogo, 53, 60);
}

void CBootScene::Draw() { ClearScreenBlack(); }

void CPauseScene::Update() {
  if (m_Game->IsSceneBusy()) return;
  m_Game->ChangeScene(kSceneTitle, 1, 60);
}

void CPauseScene::Draw() { ClearScreenBlack(); }
