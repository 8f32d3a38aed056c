/*
 * Copies pixels into the bitmap or window behind a device context, either from another context or
 * from DIB rows in memory. Both functions hold the GDI lock from handle lookup to the last row and
 * clip in 64 bits before touching a pixel. BitBlt moves whole rows as bytes between bitmaps of one
 * format and leaves window targets to BltToWindow, while SetDIBitsToDevice converts pixel by
 * pixel.
 */
#include "platform/gdi/BitBlt.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/WindowFrame.h"

using namespace platform::gdi;

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (rop != SRCCOPY) return FALSE;
  DeviceContext* target = FindContext(ToKey(destination));
  Bitmap* from = SelectedDib(FindContext(ToKey(source)));
  // Into a window: any of the four formats, converted to what the window shows.
  if (target != nullptr && target->type == DeviceContext::Type::kWindow) {
    if (from == nullptr) return FALSE;
    BltToWindow(target, x, y, width, height, *from, sourceX, sourceY);
    return TRUE;
  }
  Bitmap* to = SelectedDib(target);
  // Rows are copied as raw bytes, so the two formats must be the same.
  if (to == nullptr || from == nullptr || to->format != from->format) return FALSE;

  // Clip in 64 bits so that no argument can wrap around.
  int64_t dx = x, dy = y, sx = sourceX, sy = sourceY, w = width, h = height;
  // An edge cut off one side moves the other side along. With x = -5, sourceX = 0 and width 20, dx
  // becomes 0, sx 5 and w 15. The source steps below only raise dx and dy, so these stay valid.
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  w = std::min({w, to->width - dx, from->width - sx});
  h = std::min({h, to->height - dy, from->height - sy});
  // A rectangle clipped away entirely, or given with no or negative size, counts as success.
  if (w <= 0 || h <= 0) return TRUE;

  size_t bytes = static_cast<size_t>(w) * to->BytesPerPixel();
  auto copyRow = [&](int64_t row) {
    // memmove, because source and target may overlap within one row of the same bitmap.
    std::memmove(to->Row(static_cast<int>(dy + row)) + dx * to->BytesPerPixel(),
                 from->Row(static_cast<int>(sy + row)) + sx * from->BytesPerPixel(), bytes);
  };
  // Within one bitmap a copy downward must take the lowest rows first.
  if (to == from && dy > sy) {
    for (int64_t row = h - 1; row >= 0; --row) copyRow(row);
  } else {
    for (int64_t row = 0; row < h; ++row) copyRow(row);
  }
  return TRUE;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  Bitmap* to = SelectedDib(FindContext(ToKey(dc)));
  if (to == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if ((header.biBitCount != 24 && header.biBitCount != 32) || header.biWidth <= 0 || header.biHeight == 0 ||
      (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)) {
    return 0;
  }
  const int64_t sourceWidth = header.biWidth;
  // Widened before negating, since the lowest LONG has no positive counterpart.
  const int64_t sourceHeight = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  const bool bottomUp = header.biHeight > 0;
  const int sourceBytes = header.biBitCount / 8;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
  const int64_t stride = (sourceWidth * header.biBitCount + 31) / 32 * 4;
  const uint8_t* scans = static_cast<const uint8_t*>(bits);

  // Only the part of the rectangle inside the destination is walked, however large it is.
  const int64_t firstRow = std::max<int64_t>(0, -static_cast<int64_t>(y));
  const int64_t endRow = std::min<int64_t>(height, static_cast<int64_t>(to->height) - y);
  const int64_t firstColumn = std::max<int64_t>(0, -static_cast<int64_t>(x));
  const int64_t endColumn = std::min<int64_t>(width, static_cast<int64_t>(to->width) - x);
  int drawn = 0;
  for (int64_t j = firstRow; j < endRow; ++j) {
    int64_t dy = static_cast<int64_t>(y) + j;
    // Scan line of the DIB that row j of the rectangle shows: for a bottom-up DIB the rectangle's
    // top row is its highest scan line.
    int64_t scan = bottomUp ? static_cast<int64_t>(sourceY) + static_cast<int64_t>(height) - 1 - j
                            : static_cast<int64_t>(sourceY) + j;
    // Skips rows outside the DIB or outside the band of scan lines that bits holds; the target
    // keeps its pixels there.
    if (scan < 0 || scan >= sourceHeight || scan < startScan || scan >= static_cast<int64_t>(startScan) + lines) {
      continue;
    }
    const uint8_t* sourceRow = scans + (scan - startScan) * stride;
    uint8_t* row = to->Row(static_cast<int>(dy));
    bool any = false;
    for (int64_t i = firstColumn; i < endColumn; ++i) {
      int64_t dx = static_cast<int64_t>(x) + i, sx = static_cast<int64_t>(sourceX) + i;
      if (sx < 0 || sx >= sourceWidth) continue;
      const uint8_t* p = sourceRow + sx * sourceBytes;
      unsigned b = p[0], g = p[1], r = p[2];
      uint8_t* q = row + dx * to->BytesPerPixel();
      switch (to->format) {
        case DibFormat::k555: {
          // Low bits are dropped, not rounded: five are kept per colour, and 5-6-5 keeps six for
          // green.
          uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
          std::memcpy(q, &v, 2);
          break;
        }
        case DibFormat::k565: {
          uint16_t v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
          std::memcpy(q, &v, 2);
          break;
        }
        case DibFormat::k24:
          q[0] = static_cast<uint8_t>(b), q[1] = static_cast<uint8_t>(g), q[2] = static_cast<uint8_t>(r);
          break;
        case DibFormat::k32:
          q[0] = static_cast<uint8_t>(b), q[1] = static_cast<uint8_t>(g), q[2] = static_cast<uint8_t>(r), q[3] = 0;
          break;
      }
      any = true;
    }
    // Only rows that got at least one pixel count towards the result.
    if (any) ++drawn;
  }
  return drawn;
}
