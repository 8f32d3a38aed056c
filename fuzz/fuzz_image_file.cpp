// Picture files: the BMP reader with its alpha side file, and drawing what it read into a DIB.
#include "engine/graphics/picture/ImageFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The side file takes the input's tail, so its length against the picture's size varies too.
  fuzz::ServeAsFiles({{"pic.bmp", fuzz::Bytes(data, size)}, {"pic.alp", fuzz::Bytes(data + size / 2, size - size / 2)}});
  CImageFile image;
  if (!image.Open("pic.bmp")) return 0;
  int width = 0, height = 0;
  image.GetSize(&width, &height);
  volatile uint8_t sink = 0;
  const uint8_t* bits = image.GetBits();
  if (bits != nullptr && image.GetPitch() > 0) sink = sink + bits[static_cast<size_t>(image.GetPitch()) * height - 1];
  if (const uint8_t* alpha = image.GetAlpha()) sink = sink + alpha[static_cast<size_t>(width) * height - 1];

  struct {
    BITMAPINFOHEADER header;
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 32;
  info.header.biHeight = -32;
  info.header.biPlanes = 1;
  info.header.biBitCount = 32;
  void* pixels = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  image.DrawToDC(dc, -3, -2, 1, 1, 0, 0);
  image.DrawToDC(dc, 5, 7, 0, 0, width, height);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return 0;
}
