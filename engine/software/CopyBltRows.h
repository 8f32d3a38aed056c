// Inside the copy blits: the rows of the MMX-level members (weights out of 256) and the keyed
// copies at full opacity. Each row function gives the same bytes whichever instructions run it;
// Prefetch adds cache hints ahead of the rows and changes nothing else.
#pragma once

#include <cstdint>

// Plain source at an opacity below 255: 15- and 16-bit in groups of 4 pixels, 24-bit as a byte
// stream in groups of 8 bytes, 32-bit in pairs; tails through the tables.
template <bool Prefetch>
void BlendRow555MMX(uint8_t* destination, const uint8_t* source, int width, unsigned opacity);
template <bool Prefetch>
void BlendRow565MMX(uint8_t* destination, const uint8_t* source, int width, unsigned opacity);
template <bool Prefetch>
void BlendRow24MMX(uint8_t* destination, const uint8_t* source, int width, unsigned opacity);
template <bool Prefetch>
void BlendRow32MMX(uint8_t* destination, const uint8_t* source, int width, unsigned opacity);

// Alpha-plane source onto a destination without one, in groups of 8 pixels; the last width mod 8
// pixels by the tail rules.
template <bool Prefetch>
void AlphaRow555MMX(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int width, unsigned opacity);
template <bool Prefetch>
void AlphaRow565MMX(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int width, unsigned opacity);
template <bool Prefetch>
void AlphaRow24MMX(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int width, unsigned opacity);
template <bool Prefetch>
void AlphaRow32MMX(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int width, unsigned opacity);

// Copies every source pixel that differs from the key (0x00RRGGBB; the 32-bit row compares the
// low 24 bits and copies all four bytes).
void CopyKeyedRow24(uint8_t* destination, const uint8_t* source, int width, uint32_t key);
void CopyKeyedRow32(uint8_t* destination, const uint8_t* source, int width, uint32_t key);
