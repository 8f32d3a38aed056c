/*
 * Moves the main window between windowed and full screen and runs the caption pop-up at the
 * screen's top edge. WindowProc serves both windows: the pop-up's messages are handled at once or
 * sent to the main window, while the main window's pass through _OwnRules, OnMessage and the hook
 * until one gives a non-zero result. The minimise, maximise and restore commands lead to
 * SetFullScreen, and m_RestoreBits keeps the depth of a full-screen window while it is minimised.
 */
#include "engine/foundation/app/MainWindow.h"

#include "engine/foundation/app/AppBase.h"
#include "platform/kernel/Debug.h"

CMainWindow::~CMainWindow() { CMainWindow::Destroy(); }

bool CMainWindow::Create(const CWindowCreateParams& params) {
  // Set before the window exists, so that an erase message during creation already finds it.
  m_EraseOnce = true;
  if (!CWindow::Create(params)) return false;
  m_Active = true;
  return true;
}

void CMainWindow::Destroy() {
  CCriticalLock lock(&m_Lock);
  // The pop-up is owned by m_hWnd and may carry m_hMenu, so it goes before the main window.
  _DestroyPopup();
  m_PopupShown = false;
  m_PopupActive = false;
  CWindow::Destroy();
  m_RestoreFullScreen = false;
  m_RestoreBits = 0;
  m_Active = false;
}

bool CMainWindow::IsActive() {
  if (!IsFullScreen()) return m_Active;
  // In full screen, activation passing to the pop-up does not count as losing it.
  return m_Active || m_PopupActive;
}

void CMainWindow::OnDisplayModeChanged(int) {}

int CMainWindow::GetChosenFullScreenBits() {
  if (IsFullScreen()) return GetFullScreenBits();
  return m_RestoreFullScreen ? m_RestoreBits : 0;
}

bool CMainWindow::SetFullScreen(int depth) {
  if (m_Changer == nullptr) return false;
  platform::TestTrace("display mode %d", depth);
  if (depth != 0) {
    m_FullScreenBits = depth;
    _SetFullScreenFrame(nullptr);
    if (!m_Changer->ChangeDisplay(m_Params.clientWidth, m_Params.clientHeight, depth)) {
      // Falls back to a window. The changers mark themselves before they set the mode, so after a
      // refused mode IsChanged is true and the branch below does its work.
      SetFullScreen(0);
      return false;
    }
    BringWindowToTop(m_hWnd);
  } else {
    // Already windowed: nothing is repainted and OnDisplayModeChanged is not called.
    if (!m_Changer->IsChanged()) return true;
    m_FullScreenBits = 0;
    // Read before the window is hidden and shown normally, which ends the minimised state; it is
    // put back below.
    bool wasMinimized = m_hWnd != nullptr && IsIconic(m_hWnd);
    _HidePopup();
    m_Changer->Reset();
    if (m_hWnd != nullptr) {
      ShowWindow(m_hWnd, SW_HIDE);
      ShowWindow(m_hWnd, SW_SHOWNORMAL);
      _SetWindowedFrame();
      if (wasMinimized) ShowWindow(m_hWnd, SW_SHOWMINNOACTIVE);
    }
  }
  if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, FALSE);
  OnDisplayModeChanged(GetFullScreenBits());
  return true;
}

LRESULT CMainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hPopup != nullptr && window == m_hPopup) {
    switch (message) {
      case WM_ACTIVATE:
        m_PopupActive = LOWORD(wParam) != 0;
        return 0;
      case WM_CLOSE:
      case WM_COMMAND:
      case WM_SYSCOMMAND:
        // The main window acts on the pop-up's commands, so its minimise button runs the
        // SC_MINIMIZE rule. A restore destroys the pop-up before this call returns, so nothing may
        // use the pop-up's handle afterwards.
        SendMessageA(m_hWnd, message, wParam, lParam);
        return 1;
      case WM_ERASEBKGND:
        return 1;
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }
  LRESULT result = _OwnRules(window, message, wParam, lParam);
  if (result != 0) return result;
  result = OnMessage(window, message, wParam, lParam);
  if (result != 0) return result;
  // The system uses the low four bits of wParam itself, hence the mask. A maximise command that
  // gets this far must not reach the default handling.
  bool useDefault = !(message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE);
  return m_Hook.Dispatch(window, message, wParam, lParam, m_PrevProc, useDefault);
}

LRESULT CMainWindow::_OwnRules(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      m_Active = LOWORD(wParam) != 0;
      return 0;
    case WM_ERASEBKGND:
      // The first erase takes the normal way; later ones answer 1, which tells the system the
      // background is done.
      if (!m_EraseOnce) return 1;
      m_EraseOnce = false;
      return 0;
    case WM_ACTIVATEAPP:
      // Just a changer of kind 1 leaves full screen here, and not while the pop-up is the active
      // window.
      if (IsFullScreen() && !IsActive() && m_Changer->GetKind() == 1) SetFullScreen(0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          if (!IsFullScreen()) return 0;
          // Remembered before SetFullScreen(0) clears the depth.
          m_RestoreBits = GetFullScreenBits();
          m_RestoreFullScreen = true;
          ShowWindow(m_hWnd, SW_MINIMIZE);
          SetFullScreen(0);
          // SetFullScreen(0) may show the window normally on its way, so it is minimised once
          // more.
          ShowWindow(m_hWnd, SW_MINIMIZE);
          return 1;
        case SC_MAXIMIZE:
          if (IsFullScreen()) return 0;
          if (m_RestoreFullScreen && m_RestoreBits != 0) {
            m_RestoreFullScreen = false;
            ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
            SetFullScreen(m_RestoreBits);
            return 1;
          }
          if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
          // A plain maximise becomes full screen at the desktop's depth.
          SetFullScreen(platform::GetDesktopBitsPerPixel());
          return 1;
        case SC_RESTORE:
          if (IsFullScreen()) {
            if (IsIconic(m_hWnd)) return 0;
            ShowWindow(m_hWnd, SW_HIDE);
            SetFullScreen(0);
            return 1;
          }
          // A window minimised from 32-bit full screen has m_RestoreBits 32 and returns through
          // SetFullScreen(32); the flag is dropped first, so a failed switch is not repeated by
          // the next command.
          if (m_RestoreFullScreen && m_RestoreBits != 0) {
            m_RestoreFullScreen = false;
            ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
            SetFullScreen(m_RestoreBits);
            return 1;
          }
          return 0;
        default:
          return 0;
      }
    case WM_MOUSEMOVE:
      if (!IsFullScreen()) return 0;
      // The high word of lParam is y. The pop-up appears at y 0 and goes when y reaches its
      // height: at height 30, y 29 keeps it and y 30 hides it.
      if (m_PopupShown) {
        if (static_cast<int>(HIWORD(lParam)) >= m_PopupHeight) _HidePopup();
      } else if (static_cast<ULONG_PTR>(lParam) < 0x10000) {
        _ShowPopup();
      }
      return 0;
    default:
      return 0;
  }
}

void CMainWindow::_ShowPopup() {
  if (m_PopupShown) return;
  _DestroyPopup();
  DWORD style = (m_Params.style & ~WS_VISIBLE) | WS_MAXIMIZE;
  // With a client height of 0 the adjusted rectangle holds just the frame, caption and menu, which
  // gives the pop-up's height.
  RECT r{0, 0, m_Params.clientWidth, 0};
  AdjustWindowRectEx(&r, style, m_hMenu != nullptr ? TRUE : FALSE, WS_EX_TOPMOST);
  m_PopupWidth = m_Params.clientWidth;
  m_PopupHeight = r.bottom - r.top;
  m_hPopup = CreateWindowExA(WS_EX_TOPMOST, m_Params.GetClassName().c_str(), m_Params.GetTitle().c_str(), style, 0, 0,
                             m_PopupWidth, m_PopupHeight, m_hWnd, nullptr, m_Params.wc.hInstance, nullptr);
  if (m_hPopup != nullptr) {
    SetWindowPos(m_hPopup, nullptr, 0, 0, m_PopupWidth, m_PopupHeight, SWP_NOZORDER);
    RemoveMenu(GetSystemMenu(m_hPopup, FALSE), SC_MOVE, MF_BYCOMMAND);
    if (m_hMenu != nullptr) ::SetMenu(m_hPopup, m_hMenu);
    SetWindowLongPtrA(m_hPopup, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_PopupActive = true;
    ShowWindow(m_hPopup, SW_SHOW);
    BringWindowToTop(m_hPopup);
  }
  // Set even if creation failed, so that moves along the top row do not try again each time;
  // _HidePopup clears it.
  m_PopupShown = true;
}

void CMainWindow::_HidePopup() {
  if (!m_PopupShown) return;
  _DestroyPopup();
  if (m_hWnd != nullptr) {
    SetActiveWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
  }
  m_PopupShown = false;
}

void CMainWindow::_DestroyPopup() {
  if (m_hPopup == nullptr) return;
  HWND popup = m_hPopup;
  // DestroyWindow also destroys a menu still attached to the window, and m_hMenu is needed again.
  if (m_hMenu != nullptr) ::SetMenu(popup, nullptr);
  // Cleared first, so a nested call during DestroyWindow returns at the null test.
  m_hPopup = nullptr;
  DestroyWindow(popup);
  m_PopupActive = false;
}

void CAppMainWindow::OnDisplayModeChanged(int depth) {
  if (m_App != nullptr) m_App->OnDisplayModeChanged(depth);
}
