/*
 * Brings the back buffer to the window with the software cursor on top, in two ways. Both classes
 * listen to the window's messages, and around a copy they draw the cursor into the picture and
 * then restore it. The direct screen copies in Update and uses m_RepaintPending to carry a failed
 * WM_PAINT over to the next Update. The other only invalidates in Update, copies in WM_PAINT and
 * hands the result back through m_PaintState.
 */
#include "engine/software/GDIScreen.h"

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/Window.h"
#include "platform/gdi/BitBlt.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Paint.h"
#include "platform/window/Window.h"

namespace {

// Null when there is no application object; CursorPosition then converts as for a windowed
// picture.
CWindow* ThreadWindowObject() {
  CAppBase* app = CAppManager::GetApp(0);
  return app != nullptr ? app->GetWindow() : nullptr;
}

// Where the cursor's top-left pixel goes: the mouse in client coordinates, except in full screen
// where the screen is the client area.
POINT CursorPosition(HWND window, CWindow* windowObject) {
  POINT point{0, 0};
  GetCursorPos(&point);
  if (windowObject == nullptr || !windowObject->IsFullScreen()) ScreenToClient(window, &point);
  return point;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Direct screen.

CGDIDirectScreen::CGDIDirectScreen() : m_hWnd(CAppManager::GetHWnd()), m_Window(ThreadWindowObject()) {
  CAppManager::AddWindowListener(this, 0);
}

// Runs before the members are destroyed, so no message finds a dead cursor or back buffer.
CGDIDirectScreen::~CGDIDirectScreen() { CAppManager::RemoveWindowListener(this, 0); }

int CGDIDirectScreen::Update() {
  IDirtyRectList* list = GetDirtyList();
  if (m_hWnd == nullptr || list == nullptr) return kPresentFailed;
  CSurface* picture = GetSurface();
  // A failed WM_PAINT has already called Reset, so this call copies nothing: it marks the whole
  // picture and reports -1, and the next call does the copying.
  if (m_RepaintPending) {
    m_RepaintPending = false;
    const SIZE size = picture->GetSize();
    list->AddRectXYWH(0, 0, size.cx, size.cy);
    return kPresentWrongDepth;
  }
  const bool loaded = m_Cursor.IsLoaded();
  const POINT at = CursorPosition(m_hWnd, m_Window);
  // Added before the rectangles are counted, so the cursor's place is copied along with the
  // changes.
  if (loaded) {
    const SIZE size = m_Cursor.GetSize();
    list->AddRectXYWH(at.x, at.y, size.cx, size.cy);
  }
  const int count = list->Count();
  HDC dc = ::GetDC(m_hWnd);
  if (dc == nullptr) return kPresentFailed;
  if (loaded) m_Cursor.Draw(picture, at.x, at.y);
  int result = kPresentDone;
  for (int i = 0; i < count; ++i) {
    const RECT r = list->GetRect(i);
    result = m_BackBuffer.Present(dc, r.left, r.top, r.right, r.bottom);
    if (result != kPresentDone) break;
  }
  if (loaded) m_Cursor.Restore(picture);
  ::ReleaseDC(m_hWnd, dc);
  // Comes after Restore, so any rectangles recorded while the cursor was drawn and taken away are
  // dropped with the ones just copied.
  list->Clear();
  // The next frame repaints where the cursor was shown.
  if (loaded) {
    const SIZE size = m_Cursor.GetSize();
    list->AddRectXYWH(at.x, at.y, size.cx, size.cy);
  }
  if (result == kPresentDone) return kPresentDone;
  m_BackBuffer.Reset();
  // Read again because Reset rebuilds the picture at the current client size.
  const SIZE size = picture->GetSize();
  list->AddRectXYWH(0, 0, size.cx, size.cy);
  return result;
}

LRESULT CGDIDirectScreen::OnMessage(HWND, UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT || m_RepaintPending) return 0;
  CSurface* picture = GetSurface();
  const bool loaded = m_Cursor.IsLoaded();
  const POINT at = CursorPosition(m_hWnd, m_Window);
  if (loaded) m_Cursor.Draw(picture, at.x, at.y);
  PAINTSTRUCT paint;
  // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
  BeginPaint(m_hWnd, &paint);
  const int result = m_BackBuffer.Present(paint.hdc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                                          paint.rcPaint.bottom);
  EndPaint(m_hWnd, &paint);
  if (loaded) m_Cursor.Restore(picture);
  if (result != kPresentDone) {
    m_BackBuffer.Reset();
    m_RepaintPending = true;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Screen that presents through WM_PAINT.

CGDIScreen::CGDIScreen() : m_hWnd(CAppManager::GetHWnd()), m_Window(ThreadWindowObject()) {
  CAppManager::AddWindowListener(this, 0);
}

CGDIScreen::~CGDIScreen() { CAppManager::RemoveWindowListener(this, 0); }

int CGDIScreen::Update() {
  // Holds the outcome of the last WM_PAINT, so a failed copy is reported by the Update after it.
  // The state goes back to done so that the next call moves on to the list.
  if (m_PaintState != kPresentDone) {
    const int failed = m_PaintState;
    m_BackBuffer.Reset();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    m_PaintState = kPresentDone;
    return failed;
  }
  IDirtyRectList* list = GetDirtyList();
  if (list == nullptr) return kPresentFailed;
  for (int i = 0; i < list->Count(); ++i) {
    const RECT r = list->GetRect(i);
    // Only marks the area; the copy waits for WM_PAINT. On failure the list is left uncleared, and
    // the next Update tries its rectangles again.
    if (!InvalidateRect(m_hWnd, &r, FALSE)) return kPresentFailed;
  }
  list->Clear();
  return m_PaintState;
}

LRESULT CGDIScreen::OnMessage(HWND window, UINT message, WPARAM, LPARAM lParam) {
  CSurface* picture = GetSurface();
  if (message == WM_PAINT) {
    const bool loaded = m_Cursor.IsLoaded();
    const POINT at = CursorPosition(m_hWnd, m_Window);
    if (loaded) m_Cursor.Draw(picture, at.x, at.y);
    PAINTSTRUCT paint;
    BeginPaint(m_hWnd, &paint);
    m_PaintState = m_BackBuffer.Present(paint.hdc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                                        paint.rcPaint.bottom);
    EndPaint(m_hWnd, &paint);
    if (loaded) m_Cursor.Restore(picture);
    return 1;
  }
  if (message == WM_MOUSEMOVE && m_Cursor.IsLoaded()) {
    // WM_MOUSEMOVE packs client coordinates into lParam: 0x00320064 gives x = 100 and y = 50.
    const int x = LOWORD(lParam), y = HIWORD(lParam);
    const SIZE size = m_Cursor.GetSize();
    m_Cursor.Draw(picture, x, y);
    HDC dc = ::GetDC(window);
    BitBlt(dc, x, y, size.cx, size.cy, picture->GetDC(), x, y, SRCCOPY);
    picture->ReleaseDC();
    ::ReleaseDC(window, dc);
    m_Cursor.Restore(picture);
  }
  return 0;
}
