// A 5 x 7 pixel font for the text the platform draws itself (a full-screen window's caption) and
// for pictures made without a font file: lower-case letters (capitals share them), digits and a
// little punctuation.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kPixelFontWidth = 5;
constexpr int kPixelFontHeight = 7;

// The glyph of a byte, seven rows of five bits with the high bit leftmost; null for a byte the
// font lacks.
const uint8_t* PixelFontGlyph(unsigned char byte);

}  // namespace platform
