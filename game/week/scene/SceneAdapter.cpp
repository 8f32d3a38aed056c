/*
 * Passes each scene call to the wrapped screen and brings in the owner's talk scene for the
 * window, the update, the drawing and the restore. The talk scene is looked up at each use, and
 * without one the screen runs alone.
 */
#include "game/week/scene/SceneAdapter.h"

#include "game/scenario/talk/TalkScene.h"

CSceneAdapter::CSceneAdapter(std::unique_ptr<CGameScene> screen, Window window)
    : m_Screen(std::move(screen)), m_Window(window) {}

CSceneAdapter::~CSceneAdapter() = default;

CTalkScene* CSceneAdapter::TalkScene() const { return m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr; }

void CSceneAdapter::Start() {
  // The owner is set only after construction, so it is handed on here, before the screen's Start
  // can need it.
  m_Screen->SetOwner(m_Owner);
  m_Screen->Start();
  CTalkScene* talk = TalkScene();
  if (talk == nullptr) return;
  if (m_Window == Window::kShow) talk->ShowMessageWindow();
  if (m_Window == Window::kHide) talk->HideMessageWindow();
}

void CSceneAdapter::Update() {
  CTalkScene* talk = TalkScene();
  // True means the talk scene took this frame, so the screen stands still; Draw has no such test
  // and still shows it.
  if (talk != nullptr && talk->UpdateFrame()) return;
  m_Screen->Update();
}

void CSceneAdapter::Draw() {
  CTalkScene* talk = TalkScene();
  if (talk != nullptr) {
    talk->DrawWith(m_Screen.get());
  } else {
    m_Screen->Draw();
  }
}

void CSceneAdapter::Restore() {
  if (CTalkScene* talk = TalkScene()) talk->Restore();
  m_Screen->Restore();
}

void CSceneAdapter::SaveState(CPlayData* data) { m_Screen->SaveState(data); }

void CSceneAdapter::LoadState(CPlayData* data) { m_Screen->LoadState(data); }

void CSceneAdapter::Refresh() { m_Screen->Refresh(); }
