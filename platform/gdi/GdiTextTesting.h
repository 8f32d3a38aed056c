// Test seam of GDI fonts; the product never calls it.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

namespace platform::testing {

// The family name of the face a font was matched to; empty for a handle that is not a font.
std::string FontFamilyOf(HFONT font);
// The file of that face (benchmarks open it directly as their reference).
std::string FontFileOf(HFONT font);
// Font files opened since the start of the process (each face is opened once).
int FontFacesOpened();
// Fonts made and not yet deleted, the stock font not counted (tests check for leaks).
int LiveFontCount();

}  // namespace platform::testing
