// Screen mode changes for full screen.
#pragma once

#include "platform/window/Window.h"

class IDisplayChanger {
 public:
  // Depth 0 means Reset.
  virtual bool ChangeDisplay(int width, int height, int depth) = 0;
  virtual bool IsModeSupported(int width, int height, int depth) = 0;
  virtual bool Reset() = 0;
  virtual bool IsChanged() = 0;
  // 1 for the system's mode change, 2 for the DirectDraw one.
  virtual int GetKind() = 0;
  virtual ~IDisplayChanger() = default;
};

class CChangeDisplayWin32API : public IDisplayChanger {
 public:
  CChangeDisplayWin32API() = default;
  ~CChangeDisplayWin32API() override;
  CChangeDisplayWin32API(const CChangeDisplayWin32API&) = delete;
  CChangeDisplayWin32API& operator=(const CChangeDisplayWin32API&) = delete;

  bool ChangeDisplay(int width, int height, int depth) override;
  bool IsModeSupported(int width, int height, int depth) override;
  bool Reset() override;
  bool IsChanged() override { return m_Changed; }
  int GetKind() override { return 1; }

 private:
  void _Finalize();
  bool m_Changed = false;
};

// What the DirectDraw changer needs of a window's DirectDraw object. That object lives in the
// DirectDraw layer above this one, which installs the look-up at start-up; until then no window
// has one.
class IDisplayModeDevice {
 public:
  virtual bool SetCooperativeLevel(DWORD flags) = 0;
  virtual bool SetDisplayMode(int width, int height, int bpp, int refreshRate) = 0;
  virtual bool RestoreDisplayMode() = 0;

 protected:
  ~IDisplayModeDevice() = default;
};
typedef IDisplayModeDevice* (*DisplayModeDeviceLookup)(HWND window);
void SetDisplayModeDeviceLookup(DisplayModeDeviceLookup lookup);

// Changes the mode through the window's DirectDraw object, found again at every call so a
// released object is never used; without a window or an object at construction every operation
// goes to the system changer inside it.
class CChangeDisplayDDraw : public IDisplayChanger {
 public:
  CChangeDisplayDDraw();
  ~CChangeDisplayDDraw() override;
  CChangeDisplayDDraw(const CChangeDisplayDDraw&) = delete;
  CChangeDisplayDDraw& operator=(const CChangeDisplayDDraw&) = delete;

  bool ChangeDisplay(int width, int height, int depth) override;
  bool IsModeSupported(int width, int height, int depth) override;
  bool Reset() override;
  bool IsChanged() override;
  int GetKind() override { return 2; }

 private:
  IDisplayModeDevice* _Device();

  HWND m_hWnd = nullptr;
  bool m_UseSystem = false;
  bool m_Changed = false;
  CChangeDisplayWin32API m_System;
};
