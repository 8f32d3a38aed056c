/*
 * Connects the game's main object with its thread's application and window. The constructor
 * registers the object and asks the window once which colour depths it can display. Run looks both
 * up again and enters Main, whose loop on IsRunning also keeps the window's messages moving. Most
 * operations are passed on to the application or its window, and do nothing or answer false or 0
 * without one.
 */
#include "engine/foundation/app/GameHost.h"

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

CGameHost::CGameHost() {
  // The game's frames move the play tests' clock (when it is on) from here.
  platform::DriveTestClock();
  CAppManager::SetGameHost(this, 0);
  m_App = CAppManager::GetApp(0);
  m_hWnd = CAppManager::GetHWnd();
  // Without a window the three flags stay false, and depth 0 is the one depth reported as
  // supported.
  if (m_App != nullptr && m_App->GetWindow() != nullptr) {
    CWindow* window = m_App->GetWindow();
    m_Supports16 = window->IsDisplaySupported(16);
    m_Supports24 = window->IsDisplaySupported(24);
    m_Supports32 = window->IsDisplaySupported(32);
  }
}

CGameHost::~CGameHost() {
  // Covers a host destroyed without Run having released the clock.
  platform::ReleaseTestClock();
  CAppManager::UnsetGameHost(this);
}

// An override must keep calling IsRunning, as this loop does, or the window's messages are not
// pumped.
void CGameHost::Main() {
  while (IsRunning()) Sleep(20);
}

void CGameHost::Run() {
  m_App = CAppManager::GetApp(0);
  m_hWnd = CAppManager::GetHWnd();
  Main();
  // No more frames: what still waits on the clock (the shutdown's fades, joins) waits in real time.
  platform::ReleaseTestClock();
}

void CGameHost::Close() {
  if (m_App != nullptr) m_App->Close();
}

void CGameHost::Quit() {
  if (m_App != nullptr) m_App->Quit();
}

bool CGameHost::IsRunning() { return m_App != nullptr && m_App->PumpAndIsRunning(); }

void CGameHost::RequestStop() {
  if (m_App != nullptr) m_App->RequestStop();
}

CAppBase* CGameHost::GetApp() { return m_App; }

HWND CGameHost::GetHWnd() { return m_hWnd; }

bool CGameHost::SetFullScreen(int depth) {
  if (m_App == nullptr || m_App->GetWindow() == nullptr) return false;
  return m_App->GetWindow()->SetFullScreen(depth);
}

bool CGameHost::IsColorDepthSupported(int depth) {
  switch (depth) {
    case 0: return true;
    case 16: return m_Supports16;
    case 24: return m_Supports24;
    case 32: return m_Supports32;
    default: return false;
  }
}

bool CGameHost::IsFullScreen() {
  return m_App != nullptr && m_App->GetWindow() != nullptr && m_App->GetWindow()->IsFullScreen();
}

int CGameHost::GetFullScreenBits() {
  return m_App != nullptr && m_App->GetWindow() != nullptr ? m_App->GetWindow()->GetFullScreenBits() : 0;
}
