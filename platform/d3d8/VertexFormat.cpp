/*
 * Finds where the parts of a vertex lie by adding up their sizes in the fixed order of the format:
 * position, normal, point size, diffuse, specular, texture sets.
 */
#include "platform/d3d8/VertexFormat.h"

namespace platform::d3d8 {

bool DecodeFvf(DWORD fvf, FvfLayout& layout) {
  layout = FvfLayout();
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZRHW) {
    layout.transformed = true;
    layout.size = 16;
  } else if (position == D3DFVF_XYZ) {
    layout.size = 12;
  } else {
    return false;
  }
  if (fvf & D3DFVF_NORMAL) layout.size += 12;
  if (fvf & D3DFVF_PSIZE) layout.size += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuse = static_cast<int>(layout.size);
    layout.size += 4;
  }
  if (fvf & D3DFVF_SPECULAR) layout.size += 4;
  layout.textureSets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (layout.textureSets > 8) return false;
  layout.texture = static_cast<int>(layout.size);
  // A set counts as two floats. A transformed position with diffuse and one set has diffuse at 16,
  // texture at 20 and 28 bytes in all.
  layout.size += 8 * static_cast<UINT>(layout.textureSets);
  return true;
}

}  // namespace platform::d3d8
