/*
 * Small inner scenes that end themselves by calling the owner's ReturnToFlow from Update, and do
 * nothing there without an owner. What they draw is a cleared screen, the owner's talk scene or a
 * picture that Start has loaded.
 */
#include "game/week/main/InnerScenes.h"

#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/Scene.h"
#include "game/shell/data/SaveData.h"

void CBlankScene::Update() {
  if (m_Owner == nullptr || m_Owner->IsSceneChanging()) return;
  m_Owner->ReturnToFlow();
}

void CBlankScene::Draw() { ClearScreenBlack(); }

void CScriptPlaybackScene::Update() {
  if (m_Owner == nullptr) return;
  CTalkScene* talk = m_Owner->GetTalkScene();
  if (talk == nullptr) return;
  // The talk scene moves on before the checks, so a script that ends in this frame is noticed in
  // this frame.
  talk->UpdateFrame();
  // The inner scene's type names the scene that is current or about to be: another change
  // already asked for means this one is leaving anyway.
  if (talk->IsScriptEnded() && !m_Owner->IsEventRunning() && m_Owner->GetPlayData()->innerScene == kType)
    m_Owner->ReturnToFlow();
}

void CScriptPlaybackScene::Draw() {
  if (CTalkScene* talk = m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr) talk->Draw();
}

void CScriptPlaybackScene::Restore() {
  if (CTalkScene* talk = m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr) talk->Restore();
}

void CScriptPlaybackScene::Refresh() {
  CTalkScene* talk = m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr;
  if (talk == nullptr) return;
  talk->DrawLayersSmall();
  talk->DrawTalkWindow();
}

void CClickCardScene::Start() { m_Image.LoadFile(kPicture, false, false); }

// A press made while the scene change is still running is passed over and doesn't dismiss the
// card.
void CClickCardScene::Update() {
  if (m_Owner == nullptr || m_Owner->IsSceneChanging()) return;
  CGameMain* game = m_Owner->GetGameMain();
  if (game != nullptr && (game->IsDecidePressed() || game->IsCancelPressed())) m_Owner->ReturnToFlow();
}

void CClickCardScene::Draw() { m_Image.Draw(0, 0, 0xFFFFFFFFu); }
