// Inside the GDI area: the picture each window shows, kept at its client size as X8R8G8B8, which
// BitBlt into a window's device context converts into and whose context hands it to the window
// when it is given back (ReleaseDC, EndPaint).
#pragma once

#include "platform/gdi/GdiInternal.h"
#include "platform/kernel/Types.h"

namespace platform::gdi {

// Under GdiLock: copies width x height pixels of the DIB from (sourceX, sourceY) to (x, y) of the
// window's picture, clipped to both, converting any of the four DIB formats.
void BltToWindow(DeviceContext* context, int x, int y, int width, int height, const Bitmap& from, int sourceX,
                 int sourceY);
// Under GdiLock: shows the window's picture when the context drew into it.
void PresentIfDrawn(DeviceContext* context);
// Under GdiLock: forgets the pictures of windows that no longer exist.
void DropDeadWindowFrames();
bool WindowDCRefused();

}  // namespace platform::gdi
