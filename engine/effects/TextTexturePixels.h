// The pixels of a text texture: a rendered text image's 32-bit colour plane (bytes blue, green,
// red and a fourth) and its alpha plane, converted into a locked surface of a Direct3D format.
// The format must be the one the surface really has, which can differ from the one asked for:
// a 32-bit surface that cannot be made comes back as A4R4G4B4.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// False, with nothing written, for a format without a conversion (A8 among them).
bool ConvertTextPixels(D3DFORMAT format, uint8_t* destination, int destinationPitch, const uint8_t* colour,
                       int colourPitch, const uint8_t* alpha, int alphaPitch, int width, int height);
