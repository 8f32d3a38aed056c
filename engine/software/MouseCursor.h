// A mouse cursor drawn into the software renderer's back buffer around each present, from a
// picture of frames stacked vertically, or the system cursor instead. The system cursor shows
// while the window is inactive or the mouse is outside the client area. The cursor keeps
// ShowCursor's counter balanced: it moves it by at most one step either way.
#pragma once

#include <string>

#include "engine/foundation/app/WindowMessageHook.h"
#include "engine/software/SurfaceHolder.h"

class IMouseCursor {
 public:
  virtual bool Load(const std::string& fileName, int frameCount) = 0;
  // Frees both pictures and shows the system cursor; the frame choice stays.
  virtual void Release() = 0;
  // A frame of the picture (no range test), -1 for none or -2 for the system cursor.
  virtual void SetFrame(int frame) = 0;
  virtual void SetSystemCursor(HCURSOR cursor) = 0;
  virtual void Hide() = 0;
  // The size of one frame while a software frame can be drawn, else 0 x 0.
  virtual SIZE GetSize() = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual bool IsLoaded() = 0;
  // Draws the current frame with its top-left pixel at (x, y), saving what it covers.
  virtual void Draw(CSurface* surface, int x, int y) = 0;
  // Puts back what the last Draw covered.
  virtual void Restore(CSurface* surface) = 0;
  virtual ~IMouseCursor() = default;
};

class CMouseCursor : public IMouseCursor, public IWindowMessageListener {
 public:
  // Listens to the calling thread's window from construction to destruction.
  CMouseCursor();
  ~CMouseCursor() override;
  CMouseCursor(const CMouseCursor&) = delete;
  CMouseCursor& operator=(const CMouseCursor&) = delete;

  // A picture whose height is not a multiple of the frame count has frames of height / count
  // rows; the rows left at the bottom are never shown.
  bool Load(const std::string& fileName, int frameCount) override;
  void Release() override;
  void SetFrame(int frame) override;
  void SetSystemCursor(HCURSOR cursor) override;
  void Hide() override;
  SIZE GetSize() override;
  void GetSize(int* width, int* height) override;
  bool IsLoaded() override { return m_Frames.IsCreated(); }
  void Draw(CSurface* surface, int x, int y) override;
  void Restore(CSurface* surface) override;

  // Never handles a message.
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  int GetFrame() const { return m_Frame; }

 private:
  bool _Drawable();
  int _FrameHeight();
  RECT _FrameRect(int x, int y);
  RECT _FrameSource(int frame);
  void _ApplySystemCursor();
  void _ShowSystem();
  void _HideSystem();

  CSurfaceHolder m_Frames;
  CSurfaceHolder m_SaveUnder;
  int m_DrawX = 0;
  int m_DrawY = 0;
  int m_FrameCount = 0;
  int m_Frame = -1;
  bool m_SystemShown = true;
  HCURSOR m_SystemCursor = nullptr;
  bool m_Active = true;
  bool m_Inside = true;
  bool m_Saved = false;
};
