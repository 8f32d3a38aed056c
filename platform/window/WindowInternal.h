// Shared between the window layer's own files: raw input on its way to becoming messages, and
// showing a picture in a window's SDL window.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

namespace platform {

struct RawEvent {
  enum Kind { kKey, kMove, kLeave, kButton, kWheel, kClose, kMinimize, kMaximize, kRestore, kFocus, kExpose };
  Kind kind = kKey;
  HWND window = nullptr;
  int x = 0;
  int y = 0;
  int button = 0;  // 0 left, 1 right, 2 middle (physical)
  int key = 0;     // virtual key
  int wheel = 0;   // notches, positive away from the user
  bool down = false;
};

// Queues the event for the thread that owns its window; translated at that thread's next pump.
void PostRawEvent(const RawEvent& event);

// Shows a frame (width x height X8R8G8B8, rows pitch bytes apart) in the window's SDL window, scaled
// with its aspect kept; null pixels show the last frame again. Only on the SDL thread.
bool ShowPicture(HWND window, const void* pixels, int width, int height, int pitch);

}  // namespace platform
