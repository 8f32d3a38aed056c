// Test seam of the GDI area; the product never calls it.
#pragma once

namespace platform::testing {

// Live device contexts and GDI objects, stock objects not counted (tests check for leaks).
int GdiObjectCount();
// How often GdiFlush was called since the start of the process.
long GdiFlushCount();

}  // namespace platform::testing
