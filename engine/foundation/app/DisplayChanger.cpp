/*
 * Switches the screen mode in two ways, through the system's display settings or through a
 * window's DirectDraw object. Both changers mark themselves changed before they try the switch,
 * and their destructors use that mark to put the old mode back. The DirectDraw changer settles
 * once, in its constructor, whether its contained system changer does the work, so the look-up has
 * to be installed before then. Testing a mode goes to the system changer in either case.
 */
#include "engine/foundation/app/DisplayChanger.h"

#include <atomic>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/foundation/app/AppManager.h"
#include "platform/ddraw/ddraw.h"
#include "platform/kernel/Thread.h"

namespace {

// A refresh of 0 leaves the frequency out of dmFields, so the system picks the rate. The flags
// decide whether the mode is really set (CDS_FULLSCREEN) or just tested (CDS_TEST).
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

std::atomic<DisplayModeDeviceLookup> g_deviceLookup{nullptr};

}  // namespace

CChangeDisplayWin32API::~CChangeDisplayWin32API() { _Finalize(); }

bool CChangeDisplayWin32API::ChangeDisplay(int width, int height, int depth) {
  if (depth == 0) return Reset();
  Sleep(100);
  // Set before the attempt, so that Reset restores the mode even after a failed switch.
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
  // A 15-bit mode counts as supported when the 16-bit one is.
  if (depth == 15) depth = 16;
  return TryMode(width, height, depth, 0, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

bool CChangeDisplayWin32API::Reset() {
  if (m_Changed) {
    // A null mode without flags returns to the settings stored in the registry. On failure
    // m_Changed stays true, so a later Reset or the destructor tries again.
    if (ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) return false;
    m_Changed = false;
  }
  return true;
}

void CChangeDisplayWin32API::_Finalize() {
  if (!m_Changed) return;
  if (!Reset()) DebugPrintf("CChangeDisplayWin32API::_Finalize() 後処理に失敗した");
}

void SetDisplayModeDeviceLookup(DisplayModeDeviceLookup lookup) { g_deviceLookup = lookup; }

CChangeDisplayDDraw::CChangeDisplayDDraw() : m_hWnd(CAppManager::GetHWnd()) {
  if (m_hWnd == nullptr) {
    DebugPrintf("CChangeDisplayDDraw::CChangeDisplayDDraw() CAppManager::GetHWnd()に失敗.以後Win32APIを使用します");
    m_UseSystem = true;
  } else if (_Device() == nullptr) {
    DebugPrintf("CChangeDisplayDDraw::CChangeDisplayDDraw() DirectDrawインターフェースを取得できません.以後Win32APIを使用します");
    m_UseSystem = true;
  }
}

CChangeDisplayDDraw::~CChangeDisplayDDraw() {
  if (IsChanged()) Reset();
}

IDisplayModeDevice* CChangeDisplayDDraw::_Device() {
  // Read once, so that the null test and the call use the same pointer.
  DisplayModeDeviceLookup lookup = g_deviceLookup.load();
  return lookup != nullptr && m_hWnd != nullptr ? lookup(m_hWnd) : nullptr;
}

bool CChangeDisplayDDraw::ChangeDisplay(int width, int height, int depth) {
  if (m_UseSystem) return m_System.ChangeDisplay(width, height, depth);
  if (_Device() == nullptr) return false;
  if (depth == 0) return Reset();
  Sleep(100);
  // Marked before the device is used: if the exclusive level is granted but the mode refused,
  // Reset still has the level to undo.
  m_Changed = true;
  // The object may have gone during the wait.
  IDisplayModeDevice* device = _Device();
  if (device == nullptr) return false;
  if (!device->SetCooperativeLevel(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED)) {
    DebugPrintf("CChangeDisplayDDraw::ChangeDisplay() SetCooperativeLevelに失敗");
    return false;
  }
  if (!device->SetDisplayMode(width, height, depth, 0)) {
    DebugPrintf("CChangeDisplayDDraw::ChangeDisplay() SetDisplayModeに失敗");
    return false;
  }
  Sleep(200);
  return true;
}

bool CChangeDisplayDDraw::IsModeSupported(int width, int height, int depth) {
  return m_System.IsModeSupported(width, height, depth);
}

bool CChangeDisplayDDraw::Reset() {
  if (m_UseSystem) return m_System.Reset();
  if (!m_Changed) return true;
  if (_Device() == nullptr) return false;
  Sleep(100);
  // From here the change counts as undone, so a further Reset returns true at once.
  m_Changed = false;
  IDisplayModeDevice* device = _Device();
  if (device == nullptr) return false;
  if (!device->RestoreDisplayMode()) {
    DebugPrintf("CChangeDisplayDDraw::Reset() RestoreDisplayModeに失敗");
    return false;
  }
  // The exclusive level is given up after the mode is restored, the reverse of the order in
  // ChangeDisplay.
  if (!device->SetCooperativeLevel(DDSCL_NORMAL | DDSCL_MULTITHREADED)) {
    DebugPrintf("CChangeDisplayDDraw::Reset() SetCooperativeLevelに失敗");
    return false;
  }
  Sleep(200);
  return true;
}

bool CChangeDisplayDDraw::IsChanged() { return m_UseSystem ? m_System.IsChanged() : m_Changed; }
