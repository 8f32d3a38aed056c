#include "engine/software/BlendTables.h"

#include <cstring>

uint16_t g_blendTable555[32][65536];
uint16_t g_blendTable565[32][65536];
uint8_t g_blendTable888[256 * 256];

void InitBlendTables() {
  // Every entry is the sum of its channels' scaled parts, so each level needs only 32 + 64 + 32
  // divisions; a run of 32 blues is then one constant added to the blue parts. Level 31 is
  // written separately; in 15 bits the upper half repeats the lower, bit 15 carrying no colour.
  for (unsigned level = 0; level < 31; ++level) {
    uint16_t red[32], green[64], blue[32];
    for (unsigned v = 0; v < 32; ++v) red[v] = static_cast<uint16_t>((v * level / 31) << 10);
    for (unsigned v = 0; v < 64; ++v) green[v] = static_cast<uint16_t>((v * level / 31) << 5);
    for (unsigned v = 0; v < 32; ++v) blue[v] = static_cast<uint16_t>(v * level / 31);
    uint16_t* table555 = g_blendTable555[level];
    for (unsigned r = 0; r < 32; ++r) {
      for (unsigned g = 0; g < 32; ++g) {
        uint16_t* run = table555 + ((r << 10) | (g << 5));
        const unsigned high = red[r] | green[g];
        for (unsigned b = 0; b < 32; ++b) run[b] = static_cast<uint16_t>(high | blue[b]);
      }
    }
    std::memcpy(table555 + 0x8000, table555, 0x8000 * sizeof(uint16_t));
    // 16-bit 565: the 6-bit green is scaled by level / 31 as well.
    uint16_t* table565 = g_blendTable565[level];
    for (unsigned r = 0; r < 32; ++r) {
      for (unsigned g = 0; g < 64; ++g) {
        uint16_t* run = table565 + ((r << 11) | (g << 5));
        const unsigned high = (static_cast<unsigned>(red[r]) << 1) | green[g];
        for (unsigned b = 0; b < 32; ++b) run[b] = static_cast<uint16_t>(high | blue[b]);
      }
    }
  }
  for (unsigned p = 0; p < 0x10000; ++p) {
    g_blendTable555[31][p] = static_cast<uint16_t>(p & 0x7FFF);
    g_blendTable565[31][p] = static_cast<uint16_t>(p);
  }

  for (unsigned x = 0; x < 256; ++x) {
    for (unsigned y = 0; y < 256; ++y) g_blendTable888[x * 256 + y] = static_cast<uint8_t>(x * y / 255);
  }
}
