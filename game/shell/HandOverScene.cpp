#include "game/shell/HandOverScene.h"

#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"

void CHandOverScene::Update() {
  if (m_Game == nullptr || m_Game->IsSceneBusy()) return;
  Act();
}

void CHandOverScene::Draw() { ClearScreenBlack(); }

void CQuitScene::Act() { m_Game->Quit(); }

void CStartGameScene::Act() { m_Game->ChangeScene(kSceneMainGame, 1, 30); }

void CStartReplayScene::Act() { m_Game->ChangeScene(kSceneReplayGame, 1, 30); }

void CResumeGameScene::Act() {
  m_Game->ChangeScene(kSceneMainGame, 1, 30);
  if (CMainGameScreen* screen = m_Game->GetMainGameScreen()) screen->RestoreState(m_Game->GetSaveData());
}
