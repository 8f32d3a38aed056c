// Owns DirectSound for the application window of the thread that makes it.
#pragma once

#include "platform/window/Window.h"

class CSoundDevice {
 public:
  CSoundDevice();
  virtual ~CSoundDevice();
  CSoundDevice(const CSoundDevice&) = delete;
  CSoundDevice& operator=(const CSoundDevice&) = delete;

  HWND GetHWnd() const { return m_hWnd; }

 private:
  HWND m_hWnd;
};
