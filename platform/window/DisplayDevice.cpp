/*
 * Answers the display adapter query with a single adapter, described from SDL's video state or
 * from a fixed record set for tests. The fixed record is copied out under its mutex, so the lock
 * is not held while SDL is asked or the caller's record is filled.
 */
#include "platform/window/DisplayDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/text/Cp932.h"

namespace platform {
namespace {

struct FixedDevice {
  bool set = false;
  bool fail = false;
  std::string name;
  std::string description;
};

std::mutex g_fixedLock;
FixedDevice g_fixed;

// Cuts by bytes to size - 1, so the zeroed last byte still ends the text: 40 bytes into the
// 32-byte DeviceName keep 31. size must be at least 1, or the subtraction wraps.
void CopyField(CHAR* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string DisplayDescription() {
  std::string description;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    const char* display = SDL_GetDisplayName(0);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (display != nullptr && display[0] != '\0') description = display;
    // Display "Screen" with driver "x11" gives "Screen (x11)"; without a display name, "x11"
    // alone.
    if (driver != nullptr) description += description.empty() ? driver : std::string(" (") + driver + ")";
  }
  if (description.empty()) description = "Software display";
  return Utf8ToCp932(description);
}

}  // namespace
}  // namespace platform

BOOL EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info, DWORD) {
  if (info == nullptr || info->cb < sizeof(DISPLAY_DEVICEA) || device != nullptr || index != 0) return FALSE;
  platform::FixedDevice fixed;
  {
    std::lock_guard<std::mutex> guard(platform::g_fixedLock);
    fixed = platform::g_fixed;
  }
  // A failing answer leaves the caller's record untouched.
  if (fixed.set && fixed.fail) return FALSE;
  std::string name = fixed.set ? fixed.name : "\\\\.\\DISPLAY1";
  std::string description = fixed.set ? fixed.description : platform::DisplayDescription();
  platform::CopyField(info->DeviceName, sizeof info->DeviceName, name);
  platform::CopyField(info->DeviceString, sizeof info->DeviceString, description);
  info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
  platform::CopyField(info->DeviceID, sizeof info->DeviceID, "VELMORA\\SOFTWARE_DISPLAY");
  platform::CopyField(info->DeviceKey, sizeof info->DeviceKey, "");
  return TRUE;
}

namespace platform::testing {

void SetDisplayDevice(const std::string& name, const std::string& description, bool fail) {
  std::lock_guard<std::mutex> guard(g_fixedLock);
  g_fixed = FixedDevice{true, fail, name, description};
}

void ResetDisplayDevice() {
  std::lock_guard<std::mutex> guard(g_fixedLock);
  g_fixed = FixedDevice{};
}

}  // namespace platform::testing
