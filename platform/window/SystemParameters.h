// System parameters the engine reads or sets: font smoothing, which belongs to this process
// alone, and the desktop wallpaper, which this desktop does not let a program set.
#pragma once

#include "platform/kernel/Types.h"

#define SPI_SETDESKWALLPAPER 0x0014u
#define SPI_GETFONTSMOOTHING 0x004Au
#define SPI_SETFONTSMOOTHING 0x004Bu
#define SPIF_UPDATEINIFILE 0x01u
#define SPIF_SENDCHANGE 0x02u

// SPI_GETFONTSMOOTHING writes the setting (TRUE at start) to *(BOOL*)param;
// SPI_SETFONTSMOOTHING sets it from uiParam. The setting belongs to this process and is never
// saved, whatever winIni asks. SPI_SETDESKWALLPAPER answers FALSE with ERROR_NOT_SUPPORTED: a
// game never changes the desktop of the person playing it here. Any other action answers FALSE.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID param, UINT winIni);

namespace platform {
bool FontSmoothingSetting();
}  // namespace platform
