// Test seam of the GDI area; the product never calls it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform::testing {

// GetDC of a window answers null while refused.
void SetWindowDCRefused(bool refused);
// The rectangles copied into windows since the last call, as clipped, in order.
struct WindowBlt {
  HWND window;
  RECT rect;
};
std::vector<WindowBlt> TakeWindowBlts();
// The picture a window shows through GDI (X8R8G8B8 rows), false when none was drawn yet.
bool ReadWindowFrame(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);

// Live device contexts and GDI objects, stock objects not counted (tests check for leaks).
int GdiObjectCount();
// How often GdiFlush was called since the start of the process.
long GdiFlushCount();

}  // namespace platform::testing
