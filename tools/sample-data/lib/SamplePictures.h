// The sample pictures: BMP files (24-bit and 8-bit palettised) with optional .alp alpha planes,
// drawn here from gradients and shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// A 24-bit BMP whose pixel (x, y), y counted from the top, is colour(x, y) as 0x00RRGGBB.
std::string MakeBmp24(int width, int height, const std::function<uint32_t(int, int)>& colour);
// An 8-bit BMP with a 256-entry palette (0x00RRGGBB each) and index(x, y) per pixel.
std::string MakeBmp8(int width, int height, const std::function<uint32_t(int)>& palette,
                     const std::function<uint8_t(int, int)>& index);
// The raw alpha plane of a picture: width x height bytes, top row first.
std::string MakeAlphaPlane(int width, int height, const std::function<uint8_t(int, int)>& alpha);

// The backgrounds, characters, system pictures and odd sizes, loose and inside archives.
void AddPictureSamples(SampleDataWriter& writer);

}  // namespace sampledata
