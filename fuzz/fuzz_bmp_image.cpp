// Pictures: a BMP file and its .alp side file, both from the input. The first two bytes give the
// side file's length (0 means none); the rest of the input after it is the BMP.
#include <algorithm>

#include "engine/graphics/picture/ImageFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t alphaSize = size >= 2 ? std::min<size_t>(size - 2, data[0] | (data[1] << 8)) : 0;
  const uint8_t* alpha = data + std::min<size_t>(size, 2);
  const uint8_t* picture = alpha + alphaSize;
  size_t pictureSize = size - std::min<size_t>(size, 2) - alphaSize;
  if (alphaSize > 0) {
    fuzz::ServeAsFiles({{"p.bmp", fuzz::Bytes(picture, pictureSize)}, {"p.alp", fuzz::Bytes(alpha, alphaSize)}});
  } else {
    fuzz::ServeAsFile("p.bmp", picture, pictureSize);
  }
  CImageFile image;
  if (image.Open("p.bmp")) {
    // Touch every byte the reader claims to hold.
    const uint8_t* bits = image.GetBits();
    int height = 0;
    image.GetSize(nullptr, &height);
    volatile uint8_t sum = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(image.GetPitch()) * height; ++i) sum = sum + bits[i];
    if (const uint8_t* plane = image.GetAlpha())
      for (int64_t i = 0; i < static_cast<int64_t>(image.GetAlphaPitch()) * height; ++i) sum = sum + plane[i];
  }
  return 0;
}
