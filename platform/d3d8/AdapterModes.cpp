/*
 * Turns desktop display modes into Direct3D mode records and passes an environment variable on to
 * the device refusals. The list asks Windows directly and the current mode comes from the window
 * layer, yet both map depth through one function, so equal depths get equal formats. The refusals
 * share no state with the modes.
 */
#include "platform/d3d8/AdapterModes.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/d3d8/D3D8Testing.h"
#include "platform/window/Window.h"

namespace platform::d3d8 {
namespace {

// The one depth-to-format rule of the mode list and the current mode.
D3DFORMAT FormatOfDepth(DWORD bits) {
  switch (bits) {
    case 15: return D3DFMT_X1R5G5B5;
    case 16: return D3DFMT_R5G6B5;
    case 24: return D3DFMT_R8G8B8;
    default: return D3DFMT_X8R8G8B8;
  }
}

}  // namespace

std::vector<D3DDISPLAYMODE> DesktopModeList() {
  DEVMODEA mode{};
  mode.dmSize = sizeof(DEVMODEA);
  std::vector<D3DDISPLAYMODE> modes;
  // Indexes must rise from 0 until the call fails, which ends the list. Modes that differ only in
  // fields not copied here appear as equal entries.
  for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &mode); ++index) {
    modes.push_back(D3DDISPLAYMODE{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency,
                                   FormatOfDepth(mode.dmBitsPerPel)});
  }
  return modes;
}

D3DDISPLAYMODE CurrentDesktopMode() {
  platform::DisplayMode mode = platform::GetCurrentDisplayMode();
  return D3DDISPLAYMODE{static_cast<UINT>(mode.width), static_cast<UINT>(mode.height),
                        static_cast<UINT>(mode.refreshRate), FormatOfDepth(static_cast<DWORD>(mode.bitsPerPixel))};
}

void ApplyTestEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* refused = std::getenv("VELMORA_TEST_REFUSE_DEVICES");
    if (refused == nullptr) return;
    // Plain case-sensitive substring tests: "HAL,REF" refuses those two and leaves D3DDEVTYPE_SW
    // alone.
    if (std::strstr(refused, "HAL") != nullptr) testing::SetDeviceTypeRefused(D3DDEVTYPE_HAL, true);
    if (std::strstr(refused, "SW") != nullptr) testing::SetDeviceTypeRefused(D3DDEVTYPE_SW, true);
    if (std::strstr(refused, "REF") != nullptr) testing::SetDeviceTypeRefused(D3DDEVTYPE_REF, true);
  });
}

}  // namespace platform::d3d8
