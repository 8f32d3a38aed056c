// Painting in answer to WM_PAINT: the context whose drawing goes to the window, and the area that
// waits to be painted, which BeginPaint takes.
#pragma once

#include "platform/kernel/Types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // the area to paint, client coordinates; empty when nothing waited
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// A window context like GetDC's; the area to paint counts as painted from here on.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Shows what the context drew and frees it.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
