/*
 * Plays the movie in its own window while the game stops drawing, then gives control back to the
 * owner's flow. Start hooks the scene into the frame loop, Update watches for the end or a cancel,
 * and the frame hook pauses and resumes the player. m_Finished ties them together: once set,
 * neither Update nor the hook touches the player again.
 */
#include "game/week/movie/MovieScene.h"

#include "engine/graphics/GraphicsHandle.h"
#include "game/shell/Scene.h"

CMovieScene::CMovieScene(IInnerSceneOwner* owner) : m_Owner(owner) {}

CMovieScene::~CMovieScene() {
  CGameMain* game = m_Owner->GetGame();
  if (game == nullptr) return;
  // Clears the hook only if it is still this scene, so a hook set by another object survives. The
  // owner must outlive the scene, since it is used here.
  if (game->GetFrameHook() == this) game->SetFrameHook(nullptr);
  // Left while the movie still played: the game must not stay without pictures.
  if (m_Finished == 0) game->SetDrawFlag(true);
}

void CMovieScene::Start() {
  CGameMain* game = m_Owner->GetGame();
  game->SetFrameHook(this);
  CGraphicsHandle* graphics = game->GetGraphics();
  if (graphics == nullptr || !graphics->IsDirect3D()) {
    m_Owner->ReturnToFlow();
    m_Finished = 1;
    return;
  }
  m_Player.SetOwnerWindow(game->GetHWnd());
  m_Player.Open("mov.pak");
  m_Player.Run();
  m_Player.SetVolume(game->GetConfig()->m_BgmVolume * 10);
  game->SetDrawFlag(false);
}

void CMovieScene::Update() {
  if (m_Finished != 0) return;
  // The movie counts as over 20 ms before its full length.
  CGameMain* game = m_Owner->GetGame();
  // A file that failed to open never runs: the first update ends the scene.
  if (!m_Player.IsRunning() || m_Player.GetPositionMs() >= m_Player.GetDurationMs() - 20 || game->IsCancelPressed())
    _End();
}

void CMovieScene::_End() {
  m_Player.Stop();
  m_Owner->ReturnToFlow();
  m_Finished = 1;
  m_Owner->GetGame()->SetDrawFlag(true);
}

void CMovieScene::Draw() { ClearScreenBlack(); }

void CMovieScene::CheckActive() {
  if (m_Finished != 0) return;
  const bool active = m_Owner->GetGame()->IsWindowActive();
  if (!active && !m_Player.IsPaused()) m_Player.Pause();
  if (active && m_Player.IsPaused()) m_Player.Run();
}
