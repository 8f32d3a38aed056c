#include "engine/foundation/app/AppBase.h"

#include <cstdlib>

#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/MainWindow.h"
#include "engine/foundation/ThreadList.h"
#include "platform/kernel/Debug.h"

namespace {
// One CanClose question at a time in the whole process: a WM_CLOSE arriving while one is asked
// (a message box inside CanClose pumps messages) is swallowed.
std::atomic<bool> g_closeQuestion{false};
}  // namespace

CAppBase::CAppBase() { m_CreateWndEvent.Reset(); }

CAppBase::~CAppBase() {
  RequestStop();
  // Join before the window goes: the application thread may still be using it.
  Stop();
  m_Window.reset();
}

void CAppBase::Main() {
  while (PumpAndIsRunning()) Wait(16);
}

DWORD CAppBase::WindowBound() {
  // Tests hold the window's making past a bound of their own rather than the player's.
  if (const char* bound = std::getenv("VELMORA_TEST_WINDOW_BOUND_MS")) {
    const long ms = std::strtol(bound, nullptr, 10);
    if (ms > 0) return static_cast<DWORD>(ms);
  }
  return 60000;
}

bool CAppBase::Run() {
  m_Start = StartState::kPending;
  if (!Start(0)) return false;
  // Past 10 s the start is late and says so, but a loaded machine may still make the window; only
  // a window still not there at the bound is given up (a call into the display that never comes
  // back).
  const DWORD bound = WindowBound();
  const DWORD late = bound < 10000 ? bound : 10000;
  if (m_CreateWndEvent.Wait(late) == WAIT_TIMEOUT) {
    DebugPrintf("CAppBase::Run() m_CreateWndEventがタイムアウトした");
    if (m_CreateWndEvent.Wait(bound - late) == WAIT_TIMEOUT) {
      // Either way the start has failed, and a window made now goes unused.
      StartState pending = StartState::kPending;
      if (m_Start.compare_exchange_strong(pending, StartState::kGivenUp)) return false;
    }
  }
  return m_Start.load() == StartState::kMade;
}

void CAppBase::Close() { PostMessageA(GetHWnd(), WM_CLOSE, 0, 0); }

void CAppBase::Quit() {
  m_Quit = true;
  PostMessageA(GetHWnd(), WM_CLOSE, 0, 0);
}

bool CAppBase::PumpAndIsRunning() {
  PumpMessages();
  return IsRunning();
}

void CAppBase::RequestStop() { CThreadBase::RequestStop(); }

CWindow* CAppBase::GetWindow() { return m_Window.get(); }

HWND CAppBase::GetHWnd() { return m_Window != nullptr ? m_Window->GetHWnd() : nullptr; }

ITimer* CAppBase::GetTimer() { return &m_Timer; }

void CAppBase::SetPostQuit(bool flag) { m_PostQuit = flag; }

bool CAppBase::GetPostQuit() { return m_PostQuit; }

void CAppBase::PumpMessages() {
  MSG msg;
  // A WM_QUIT is taken out like any other message: the running flag alone ends the loop.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void CAppBase::CreateWindowObject() {
  DestroyWindowObject();
  m_Window = std::make_unique<CWindow>();
}

void CAppBase::DestroyWindowObject() { m_Window.reset(); }

bool CAppBase::SetFullScreen(int depth) { return m_Window != nullptr && m_Window->SetFullScreen(depth); }

bool CAppBase::IsDisplayModeSupported(int depth) { return m_Window != nullptr && m_Window->IsDisplaySupported(depth); }

bool CAppBase::IsFullScreen() { return m_Window != nullptr && m_Window->IsFullScreen(); }

int CAppBase::GetFullScreenBits() { return m_Window != nullptr ? m_Window->GetFullScreenBits() : 0; }

LRESULT CAppBase::OnMessage(HWND, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE: {
      if (m_Quit) {
        RequestStop();
        return 1;
      }
      CCriticalLock lock(&m_AppLock);
      bool expected = false;
      if (!g_closeQuestion.compare_exchange_strong(expected, true)) return 1;
      bool close = CanClose();
      g_closeQuestion = false;
      if (close) RequestStop();
      // Always handled: the default procedure never destroys the window, the teardown does.
      return 1;
    }
    case WM_DESTROY:
      if (m_PostQuit) PostQuitMessage(0);
      return 0;
    default:
      return 0;
  }
}

void CAppBase::ThreadProc() {
  platform::TestTrace("application thread");
  if (!m_Timer.IsRunning()) m_Timer.Start(0);
  CreateWindowObject();
  m_Quit = false;
  CAppManager::SetApp(this, 0);
  CAppManager::AddWindowListener(this, 0);
  CWindowCreateParams params;
  OnBeforeWindowSettings();
  SetupWindow(params);
  const bool made = m_Window->Create(params);
  StartState pending = StartState::kPending;
  const bool taken = m_Start.compare_exchange_strong(pending, made ? StartState::kMade : StartState::kFailed);
  if (made && !taken) m_Window->Destroy();
  if (!made || !taken) {
    DestroyWindowObject();
    if (!made) DebugPrintf("CAppBase::ThreadProc() ウィンドウ作成に失敗しました");
    m_CreateWndEvent.Set();
    m_Timer.RequestStop();
    // Leave the registry as found: nothing of this application remains.
    CAppManager::UnsetApp(this);
    return;
  }
  BringWindowToTop(m_Window->GetHWnd());
  m_CreateWndEvent.Set();
  Main();
  OnAfterMain();
  m_Window->Destroy();
  PumpMessages();
  m_Timer.RequestStop();
  if (m_PostQuit) GetThreadList().StopAllAndWait();
  RequestStop();
  CAppManager::RemoveWindowListener(this, 0);
  CAppManager::UnsetApp(this);
}

CFullScreenApp::~CFullScreenApp() {
  RequestStop();
  Stop();
}

void CFullScreenApp::CreateWindowObject() {
  DestroyWindowObject();
  m_Window = std::make_unique<CAppMainWindow>(this);
}
