// The base of the game's main object: registers itself for its thread, remembers its
// application and window, and offers the game a few application and display operations.
#pragma once

#include "platform/window/Window.h"

class CAppBase;

class CGameHost {
 public:
  CGameHost();
  virtual ~CGameHost();
  CGameHost(const CGameHost&) = delete;
  CGameHost& operator=(const CGameHost&) = delete;

  // The game's work; by default sleeps while running.
  virtual void Main();
  // Refreshes the application and window, then Main.
  virtual void Run();
  virtual void Close();
  virtual void Quit();
  // Pumps the window's messages and answers whether the application still runs.
  virtual bool IsRunning();
  virtual void RequestStop();
  virtual CAppBase* GetApp();
  virtual HWND GetHWnd();
  virtual bool SetFullScreen(int depth);
  virtual bool IsColorDepthSupported(int depth);
  virtual bool IsFullScreen();
  virtual int GetFullScreenBits();

 protected:
  CAppBase* m_App = nullptr;
  HWND m_hWnd = nullptr;
  bool m_Supports16 = false;
  bool m_Supports24 = false;
  bool m_Supports32 = false;
};
