/*
 * Keeps the renderer's picture and copies parts of it to a device context. The window presents and
 * PresentAll end in Present, which alone does the depth check, the clipping and the BitBlt. The
 * presents and Reset take the same lock, so a rebuild on another thread cannot come in the middle
 * of a copy.
 */
#include "engine/software/GDIBackBuffer.h"

#include <algorithm>

#include "engine/foundation/app/AppManager.h"
#include "engine/software/SurfaceRegistry.h"
#include "platform/gdi/BitBlt.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/window/Window.h"

CGDIBackBuffer::CGDIBackBuffer() : m_hWnd(CAppManager::GetHWnd()) {
  _Create();
  CAppManager::SetBackBuffer(this, 0);
}

CGDIBackBuffer::~CGDIBackBuffer() {
  CAppManager::UnsetBackBuffer(this);
  m_Picture.Release();
}

void CGDIBackBuffer::_Create() {
  m_Picture.Release();
  // Starts as zeros, so a failed GetClientRect asks for a picture of 0 by 0 instead of reading an
  // unset rectangle.
  RECT client{0, 0, 0, 0};
  GetClientRect(m_hWnd, &client);
  m_Picture.SetPreferDirectDraw(false);
  m_Picture.SetOwner(m_hWnd);
  // A picture that cannot be made answers every present with -1 until a reset makes it.
  m_Picture.Create(client.right - client.left, client.bottom - client.top, 0, true);
  m_Picture.SetColorKeyEnable(false);
  m_Picture.SetAlphaEnable(false);
}

int CGDIBackBuffer::PresentToWindow(int left, int top, int right, int bottom) {
  CCriticalLock lock(&m_Lock);
  HDC dc = ::GetDC(m_hWnd);
  const int result = Present(dc, left, top, right, bottom);
  ::ReleaseDC(m_hWnd, dc);
  return result;
}

int CGDIBackBuffer::PresentAllToWindow() {
  CCriticalLock lock(&m_Lock);
  // Read under the lock that PresentToWindow enters again, so the size still fits the picture when
  // it is copied.
  const SIZE size = m_Picture.GetSize();
  return PresentToWindow(0, 0, size.cx, size.cy);
}

int CGDIBackBuffer::Present(HDC dc, int left, int top, int right, int bottom) {
  CCriticalLock lock(&m_Lock);
  HDC screen = ::GetDC(nullptr);
  const int desktopDepth = GetDeviceCaps(screen, BITSPIXEL);
  ::ReleaseDC(nullptr, screen);
  const int depth = m_Picture.GetBpp() == 15 ? 16 : m_Picture.GetBpp();
  if (depth != desktopDepth || !m_Picture.IsCreated()) return kPresentWrongDepth;
  // A collapsed dirty rectangle may reach past the picture: only the picture is copied.
  const SIZE size = m_Picture.GetSize();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min<int>(right, size.cx);
  bottom = std::min<int>(bottom, size.cy);
  HDC source = m_Picture.GetDC();
  if (source == nullptr) return kPresentFailed;
  // Nothing left after clipping counts as done: on an 800 wide picture, left 900 and right 950
  // become 900 and 800, and BitBlt is skipped.
  const bool copied = right <= left || bottom <= top ||
                      BitBlt(dc, left, top, right - left, bottom - top, source, left, top, SRCCOPY);
  m_Picture.ReleaseDC();
  return copied ? kPresentDone : kPresentFailed;
}

int CGDIBackBuffer::PresentAll(HDC dc) {
  CCriticalLock lock(&m_Lock);
  const SIZE size = m_Picture.GetSize();
  return Present(dc, 0, 0, size.cx, size.cy);
}

bool CGDIBackBuffer::Reset() {
  CCriticalLock lock(&m_Lock);
  m_Picture.Release();
  GetSurfaceRegistry().RestoreAll(m_hWnd);
  _Create();
  return m_Picture.IsCreated();
}
