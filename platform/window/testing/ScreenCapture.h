// Test support for the window layer: the X screen read back as a person sees it, and the desktop
// behind the windows painted, each through a connection of its own. Only test programs link it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::testing {

// The whole X screen as it shows now (X00R8G8B8 words, rows tightly packed), from any thread.
// False without an X display.
bool CaptureScreen(std::vector<uint32_t>* pixels, int* width, int* height);
// The X screen's root painted in this colour (0xRRGGBB) where no window covers it, now and
// wherever a window leaves it. False without an X display.
bool PaintScreenRoot(uint32_t rgb);
// The names a window manager that has gone (killed, crashed) leaves on the root: its check window,
// full screen among what it supports, and a window of its own as the active one; or, with false,
// none of them. False without an X display.
bool LeaveGoneManagersNames(bool left);

}  // namespace platform::testing
