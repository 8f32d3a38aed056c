// Flexible vertex formats: the byte layout of the formats the software device takes.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Byte layout of a flexible vertex format; -1 for a part it does not have.
struct FvfLayout {
  UINT size = 0;
  bool transformed = false;
  int diffuse = -1;
  int texture = -1;
  int textureSets = 0;
};

// False for formats the device does not take.
bool DecodeFvf(DWORD fvf, FvfLayout& layout);

}  // namespace platform::d3d8
