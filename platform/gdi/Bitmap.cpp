/*
 * Creates DIB sections: the header is checked and matched to one of four pixel formats, cleared
 * pixel memory is allocated, and the finished bitmap goes into the GDI object table, which yields
 * its handle. The caller gets a direct pointer to the same memory that drawing uses.
 */
#include "platform/gdi/Bitmap.h"

#include <cstring>
#include <new>

#include "platform/gdi/GdiInternal.h"

using namespace platform::gdi;

namespace {

bool MasksAre(const DWORD masks[3], DWORD red, DWORD green, DWORD blue) {
  return masks[0] == red && masks[1] == green && masks[2] == blue;
}

// The format the header describes, or false when it is none we make.
bool ChooseFormat(const BITMAPINFOHEADER& header, const DWORD masks[3], DibFormat* format) {
  switch (header.biBitCount) {
    case 16:
      // Without masks, 16 bits mean 5-5-5; 5-6-5 has to be asked for by its masks.
      if (header.biCompression == BI_RGB || (header.biCompression == BI_BITFIELDS &&
                                             MasksAre(masks, 0x7C00, 0x03E0, 0x001F))) {
        *format = DibFormat::k555;
        return true;
      }
      if (header.biCompression == BI_BITFIELDS && MasksAre(masks, 0xF800, 0x07E0, 0x001F)) {
        *format = DibFormat::k565;
        return true;
      }
      return false;
    case 24:
      *format = DibFormat::k24;
      // The format is already written when this refuses, so the caller must go by the result.
      return header.biCompression == BI_RGB;
    case 32:
      *format = DibFormat::k32;
      return header.biCompression == BI_RGB ||
             (header.biCompression == BI_BITFIELDS && MasksAre(masks, 0xFF0000, 0xFF00, 0xFF));
    default:
      return false;
  }
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first, so that each refusal below leaves the caller a null pointer.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biPlanes != 1) {
    return nullptr;
  }
  DWORD masks[3] = {};
  if (header.biCompression == BI_BITFIELDS) {
    // The masks follow the 40-byte header (and sit at the same place inside longer headers).
    std::memcpy(masks, reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER), sizeof masks);
  }
  DibFormat format;
  if (!ChooseFormat(header, masks, &format)) return nullptr;

  int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  // Rounded up to 4 bytes: 3 pixels of 16 bits are 48 bits and take 8 bytes.
  int64_t stride = (static_cast<int64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  if (stride * height > 0x7FFFFFFF) return nullptr;

  auto bitmap = std::make_unique<Bitmap>();
  // The trailing parentheses clear the pixels; nothrow turns a failed allocation into null, tested
  // next.
  bitmap->bits.reset(new (std::nothrow) uint8_t[static_cast<size_t>(stride * height)]());
  if (!bitmap->bits) return nullptr;
  bitmap->header = header;
  if (header.biCompression == BI_BITFIELDS) std::memcpy(bitmap->masks, masks, sizeof masks);
  bitmap->width = header.biWidth;
  bitmap->height = static_cast<int>(height);
  bitmap->bitCount = header.biBitCount;
  bitmap->stride = static_cast<int>(stride);
  bitmap->topDown = header.biHeight < 0;
  bitmap->format = format;
  // Fetched before the bitmap is moved into the table. The move hands over ownership only, so the
  // pixel address stays good.
  void* pixels = bitmap->bits.get();

  // Until here the bitmap is known to this call alone, so only adding it needs the lock.
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  HBITMAP handle = reinterpret_cast<HBITMAP>(ToObjectHandle(AddObject(std::move(bitmap))));
  if (bits != nullptr) *bits = pixels;
  return handle;
}
