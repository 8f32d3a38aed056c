/*
 * Forwards the flow screens' requests for input, sounds and the menu backdrop to a CGameMain, and
 * answers for itself when none is set: no press, no key held, sound and backdrop calls dropped.
 * The inner-scene base gives its three slots empty bodies, so a screen with nothing to save
 * overrides none of them.
 */
#include "game/week/flow/FlowHost.h"

#include "game/shell/GameMain.h"

bool CGameFlowHost::IsDecidePressed() { return m_Game != nullptr && m_Game->IsDecidePressed(); }

bool CGameFlowHost::IsCancelPressed() { return m_Game != nullptr && m_Game->IsCancelPressed(); }

bool CGameFlowHost::IsKeyHeld(int virtualKey) { return m_Game != nullptr && m_Game->GetKeyboard().IsDown(virtualKey); }

// Without a game the pointer reads (-1, -1), a place left of and above the screen's origin.
void CGameFlowHost::GetPointer(int* x, int* y) {
  if (m_Game != nullptr) {
    m_Game->GetPointer(x, y);
    return;
  }
  *x = -1;
  *y = -1;
}

void CGameFlowHost::PlaySelectSe() {
  if (m_Game != nullptr) m_Game->PlaySelectSe();
}

void CGameFlowHost::PlayDecideSe() {
  if (m_Game != nullptr) m_Game->PlayDecideSe();
}

void CGameFlowHost::AcquireMenuBackdrop(bool firstSwitch, bool bands) {
  if (m_Game != nullptr) m_Game->AcquireMenuBackdrop(firstSwitch, bands);
}

void CGameFlowHost::ReleaseMenuBackdrop() {
  if (m_Game != nullptr) m_Game->ReleaseMenuBackdrop();
}

void CGameFlowHost::UpdateMenuBackdrop() {
  if (m_Game != nullptr) m_Game->UpdateMenuBackdrop();
}

void CGameFlowHost::DrawMenuBackdrop() {
  if (m_Game != nullptr) m_Game->DrawMenuBackdrop();
}

CFlowScene::~CFlowScene() = default;

void CFlowScene::SaveState(CPlayData*) {}

void CFlowScene::LoadState(CPlayData*) {}

void CFlowScene::Refresh() {}
