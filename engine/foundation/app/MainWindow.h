// The main window: windowed or full screen, with the system-command rules that carry a
// minimised full-screen window back to full screen, and the caption pop-up shown at the top of
// the screen while in full screen.
#pragma once

#include "engine/foundation/app/Window.h"

class CFullScreenApp;

class CMainWindow : public CWindow {
 public:
  CMainWindow() = default;
  ~CMainWindow() override;

  bool Create(const CWindowCreateParams& params) override;
  void Destroy() override;
  bool IsActive() override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool SetFullScreen(int depth) override;
  // Called after every switch between windowed and full screen.
  virtual void OnDisplayModeChanged(int depth);

  // The mode the player chose: the full-screen depth, also while a full-screen window is
  // minimised (it comes back full screen), 0 for a window.
  int GetChosenFullScreenBits();
  bool IsPopupShown() const { return m_PopupShown; }
  HWND GetPopupHWnd() const { return m_hPopup; }

 protected:
  LRESULT _OwnRules(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void _ShowPopup();
  void _HidePopup();
  void _DestroyPopup();

  bool m_RestoreFullScreen = false;
  int m_RestoreBits = 0;
  bool m_PopupShown = false;
  bool m_EraseOnce = false;
  HWND m_hPopup = nullptr;
  int m_PopupWidth = 0;
  int m_PopupHeight = 0;
  bool m_Active = false;
  bool m_PopupActive = false;
};

// The main window of an application that can go full screen; tells its application of every
// switch.
class CAppMainWindow : public CMainWindow {
 public:
  explicit CAppMainWindow(CFullScreenApp* app) : m_App(app) {}
  void OnDisplayModeChanged(int depth) override;

 private:
  CFullScreenApp* m_App;
};
