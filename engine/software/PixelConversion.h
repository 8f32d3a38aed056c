// Pixel-format conversion of picture rows into CPU images, and writing any CPU image as a 24-bit
// BMP file. Low bits are truncated, never rounded or replicated.
#pragma once

#include <cstdint>
#include <string>

class CSurface;

// Converts width x height pixels from rows stored bottom-up (the picture file's order) into
// top-down rows. Depths are 15, 16, 24 or 32 on each side; any other converts nothing. A 32-bit
// source keeps its fourth byte only into a 32-bit destination; other sources give it 0 there.
void ConvertPixelRows(uint8_t* destination, const uint8_t* source, int destinationDepth, int sourceDepth,
                      int destinationPitch, int sourcePitch, int width, int height);

// Writes the image as a 24-bit bottom-up BMP. False when the file cannot be made, the image
// cannot be locked or read, or a write falls short.
bool SaveSurfaceBMP(CSurface* image, const std::string& fileName);
