#include "game/shell/MainGameScreen.h"

CMainGameScreen::CMainGameScreen(CGameMain* game, int replay) : m_Replay(replay) { SetGame(game); }

CMainGameScreen::~CMainGameScreen() = default;

void CMainGameScreen::Draw() { ClearScreenBlack(); }

void CMainGameScreen::Reset() { m_PlayData.Reset(); }

void CMainGameScreen::SaveState(CSaveData* save) {
  if (save != nullptr) save->GetPlayData()->CopyFrom(m_PlayData);
}

void CMainGameScreen::RestoreState(CSaveData* save) {
  if (save != nullptr) m_PlayData.CopyFrom(*save->GetPlayData());
}
