// Device-independent bitmaps: the header that describes pixel rows, and DIB sections, bitmaps
// whose pixel memory the caller can address directly while GDI draws into it too.
#pragma once

#include "platform/kernel/Types.h"

#define BI_RGB 0u
#define BI_BITFIELDS 3u
#define DIB_RGB_COLORS 0u

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// With BI_BITFIELDS the red, green and blue masks are three DWORDs right after the 40-byte header.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

// Formats made: 16 bits (BI_RGB = 5-5-5, or BI_BITFIELDS with the 5-5-5 or 5-6-5 masks), 24 bits
// BI_RGB, 32 bits (BI_RGB, or BI_BITFIELDS with 0xFF0000, 0xFF00, 0xFF). Rows are padded to 4
// bytes and cleared. Null for any other format, an inconsistent header, a file mapping (section)
// or a size whose rows do not fit 2 GiB; *bits is null then.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
