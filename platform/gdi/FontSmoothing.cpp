// The font-smoothing setting. It belongs to this process: other programs and later runs never
// see a change, so a crash cannot leave the user's desktop changed.
#include <atomic>

#include "platform/gdi/Font.h"

namespace platform::gdi {
namespace {
std::atomic<bool> g_smoothing{true};
}  // namespace

bool FontSmoothingEnabled() { return g_smoothing.load(); }

}  // namespace platform::gdi

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID param, UINT) {
  switch (action) {
    case SPI_GETFONTSMOOTHING:
      if (param == nullptr) return FALSE;
      *static_cast<BOOL*>(param) = platform::gdi::g_smoothing.load() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETFONTSMOOTHING:
      platform::gdi::g_smoothing.store(uiParam != 0);
      return TRUE;
    default:
      return FALSE;
  }
}
