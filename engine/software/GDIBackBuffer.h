// The software renderer's back buffer: a DIB picture at the window's client size and the
// desktop's depth, held by a dirty holder so every change records a rectangle, copied to window
// device contexts with BitBlt. It is the calling thread's GDI back buffer while it lives.
#pragma once

#include "engine/foundation/CriticalSection.h"
#include "engine/software/SurfaceHolder.h"

// Present results.
constexpr int kPresentDone = 1;
constexpr int kPresentFailed = 0;       // no device context, or the copy failed
constexpr int kPresentWrongDepth = -1;  // the picture's depth is not the desktop's, or no picture

class IGDIBackBuffer {
 public:
  virtual int PresentToWindow(int left, int top, int right, int bottom) = 0;
  virtual int PresentAllToWindow() = 0;
  virtual int Present(HDC dc, int left, int top, int right, int bottom) = 0;
  virtual int PresentAll(HDC dc) = 0;
  // Rebuilds the picture at the current client size and desktop depth after restoring every
  // image of the window; false when the picture still cannot be made.
  virtual bool Reset() = 0;
  virtual CSurface* GetSurface() = 0;
  virtual IDirtyRectList* GetDirtyList() = 0;
  virtual ~IGDIBackBuffer() = default;
};

class CGDIBackBuffer : public IGDIBackBuffer {
 public:
  CGDIBackBuffer();
  ~CGDIBackBuffer() override;
  CGDIBackBuffer(const CGDIBackBuffer&) = delete;
  CGDIBackBuffer& operator=(const CGDIBackBuffer&) = delete;

  int PresentToWindow(int left, int top, int right, int bottom) override;
  int PresentAllToWindow() override;
  // Copies the rectangle, clipped to the picture, to the same place of dc. A 15-bit picture
  // counts as 16 bits against the desktop; any other difference is refused, not converted.
  int Present(HDC dc, int left, int top, int right, int bottom) override;
  int PresentAll(HDC dc) override;
  bool Reset() override;
  CSurface* GetSurface() override { return &m_Picture; }
  IDirtyRectList* GetDirtyList() override { return &m_Picture.GetDirtyList(); }

  HWND GetHWnd() const { return m_hWnd; }

 private:
  void _Create();

  HWND m_hWnd;
  CDirtySurfaceHolder m_Picture;
  // Re-entrant: the window presents enter it again around Present.
  CCriticalSection m_Lock;
};
