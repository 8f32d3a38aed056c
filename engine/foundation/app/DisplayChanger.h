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
