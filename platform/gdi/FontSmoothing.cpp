// Font smoothing follows the process's own setting, kept with the system parameters.
#include "platform/gdi/Font.h"
#include "platform/window/SystemParameters.h"

namespace platform::gdi {

bool FontSmoothingEnabled() { return platform::FontSmoothingSetting(); }

}  // namespace platform::gdi
