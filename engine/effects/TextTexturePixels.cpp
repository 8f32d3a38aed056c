#include "engine/effects/TextTexturePixels.h"

#include "engine/graphics/PixelConvert.h"

bool ConvertTextPixels(D3DFORMAT format, uint8_t* destination, int destinationPitch, const uint8_t* colour,
                       int colourPitch, const uint8_t* alpha, int alphaPitch, int width, int height) {
  if (destination == nullptr || colour == nullptr || alpha == nullptr) return false;
  // The picture rules take every colour format but A8, which has no colour to take.
  if (PixelFormatBytes(format) == 0 || format == D3DFMT_A8) return false;
  if (width <= 0 || height <= 0) return true;
  // The text's rows run top-down: the last row with a negative pitch reads them in that order.
  const uint8_t* lastRow = colour + static_cast<ptrdiff_t>(height - 1) * colourPitch;
  return ConvertImagePixels(destination, lastRow, alpha, destinationPitch, -colourPitch, alphaPitch, width, height,
                            false, 32, format);
}
