// One DirectDraw object for one window with its clipper, and the process-wide manager that holds
// at most one of them per window. Destroying a CDirectDraw releases every DirectDraw surface made
// from it first.
#pragma once

#include <list>
#include <memory>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/app/DisplayChanger.h"
#include "platform/ddraw/ddraw.h"
#include "platform/kernel/Types.h"

// The cooperative levels in use: normal, and exclusive full screen; both multithreaded.
constexpr DWORD kDirectDrawLevelNormal = DDSCL_NORMAL | DDSCL_MULTITHREADED;
constexpr DWORD kDirectDrawLevelFullScreen = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED;

class CDirectDraw;

class CDirectDrawClipper {
 public:
  // Makes a clipper for the owner's window; holds no interface when that fails (logged).
  explicit CDirectDrawClipper(CDirectDraw* owner);
  virtual ~CDirectDrawClipper();
  CDirectDrawClipper(const CDirectDrawClipper&) = delete;
  CDirectDrawClipper& operator=(const CDirectDrawClipper&) = delete;

  IDirectDrawClipper* GetInterface() { return m_Clipper; }

 private:
  IDirectDrawClipper* m_Clipper = nullptr;
};

class CDirectDraw : public IDisplayModeDevice {
 public:
  // Initialises at once; a failure is logged and leaves the object without an interface.
  explicit CDirectDraw(HWND window);
  virtual ~CDirectDraw();
  CDirectDraw(const CDirectDraw&) = delete;
  CDirectDraw& operator=(const CDirectDraw&) = delete;

  IDirectDraw7* GetInterface() { return m_DirectDraw; }
  HWND GetHWnd() { return m_hWnd; }
  IDirectDrawClipper* GetClipperInterface();
  // Remembers whether the level was full screen when it succeeds.
  bool SetCooperativeLevel(DWORD flags) override;
  bool SetDisplayMode(int width, int height, int bpp, int refreshRate) override;
  bool RestoreDisplayMode() override;
  bool IsFullScreen() const { return m_FullScreen; }

 private:
  bool _Initialize();
  bool _CreateClipper();
  void _Finalize();

  HWND m_hWnd;
  IDirectDraw7* m_DirectDraw = nullptr;
  std::unique_ptr<CDirectDrawClipper> m_Clipper;
  bool m_FullScreen = false;
};

class CDirectDrawManager {
 public:
  CDirectDrawManager();
  // Objects still registered are logged once and destroyed.
  virtual ~CDirectDrawManager();
  CDirectDrawManager(const CDirectDrawManager&) = delete;
  CDirectDrawManager& operator=(const CDirectDrawManager&) = delete;

  // Makes the window's object; false (logged) when the window has one already, false when it
  // cannot be initialised. Only initialised objects are kept.
  static bool Initialize(HWND window);
  // The window's object or null. The pointer is used outside the manager's lock.
  static CDirectDraw* Get(HWND window);
  // Destroys the window's object; nothing when it has none.
  static void Finalize(HWND window);

  // Objects held (tests).
  static size_t GetCount();

 private:
  std::list<CDirectDraw*> m_Entries;
  CCriticalSection m_Lock;
};

CDirectDrawManager& GetDirectDrawManager();
