// Device contexts: the screen's and a window's (GetDC), memory contexts that select a bitmap to
// draw into, the desktop's capabilities, and the flush that ends queued drawing.
#pragma once

#include "platform/kernel/Types.h"

// GetDeviceCaps indexes.
#define BITSPIXEL 12
#define PLANES 14

// The screen's context for null, else the window's; give it back with ReleaseDC.
HDC GetDC(HWND window);
// 1 when the context came from GetDC and is now freed, else 0.
int ReleaseDC(HWND window, HDC dc);
// BITSPIXEL answers the desktop depth for every context (memory contexts are compatible with
// the screen); PLANES answers 1; anything else 0.
int GetDeviceCaps(HDC dc, int index);

// A memory context compatible with dc (null: the screen), with a 1 x 1 stock bitmap selected.
HDC CreateCompatibleDC(HDC dc);
// Frees a memory context; the objects it held selected are free to be deleted afterwards.
BOOL DeleteDC(HDC dc);
// Selects the object into the context and answers the object of the same kind it replaces (the
// stock one at first), or null on failure: a bitmap goes only into a memory context and only
// into one context at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Drawing here is never queued; the call exists because callers bracket CPU access with it.
BOOL GdiFlush();
