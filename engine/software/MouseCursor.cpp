/*
 * Paints a picture's frames as a cursor over a surface and decides when the system cursor takes
 * its place. Load reads the picture and makes a second surface of one frame's size; Draw copies
 * the pixels under the cursor there before painting, and Restore puts them back, so the two are
 * called in turn. Window messages keep two flags, window active and mouse in the client area,
 * which the cursor changes consult along with the chosen frame. Software frames are painted only
 * while the system cursor is hidden.
 */
#include "engine/software/MouseCursor.h"

#include "engine/foundation/app/AppManager.h"

namespace {
// The copy blits clamp this to 255: a plain copy that honours the picture's colour key.
constexpr int kOpaque = 256;
}  // namespace

CMouseCursor::CMouseCursor() { CAppManager::AddWindowListener(this, 0); }

// Stops listening first, so that no message reaches an object being torn down, and ends by undoing
// a ShowCursor step that may still be held.
CMouseCursor::~CMouseCursor() {
  CAppManager::RemoveWindowListener(this, 0);
  m_Frames.Release();
  m_SaveUnder.Release();
  _ShowSystem();
}

// ShowCursor counts calls rather than setting a state, so a repeated call returns early; a second
// step up could not be undone by one _HideSystem.
void CMouseCursor::_ShowSystem() {
  if (m_SystemShown) return;
  ShowCursor(TRUE);
  m_SystemShown = true;
}

void CMouseCursor::_HideSystem() {
  if (!m_SystemShown) return;
  ShowCursor(FALSE);
  m_SystemShown = false;
}

bool CMouseCursor::_Drawable() {
  return m_Frames.IsCreated() && m_Frame != -1 && m_Frame != -2 && !m_SystemShown && m_FrameCount != 0;
}

// Callers test _Drawable first, which rules out a division by a zero frame count.
int CMouseCursor::_FrameHeight() { return m_Frames.GetSize().cy / m_FrameCount; }

RECT CMouseCursor::_FrameRect(int x, int y) {
  if (!_Drawable()) return RECT{0, 0, 0, 0};
  return RECT{x, y, x + m_Frames.GetSize().cx, y + _FrameHeight()};
}

// A 96-row picture of 3 frames has 32 rows in each, so frame 2 gives rows 64 to 96, the bottom
// excluded.
RECT CMouseCursor::_FrameSource(int frame) {
  if (!_Drawable()) return RECT{0, 0, 0, 0};
  const int64_t height = _FrameHeight();
  // Far-off frame numbers select rows below the picture, which draw nothing.
  const int64_t top = std::min<int64_t>(frame * height, INT32_MAX);
  const int64_t bottom = std::min<int64_t>(top + height, INT32_MAX);
  return RECT{0, static_cast<LONG>(top), m_Frames.GetSize().cx, static_cast<LONG>(bottom)};
}

void CMouseCursor::_ApplySystemCursor() {
  if (m_Frame == -2) {
    if (m_SystemCursor != nullptr) SetCursor(m_SystemCursor);
    _ShowSystem();
  } else {
    _HideSystem();
  }
}

bool CMouseCursor::Load(const std::string& fileName, int frameCount) {
  Release();
  if (frameCount <= 0) return false;
  _HideSystem();
  if (!m_Frames.Load(fileName, 0, false)) {
    Release();
    return false;
  }
  m_Frames.SetColorKeyEnable(true);
  const SIZE size = m_Frames.GetSize();
  // A picture with fewer rows than frames is refused: 20 rows over 32 frames divide to 0.
  if (size.cy / frameCount <= 0 || !m_SaveUnder.Create(size.cx, size.cy / frameCount, 0, false)) {
    Release();
    return false;
  }
  m_SaveUnder.FillAll(RGB(0, 0, 0));
  m_FrameCount = frameCount;
  SetFrame(0);
  return true;
}

void CMouseCursor::Release() {
  m_Frames.Release();
  m_SaveUnder.Release();
  m_Saved = false;
  _ShowSystem();
}

void CMouseCursor::SetFrame(int frame) {
  m_Frame = frame;
  if (m_Active && m_Inside) {
    _ApplySystemCursor();
  } else {
    _ShowSystem();
  }
}

void CMouseCursor::SetSystemCursor(HCURSOR cursor) {
  m_Frame = -2;
  m_SystemCursor = cursor;
  if (m_Active && m_Inside && cursor != nullptr) SetCursor(cursor);
  _ShowSystem();
}

void CMouseCursor::Hide() {
  m_Frame = -1;
  if (m_Active && m_Inside) {
    _HideSystem();
  } else {
    _ShowSystem();
  }
}

SIZE CMouseCursor::GetSize() {
  SIZE size{0, 0};
  GetSize(&size.cx, &size.cy);
  return size;
}

void CMouseCursor::GetSize(int* width, int* height) {
  const RECT source = _FrameSource(0);
  if (width != nullptr) *width = source.right - source.left;
  if (height != nullptr) *height = source.bottom - source.top;
}

void CMouseCursor::Draw(CSurface* surface, int x, int y) {
  m_DrawX = x;
  m_DrawY = y;
  if (surface == nullptr || !m_Frames.IsCreated() || m_Frame == -1 || m_SystemShown || !m_SaveUnder.IsCreated())
    return;
  const RECT under = _FrameRect(x, y);
  // Saved before the frame is painted; the other order would store the cursor itself as
  // background.
  m_SaveUnder.Draw(surface, 0, 0, under.left, under.top, under.right, under.bottom, kOpaque);
  const RECT frame = _FrameSource(m_Frame);
  surface->Draw(&m_Frames, x, y, frame.left, frame.top, frame.right, frame.bottom, kOpaque);
  m_Saved = true;
}

void CMouseCursor::Restore(CSurface* surface) {
  if (!m_Saved) return;
  m_Saved = false;
  if (surface == nullptr || !m_Frames.IsCreated() || !m_SaveUnder.IsCreated()) return;
  const RECT saved = _FrameRect(0, 0);
  surface->Draw(&m_SaveUnder, m_DrawX, m_DrawY, saved.left, saved.top, saved.right, saved.bottom, kOpaque);
}

LRESULT CMouseCursor::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!m_Frames.IsCreated()) return 0;
  switch (message) {
    case WM_ACTIVATE:
      // The low word is 0 on deactivation; the high word carries the minimised state and must not
      // count.
      if (LOWORD(wParam) != 0) {
        m_Active = true;
        _ApplySystemCursor();
      } else {
        m_Active = false;
        _ShowSystem();
      }
      break;
    case WM_NCMOUSEMOVE:
      m_Inside = false;
      _ShowSystem();
      break;
    case WM_MOUSEMOVE:
      m_Inside = true;
      if (m_Active) {
        _ApplySystemCursor();
      } else {
        _ShowSystem();
      }
      break;
    default:
      break;
  }
  return 0;
}
