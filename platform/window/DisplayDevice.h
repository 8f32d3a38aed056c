// The display adapter as the system describes it: its device name and description.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

struct DISPLAY_DEVICEA {
  DWORD cb;
  CHAR DeviceName[32];
  CHAR DeviceString[128];
  DWORD StateFlags;
  CHAR DeviceID[128];
  CHAR DeviceKey[128];
};
typedef DISPLAY_DEVICEA* PDISPLAY_DEVICEA;

#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001u
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004u

// One adapter (index 0) with a null device name; the description is the display's name in
// CP932. FALSE for any other index or a record whose cb is too small.
BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD flags);

namespace platform::testing {

// A fixed adapter description (CP932); fail makes EnumDisplayDevicesA answer FALSE.
void SetDisplayDevice(const std::string& name, const std::string& description, bool fail = false);
void ResetDisplayDevice();

}  // namespace platform::testing
