/*
 * Keeps a play-through's data and copies it into or out of a save on request, while the screen
 * itself shows black. In viewer or tool mode Update also feeds a list of scripts to a player from
 * the registered maker, and quits the game past the last one. The rows at the end give the outer
 * scene table either the game's one persistent screen or a new replay screen.
 */
#include "game/shell/MainGameScreen.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "game/shell/GameMain.h"

namespace {
ScriptPlayerMaker g_playerMaker = nullptr;
MainGameScreenMaker g_screenMaker = nullptr;
}  // namespace

void CMainGameScreen::SetScriptPlayerMaker(ScriptPlayerMaker maker) { g_playerMaker = maker; }

void CMainGameScreen::SetScreenMaker(MainGameScreenMaker maker) { g_screenMaker = maker; }

std::unique_ptr<CMainGameScreen> CMainGameScreen::Make(CGameMain* game, int replay) {
  if (g_screenMaker != nullptr) return g_screenMaker(game, replay);
  return std::unique_ptr<CMainGameScreen>(new (std::nothrow) CMainGameScreen(game, replay));
}

CMainGameScreen::CMainGameScreen(CGameMain* game, int replay) : m_Replay(replay) { SetGame(game); }

CMainGameScreen::~CMainGameScreen() = default;

void CMainGameScreen::Update() {
  if (m_Game == nullptr) return;
  if (m_Game->IsViewerMode()) {
    _UpdateScriptList(m_Game->m_ViewerScripts);
  } else if (m_Game->IsToolMode()) {
    // The list is asked for once; when no player can be made it stays empty, and the update below
    // quits at once.
    if (!m_ToolScriptsRead && g_playerMaker != nullptr) {
      m_Player = g_playerMaker(m_Game);
      if (m_Player != nullptr) m_ToolScripts = m_Player->GetToolScripts();
    }
    m_ToolScriptsRead = true;
    _UpdateScriptList(m_ToolScripts);
  }
}

void CMainGameScreen::_UpdateScriptList(const std::vector<std::string>& scripts) {
  // The counter starts at -1, so a player made early for its tool list is not updated before a
  // script is opened.
  if (m_Player != nullptr && m_ScriptCounter >= 0 && !m_Player->IsScriptEnded()) {
    m_Player->Update();
    return;
  }
  ++m_ScriptCounter;
  // With two scripts the counter takes 0 and 1, and the game quits at 2.
  if (m_ScriptCounter >= static_cast<int>(scripts.size())) {
    m_Game->Quit();
    return;
  }
  if (m_Player == nullptr && g_playerMaker != nullptr) m_Player = g_playerMaker(m_Game);
  // Without a player each update logs one name and moves on, so the list still runs out.
  if (m_Player == nullptr) {
    DebugPrintf("CMainGameScreen::Update() スクリプトを再生できません。<%s>",
                scripts[static_cast<size_t>(m_ScriptCounter)].c_str());
    return;
  }
  m_Player->OpenScript(scripts[static_cast<size_t>(m_ScriptCounter)]);
}

void CMainGameScreen::Draw() { ClearScreenBlack(); }

void CMainGameScreen::Reset() { m_PlayData.Reset(); }

void CMainGameScreen::SaveState(CSaveData* save) {
  if (save != nullptr) save->GetPlayData()->CopyFrom(m_PlayData);
}

void CMainGameScreen::RestoreState(CSaveData* save) {
  if (save != nullptr) m_PlayData.CopyFrom(*save->GetPlayData());
}

ScreenshotResult CMainGameScreen::SaveScreenshot(const std::string&) { return ScreenshotResult::kNothingToPicture; }

namespace {

CScene* HandOutPersistentScreen(CGameMain* game) {
  if (game == nullptr || game->GetMainGameScreen() == nullptr) return nullptr;
  // The scene factory's Destroy takes this count back instead of deleting the screen.
  game->AddMainScreenUser();
  return game->GetMainGameScreen();
}

CScene* MakeReplayScreen(CGameMain* game) { return CMainGameScreen::Make(game, 1).release(); }

const OuterSceneRow kMainGameRows[] = {
    {OuterSceneType::kMainGame, "main game", HandOutPersistentScreen, kFade30},
    {OuterSceneType::kReplayGame, "replay game", MakeReplayScreen, kFade30},
};

}  // namespace

std::span<const OuterSceneRow> MainGameScreenRows() { return kMainGameRows; }
