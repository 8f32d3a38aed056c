// The engine's pixel rules for the Direct3D colour formats 20 to 30: how a fill stores an ARGB
// colour, how a colour-only fill keeps each pixel's alpha, how a decoded picture (24- or 32-bit
// rows, bottom row first, with an optional 8-bit alpha plane, top row first) becomes pixels with
// the colour-key rule, and how a stored pixel reads back. A format outside the table (D3DFMT_A8
// included for writing) is left untouched.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Bytes a pixel of the format takes (formats 20 to 30; 0 for any other).
int PixelFormatBytes(D3DFORMAT format);

// Every pixel of rect, rows pitch bytes apart from bits: the whole colour, alpha included.
void FillPixels(void* bits, int pitch, const RECT& rect, D3DCOLOR color, D3DFORMAT format);
// The same keeping each pixel's alpha field (the X fields get what a fill gives them).
void FillPixelColors(void* bits, int pitch, const RECT& rect, D3DCOLOR color, D3DFORMAT format);

// A picture of width x height into the destination: destination row r takes source row
// height - 1 - r and alpha row r. With colorKey, pure green (0x00FF00) is transparent: formats
// with alpha get alpha 0 there (colour bits kept), others leave the pixel as it was. False for
// a null destination or source; a depth other than 24 or 32 or an unknown format writes nothing.
// Rows stored top row first are read with source at the last row and a negative sourcePitch.
bool ConvertImagePixels(void* destination, const uint8_t* source, const uint8_t* alpha, int destinationPitch,
                        int sourcePitch, int alphaPitch, int width, int height, bool colorKey, int sourceBits,
                        D3DFORMAT format);

// One stored pixel as ARGB.
D3DCOLOR ReadPixelColor(const void* pixel, D3DFORMAT format);
