/*
 * Answers a few system parameter requests from one process-wide atomic flag, which
 * FontSmoothingSetting reads too.
 */
#include "platform/window/SystemParameters.h"

#include <atomic>

#include "platform/kernel/Types.h"

namespace platform {
namespace {
std::atomic<bool> g_smoothing{true};
}  // namespace

bool FontSmoothingSetting() { return g_smoothing.load(); }

}  // namespace platform

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID param, UINT) {
  switch (action) {
    case SPI_GETFONTSMOOTHING:
      if (param == nullptr) return FALSE;
      *static_cast<BOOL*>(param) = platform::g_smoothing.load() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETFONTSMOOTHING:
      // Any non-zero uiParam counts as on, so the getter later writes plain TRUE or FALSE, not the
      // number given here.
      platform::g_smoothing.store(uiParam != 0);
      return TRUE;
    case SPI_SETDESKWALLPAPER:
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    default:
      return FALSE;
  }
}
