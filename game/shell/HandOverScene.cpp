/*
 * Shows black while a transition runs, then quits or queues the change to a main game screen; the
 * rows at the end let the outer scene table make each scene by its type.
 */
#include "game/shell/HandOverScene.h"

#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"

void CHandOverScene::Update() {
  if (m_Game == nullptr || m_Game->IsSceneBusy()) return;
  Act();
}

void CHandOverScene::Draw() { ClearScreenBlack(); }

void CQuitScene::Act() { m_Game->Quit(); }

void CStartGameScene::Act() { m_Game->ChangeScene(OuterSceneType::kMainGame); }

void CStartReplayScene::Act() { m_Game->ChangeScene(OuterSceneType::kReplayGame); }

void CResumeGameScene::Act() {
  m_Game->ChangeScene(OuterSceneType::kMainGame);
  // ChangeScene only queues the change, so the save data is already copied into the persistent
  // screen when the scene manager enters it.
  if (CMainGameScreen* screen = m_Game->GetMainGameScreen()) screen->RestoreState(m_Game->GetSaveData());
}

namespace {

const OuterSceneRow kHandOverRows[] = {
    {OuterSceneType::kQuit, "quit", MakeOuterScene<CQuitScene>, kFade60},
    {OuterSceneType::kStartGame, "start game", MakeOuterScene<CStartGameScene>, kFade120},
    {OuterSceneType::kStartReplay, "start replay", MakeOuterScene<CStartReplayScene>, kFade30},
    {OuterSceneType::kResumeGame, "resume game", MakeOuterScene<CResumeGameScene>, kFade60},
};

}  // namespace

std::span<const OuterSceneRow> HandOverSceneRows() { return kHandOverRows; }
