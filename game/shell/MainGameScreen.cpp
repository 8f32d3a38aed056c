#include "game/shell/MainGameScreen.h"

#include <new>

#include "game/shell/GameMain.h"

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

namespace {

CScene* HandOutPersistentScreen(CGameMain* game) {
  if (game == nullptr || game->GetMainGameScreen() == nullptr) return nullptr;
  ++game->m_MainScreenUsers;
  return game->GetMainGameScreen();
}

CScene* MakeReplayScreen(CGameMain* game) { return new (std::nothrow) CMainGameScreen(game, 1); }

const OuterSceneRow kMainGameRows[] = {
    {OuterSceneType::kMainGame, "main game", HandOutPersistentScreen, kFade30},
    {OuterSceneType::kReplayGame, "replay game", MakeReplayScreen, kFade30},
};

}  // namespace

std::span<const OuterSceneRow> MainGameScreenRows() { return kMainGameRows; }
