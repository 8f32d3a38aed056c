// Inside the DirectDraw area: the settings its test seam changes, the one lock every call holds,
// and the surface and clipper objects the DirectDraw object makes.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "platform/ddraw/DDrawTesting.h"
#include "platform/ddraw/ddraw.h"

namespace platform::ddraw {

std::recursive_mutex& DDrawLock();

// True when the test seam made the step fail.
bool StepFails(testing::Step step);
bool VideoMemoryRefused();
bool DisplayFormat555();
// The format GetSurfaceDesc reports instead of the surface's own, or null.
const DDPIXELFORMAT* ReportedPixelFormat();
void RecordDisplay(const testing::DisplayRecord& record);
testing::DisplayRecord CurrentDisplay();

std::atomic<size_t>& LiveObjects();

// The display's format: the desktop's depth, 5-5-5 at 15 bits or when the seam says so.
DDPIXELFORMAT DisplayPixelFormat();
// Whether the format is one surfaces can have (16 bits 5-5-5 or 5-6-5, 24 or 32 bits 8-8-8).
bool SupportedFormat(const DDPIXELFORMAT& format);

// A new surface (one reference) or the failure.
HRESULT CreateSoftSurface(DWORD width, DWORD height, const DDPIXELFORMAT& format, DWORD caps,
                          IDirectDrawSurface7** out);
HRESULT CreateSoftClipper(IDirectDrawClipper** out);
// Marks every live video-memory surface lost.
void LoseAllVideoMemorySurfaces();

}  // namespace platform::ddraw
