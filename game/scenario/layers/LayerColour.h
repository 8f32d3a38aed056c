// The vertex colour the layers draw their pictures with.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace talkcg {

// White at the given opacity (0..255): the picture keeps its own colours and fades with it.
inline D3DCOLOR White(int alpha) { return (static_cast<D3DCOLOR>(alpha) << 24) | 0x00FFFFFFu; }

}  // namespace talkcg
