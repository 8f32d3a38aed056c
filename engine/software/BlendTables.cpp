#include "engine/software/BlendTables.h"

uint16_t g_blendTable555[32][65536];
uint16_t g_blendTable565[32][65536];
uint8_t g_blendTable888[256 * 256];

void InitBlendTables() {
  // 15-bit: bit 15 carries no colour, so p and p | 0x8000 share an entry and no entry has it.
  for (unsigned p = 0; p < 0x8000; ++p) g_blendTable555[0][p] = 0;
  for (unsigned level = 1; level <= 30; ++level) {
    for (unsigned r = 0; r < 32; ++r) {
      for (unsigned g = 0; g < 32; ++g) {
        for (unsigned b = 0; b < 32; ++b) {
          unsigned index = (r << 10) | (g << 5) | b;
          uint16_t entry =
              static_cast<uint16_t>(((r * level / 31) << 10) | ((g * level / 31) << 5) | (b * level / 31));
          g_blendTable555[level][index] = entry;
          g_blendTable555[level][index | 0x8000] = entry;
        }
      }
    }
  }
  for (unsigned p = 0; p < 0x10000; ++p) g_blendTable555[31][p] = static_cast<uint16_t>(p & 0x7FFF);

  // 16-bit 565: the 6-bit green is scaled by level / 31 as well.
  for (unsigned p = 0; p < 0x10000; ++p) g_blendTable565[0][p] = 0;
  for (unsigned level = 1; level <= 30; ++level) {
    for (unsigned p = 0; p < 0x10000; ++p) {
      unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      g_blendTable565[level][p] =
          static_cast<uint16_t>(((r * level / 31) << 11) | ((g * level / 31) << 5) | (b * level / 31));
    }
  }
  for (unsigned p = 0; p < 0x10000; ++p) g_blendTable565[31][p] = static_cast<uint16_t>(p);

  for (unsigned x = 0; x < 256; ++x) {
    for (unsigned y = 0; y < 256; ++y) g_blendTable888[x * 256 + y] = static_cast<uint8_t>(x * y / 255);
  }
}
