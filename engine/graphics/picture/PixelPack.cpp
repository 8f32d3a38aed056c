/*
 * Spreads packed 16- and 8-bit pixels out to four bytes, blue first and alpha last. Each colour
 * field is shifted until its top bit lands on bit 7 and the rest is masked off. Formats with the
 * same colour layout share a helper and differ only in the alpha they pass to it.
 */
#include "engine/graphics/picture/PixelPack.h"

namespace {

uint8_t* Store(uint8_t* bgra, unsigned blue, unsigned green, unsigned red, unsigned alpha) {
  bgra[0] = static_cast<uint8_t>(blue);
  bgra[1] = static_cast<uint8_t>(green);
  bgra[2] = static_cast<uint8_t>(red);
  bgra[3] = static_cast<uint8_t>(alpha);
  return bgra;
}

uint8_t* Unpack555(uint8_t* bgra, uint16_t p, unsigned alpha) {
  return Store(bgra, (p << 3) & 0xF8, (p >> 2) & 0xF8, (p >> 7) & 0xF8, alpha);
}

uint8_t* Unpack4444(uint8_t* bgra, uint16_t p, unsigned alpha) {
  return Store(bgra, (p << 4) & 0xF0, p & 0xF0, (p >> 4) & 0xF0, alpha);
}

uint8_t* Unpack332(uint8_t* bgra, unsigned p, unsigned alpha) {
  return Store(bgra, (p << 6) & 0xC0, (p << 3) & 0xE0, p & 0xE0, alpha);
}

}  // namespace

uint8_t* UnpackR5G6B5(uint8_t* bgra, uint16_t p) {
  // White, 0xFFFF, comes out as blue 0xF8, green 0xFC and red 0xF8.
  return Store(bgra, (p << 3) & 0xF8, (p >> 3) & 0xFC, (p >> 8) & 0xF8, 0xFF);
}

uint8_t* UnpackX1R5G5B5(uint8_t* bgra, uint16_t p) { return Unpack555(bgra, p, 0xFF); }

uint8_t* UnpackA1R5G5B5(uint8_t* bgra, uint16_t p) { return Unpack555(bgra, p, (p & 0x8000) ? 0xFF : 0); }

uint8_t* UnpackA4R4G4B4(uint8_t* bgra, uint16_t p) {
  unsigned field = p >> 12;
  // Field 8 gives 143 and 15 gives 255, so full alpha stays opaque; zero is a case of its own
  // because the formula would make it 15.
  return Unpack4444(bgra, p, field == 0 ? 0 : field * 16 + 15);
}

uint8_t* UnpackX4R4G4B4(uint8_t* bgra, uint16_t p) { return Unpack4444(bgra, p, 0xFF); }

uint8_t* UnpackR3G3B2(uint8_t* bgra, uint8_t p) { return Unpack332(bgra, p, 0xFF); }

uint8_t* UnpackA8R3G3B2(uint8_t* bgra, uint16_t p) { return Unpack332(bgra, p & 0xFF, p >> 8); }
