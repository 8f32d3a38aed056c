// The engine's windows: creation from a parameter record, style and size changes, centring, the
// window procedure and the listener chain, and the switch to full screen.
#pragma once

#include <memory>
#include <string>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/app/DisplayChanger.h"
#include "engine/foundation/app/ImeSwitch.h"
#include "engine/foundation/app/WindowMessageHook.h"
#include "platform/window/Window.h"

// The record an application may change before its window is made. The class and title strings
// are owned here; the pointers in the class record point at them.
class CWindowCreateParams {
 public:
  CWindowCreateParams();
  CWindowCreateParams(const CWindowCreateParams& other);
  CWindowCreateParams& operator=(const CWindowCreateParams& other);
  virtual ~CWindowCreateParams() = default;

  // Every field to 0 or empty, the class record's size too.
  void Reset();

  void SetClassName(const char* name);
  void SetMenuName(const char* name);
  void SetTitle(const char* title) { title_ = title != nullptr ? title : ""; }
  const std::string& GetClassName() const { return className_; }
  const std::string& GetMenuName() const { return menuName_; }
  const std::string& GetTitle() const { return title_; }

  WNDCLASSEXA wc{};
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0;
  int y = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  HWND parent = nullptr;
  bool centre = false;
  bool clientSize = false;
  bool focus = false;
  HMENU menu = nullptr;

 private:
  void _FixPointers();
  std::string className_;
  std::string menuName_;
  std::string title_;
};

class CWindow {
 public:
  CWindow();
  virtual ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  virtual bool Create(const CWindowCreateParams& params);
  virtual void Destroy();
  virtual bool Show();
  virtual bool Hide();
  virtual bool SetStyle(DWORD style);
  virtual bool SetExStyle(DWORD exStyle);
  virtual bool SetPosition(int x, int y);
  virtual bool SetClientSize(int width, int height);
  virtual bool ReapplyStyle();
  virtual bool ReapplyExStyle();
  virtual bool ApplyPosition();
  virtual bool ReapplyClientSize();
  virtual HWND GetHWnd();
  virtual void GetClientSize(int* width, int* height);
  virtual bool IsActive();
  virtual bool IsMinimized();
  virtual bool HasMenu();
  virtual bool SetFocus();
  virtual CImeSwitch* GetImeSwitch();
  virtual void AddListener(IWindowMessageListener* listener);
  virtual void RemoveListener(IWindowMessageListener* listener);
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool SetFullScreen(int depth);
  virtual bool IsDisplaySupported(int depth);
  virtual void SelectDisplayChanger(int kind);
  virtual bool IsFullScreen();
  virtual int GetFullScreenBits();
  // The window's own handler for derived classes; 0 = not handled.
  virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void CreateDisplayChanger(int kind);
  virtual void DestroyDisplayChanger();

  // The procedure of every engine window.
  static LRESULT StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const CWindowCreateParams& GetParams() const { return m_Params; }
  CWindowMessageHook& GetHook() { return m_Hook; }

 protected:
  // The outer rectangle for the stored client size, style and ex-style.
  RECT _OuterRect(bool countMenu);
  void _Centre(int outerWidth, int outerHeight);
  // Full-screen frame: no menu, a captionless popup of the client size at (0, 0).
  void _SetFullScreenFrame(HWND insertAfter);
  // The windowed frame of the creation parameters again (menu, styles, size, centring).
  void _SetWindowedFrame();

  HWND m_hWnd = nullptr;
  HMENU m_hMenu = nullptr;
  CWindowCreateParams m_Params;
  std::unique_ptr<CImeSwitch> m_ImeSwitch;
  CWindowMessageHook m_Hook;
  WNDPROC m_PrevProc = nullptr;
  std::unique_ptr<IDisplayChanger> m_Changer;
  int m_FullScreenBits = 0;
  CCriticalSection m_Lock;
};
