// Copies between device contexts and from DIB rows in memory into a context's bitmap.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/kernel/Types.h"

#define SRCCOPY 0x00CC0020u

// Copies width x height pixels from (sourceX, sourceY) of the source context's bitmap to (x, y)
// of the destination's, clipped to both bitmaps. Only SRCCOPY, between DIB sections of one format
// or from any DIB section into a window's context (converted; the window shows it when the
// context is given back); false otherwise. Overlapping copies within one bitmap are safe.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);

// Draws rows of a 24- or 32-bit DIB into the bitmap selected in dc. The source rectangle is in
// the DIB's own coordinates (for a bottom-up DIB, sourceY counts from its bottom row); bits holds
// lines scan lines starting at scan line startScan. Answers the number of rows drawn.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
