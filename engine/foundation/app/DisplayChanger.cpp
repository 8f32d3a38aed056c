#include "engine/foundation/app/DisplayChanger.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/kernel/Thread.h"

namespace {

LONG TryMode(int width, int height, int depth, DWORD refresh, DWORD flags) {
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = static_cast<DWORD>(depth);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  if (refresh != 0) {
    mode.dmFields |= DM_DISPLAYFREQUENCY;
    mode.dmDisplayFrequency = refresh;
  }
  return ChangeDisplaySettingsA(&mode, flags);
}

}  // namespace

CChangeDisplayWin32API::~CChangeDisplayWin32API() { _Finalize(); }

bool CChangeDisplayWin32API::ChangeDisplay(int width, int height, int depth) {
  if (depth == 0) return Reset();
  Sleep(100);
  m_Changed = true;
  // The NT family is asked with the current refresh rate first, then without it.
  bool changed = false;
  if (IsWindowsNT()) {
    DWORD refresh = static_cast<DWORD>(platform::GetDesktopRefreshRate());
    changed = TryMode(width, height, depth, refresh, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
  }
  if (!changed && TryMode(width, height, depth, 0, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
  Sleep(200);
  return true;
}

bool CChangeDisplayWin32API::IsModeSupported(int width, int height, int depth) {
  if (depth == 0) return true;
  if (depth == 15) depth = 16;
  return TryMode(width, height, depth, 0, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool CChangeDisplayWin32API::Reset() {
  if (m_Changed) {
    if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) return false;
    m_Changed = false;
  }
  return true;
}

void CChangeDisplayWin32API::_Finalize() {
  if (!m_Changed) return;
  if (!Reset()) DebugPrintf("CChangeDisplayWin32API::_Finalize() 後処理に失敗した");
}
