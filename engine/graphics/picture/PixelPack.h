// Packing 8-bit channels into the 16- and 8-bit pixel formats and reading them back. Packing
// keeps the top bits of each channel (no rounding); unpacking puts the stored bits at the top of
// each 8-bit channel with zeros below, nothing replicated.
#pragma once

#include <cstdint>

// From the three bytes blue, green, red at bgr (a 0x00RRGGBB colour in memory, for instance);
// the destination is written and returned. Inline: the per-pixel loops of both CPU images and
// textures pack through these.
// X1R5G5B5, bit 15 clear.
inline uint16_t& PackPixel555(uint16_t& destination, const uint8_t* bgr) {
  destination = static_cast<uint16_t>(((bgr[2] & 0xF8) << 7) | ((bgr[1] & 0xF8) << 2) | (bgr[0] >> 3));
  return destination;
}
// R5G6B5.
inline uint16_t& PackPixel565(uint16_t& destination, const uint8_t* bgr) {
  destination = static_cast<uint16_t>(((bgr[2] & 0xF8) << 8) | ((bgr[1] & 0xFC) << 3) | (bgr[0] >> 3));
  return destination;
}

// Into four bytes blue, green, red, alpha at bgra, which is returned. Formats without alpha read
// 0xFF; A1R5G5B5 reads 0xFF or 0; A4R4G4B4 reads 0 for a zero field, else field x 16 + 15.
uint8_t* UnpackR5G6B5(uint8_t* bgra, uint16_t pixel);
uint8_t* UnpackX1R5G5B5(uint8_t* bgra, uint16_t pixel);
uint8_t* UnpackA1R5G5B5(uint8_t* bgra, uint16_t pixel);
uint8_t* UnpackA4R4G4B4(uint8_t* bgra, uint16_t pixel);
uint8_t* UnpackX4R4G4B4(uint8_t* bgra, uint16_t pixel);
uint8_t* UnpackR3G3B2(uint8_t* bgra, uint8_t pixel);
uint8_t* UnpackA8R3G3B2(uint8_t* bgra, uint16_t pixel);
