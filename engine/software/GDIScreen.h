// The window screens of the software renderer: a back buffer, the software cursor drawn into it
// around each present, and a window listener for WM_PAINT. The direct screen copies the dirty
// rectangles to the window at once on Update; the other invalidates them and copies in WM_PAINT,
// and draws the cursor straight to the window on WM_MOUSEMOVE.
#pragma once

#include "engine/foundation/app/WindowMessageHook.h"
#include "engine/software/GDIBackBuffer.h"
#include "engine/software/MouseCursor.h"

class CWindow;

class IGDIScreen {
 public:
  // The present of one frame: 1 done, 0 no device context or a failed copy, -1 the picture's
  // depth is not the desktop's (the back buffer was reset and repaints whole next time).
  virtual int Update() = 0;
  virtual CGDIBackBuffer* GetBackBuffer() = 0;
  virtual CSurface* GetSurface() { return GetBackBuffer()->GetSurface(); }
  virtual IDirtyRectList* GetDirtyList() { return GetBackBuffer()->GetDirtyList(); }
  virtual IMouseCursor* GetCursor() = 0;
  virtual ~IGDIScreen() = default;
};

class CGDIDirectScreen : public IGDIScreen, public IWindowMessageListener {
 public:
  CGDIDirectScreen();
  ~CGDIDirectScreen() override;
  CGDIDirectScreen(const CGDIDirectScreen&) = delete;
  CGDIDirectScreen& operator=(const CGDIDirectScreen&) = delete;

  int Update() override;
  CGDIBackBuffer* GetBackBuffer() override { return &m_BackBuffer; }
  IMouseCursor* GetCursor() override { return &m_Cursor; }
  // Paints WM_PAINT's area from the back buffer; leaves it to the window while a whole repaint
  // is pending.
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool IsRepaintPending() const { return m_RepaintPending; }

 private:
  POINT _CursorPosition(bool convertWithoutWindow);

  CGDIBackBuffer m_BackBuffer;
  CMouseCursor m_Cursor;
  bool m_RepaintPending = false;
  HWND m_hWnd;
  CWindow* m_Window;
};

class CGDIScreen : public IGDIScreen, public IWindowMessageListener {
 public:
  CGDIScreen();
  ~CGDIScreen() override;
  CGDIScreen(const CGDIScreen&) = delete;
  CGDIScreen& operator=(const CGDIScreen&) = delete;

  int Update() override;
  CGDIBackBuffer* GetBackBuffer() override { return &m_BackBuffer; }
  IMouseCursor* GetCursor() override { return &m_Cursor; }
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CGDIBackBuffer m_BackBuffer;
  CMouseCursor m_Cursor;
  int m_PaintState = kPresentDone;
  HWND m_hWnd;
  CWindow* m_Window;
};
