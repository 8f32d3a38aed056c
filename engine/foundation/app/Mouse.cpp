/*
 * Collects button and wheel messages as they arrive and turns them into one snapshot per Update
 * call. OnMessage only fills m_Held, m_Clicked and m_WheelAccumulator; Update copies these into
 * m_Buttons and m_Wheel, which the queries read. Update has to run once per frame, since pressed
 * and released compare the last two snapshots. CMouse forwards to the CMouseDevice it owns.
 */
#include "engine/foundation/app/Mouse.h"

#include <cstring>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"

CMouseDevice::CMouseDevice() {
  m_hWnd = CAppManager::GetHWnd();
  CAppBase* app = CAppManager::GetApp(0);
  m_Window = app != nullptr ? app->GetWindow() : nullptr;
  _Clear();
  // Registered last, so that the fields are set before a message can arrive.
  CAppManager::AddWindowListener(this, 0);
}

CMouseDevice::~CMouseDevice() { CAppManager::RemoveWindowListener(this, 0); }

void CMouseDevice::_Clear() {
  std::memset(m_Buttons, 0, sizeof m_Buttons);
  std::memset(m_Held, 0, sizeof m_Held);
  std::memset(m_Clicked, 0, sizeof m_Clicked);
  m_Wheel = 0;
  m_WheelAccumulator = 0;
  m_Current = 0;
}

LRESULT CMouseDevice::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  auto down = [this](int b) {
    if (!m_Held[b]) m_Clicked[b] = 1;
    m_Held[b] = 1;
  };
  switch (message) {
    case WM_LBUTTONDOWN: down(0); break;
    case WM_RBUTTONDOWN: down(1); break;
    case WM_MBUTTONDOWN: down(2); break;
    case WM_LBUTTONUP:
    // The non-client variants end a hold whose button is let go over the caption or border.
    case WM_NCLBUTTONUP: m_Held[0] = 0; break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: m_Held[1] = 0; break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP: m_Held[2] = 0; break;
    case WM_MOUSEWHEEL:
      // Dividing by -120 flips the sign: a delta of 240 adds -2.
      m_WheelAccumulator += static_cast<SHORT>(HIWORD(wParam)) / -120;
      break;
    default: break;
  }
  return 0;
}

bool CMouseDevice::Update() {
  m_Lock.CountDown();
  if (m_Window != nullptr && !m_Window->IsActive()) {
    _Clear();
    return true;
  }
  m_Wheel = m_WheelAccumulator;
  m_WheelAccumulator = 0;
  m_Current ^= 1;
  // A press and release between two updates leaves m_Held at 0 but m_Clicked at 1, so the click
  // still shows as down for one snapshot.
  for (int b = 0; b < 3; ++b) m_Buttons[b][m_Current] = (m_Held[b] | m_Clicked[b]) ? 1 : 0;
  std::memset(m_Clicked, 0, sizeof m_Clicked);
  if (m_hWnd != nullptr) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    POINT p{};
    GetCursorPosition(&p);
    // Outside the client area both snapshots are wiped, so a hold ends there without a release
    // being reported.
    if (p.x < 0 || p.y < 0 || p.x >= client.right || p.y >= client.bottom) _Clear();
  }
  return true;
}

bool CMouseDevice::SetCursorPosition(int x, int y) {
  POINT p{x, y};
  if (m_hWnd != nullptr && (m_Window == nullptr || !m_Window->IsFullScreen())) ClientToScreen(m_hWnd, &p);
  return SetCursorPos(p.x, p.y) != FALSE;
}

void CMouseDevice::GetCursorPosition(POINT* point) {
  if (point == nullptr) return;
  GetCursorPos(point);
  if (m_hWnd != nullptr && (m_Window == nullptr || !m_Window->IsFullScreen())) ScreenToClient(m_hWnd, point);
}

void CMouseDevice::GetCursorPosition(int* x, int* y) {
  POINT p{};
  GetCursorPosition(&p);
  if (x) *x = p.x;
  if (y) *y = p.y;
}

void CMouseDevice::LockForTime(DWORD ms) {
  if (m_Lock.LockForTime(ms)) _Clear();
}

void CMouseDevice::LockForFrames(DWORD count) {
  if (m_Lock.LockForFrames(count)) _Clear();
}

CMouse::CMouse() : m_Device(std::make_unique<CMouseDevice>()) {}

CMouse::~CMouse() = default;

void CMouse::GetCursorPosition(POINT* point) {
  if (point == nullptr) return;
  *point = POINT{0, 0};
  // The device's own method ignores the lock; here a locked mouse answers (0, 0).
  if (IsValid() && !m_Device->IsLocked()) m_Device->GetCursorPosition(point);
}

void CMouse::GetCursorPosition(int* x, int* y) {
  POINT p{};
  GetCursorPosition(&p);
  if (x) *x = p.x;
  if (y) *y = p.y;
}
