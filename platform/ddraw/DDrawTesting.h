// Test seam of the DirectDraw stand-in; the product never calls it. The available video memory
// is the kernel's figure (platform::testing::SetVideoMemoryFigure).
#pragma once

#include <cstddef>

#include "platform/ddraw/ddraw.h"

namespace platform::ddraw::testing {

// Each step can be made to fail with DDERR_GENERIC (CoCreateInstance with E_FAIL).
enum class Step {
  kCreateInstance,
  kInitializeHardware,
  kInitializeEmulation,
  kSetCooperativeLevel,
  kSetDisplayMode,
  kRestoreDisplayMode,
  kCreateClipper,
  kSetHWnd,
  kCreateSurface,
  kGetSurfaceDesc,
  kLock,
  kUnlock,
  kGetDC,
  kReleaseDC,
  kSetColorKey,
  kBlt,
  kBltFast,
  kRestore,
  kGetAvailableVidMem,
};
void FailStep(Step step, bool fail = true);

// Surfaces asked for in video memory fail with DDERR_OUTOFVIDEOMEMORY.
void SetVideoMemoryRefused(bool refused);
// The display's 16-bit format is 5-5-5 (as on a 15-bit desktop).
void SetDisplayFormat555(bool on);
// GetSurfaceDesc reports this format instead of the surface's own (null: the surface's).
void SetReportedPixelFormat(const DDPIXELFORMAT* format);
// Every surface in video memory is lost until it is restored.
void LoseVideoMemorySurfaces();

// What the DirectDraw objects did to the display.
struct DisplayRecord {
  DWORD cooperativeLevel = 0;  // the last level set successfully
  bool modeSet = false;        // SetDisplayMode in force
  DWORD width = 0, height = 0, bpp = 0, refreshRate = 0;
  int restores = 0;  // RestoreDisplayMode calls that succeeded
};
DisplayRecord GetDisplayRecord();

// DirectDraw objects, clippers and surfaces alive now.
size_t LiveObjectCount();

// Every setting and the display record back to their defaults.
void ResetAll();

}  // namespace platform::ddraw::testing
