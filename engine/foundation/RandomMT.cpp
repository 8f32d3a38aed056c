/*
 * Spreads one seed over 624 words and hands them out scrambled, remaking the whole set once it is
 * used up. Equal seeds give equal sequences.
 */
#include "engine/foundation/RandomMT.h"

#include "platform/kernel/Time.h"

CRandomMT::CRandomMT() { Seed(timeGetTime()); }

void CRandomMT::Seed(uint32_t seed) {
  for (int i = 0; i < 624; ++i) {
    // Each word joins the high halves of two successive seed steps.
    m_State[i] = seed & 0xFFFF0000u;
    seed = 69069u * seed + 1u;
    m_State[i] |= (seed & 0xFFFF0000u) >> 16;
    seed = 69069u * seed + 1u;
  }
  m_Index = 624;
}

void CRandomMT::_Generate() {
  constexpr uint32_t kMatrixA = 0x9908B0DFu;
  constexpr uint32_t kUpper = 0x80000000u;
  constexpr uint32_t kLower = 0x7FFFFFFFu;
  for (int i = 0; i < 624; ++i) {
    uint32_t y = (m_State[i] & kUpper) | (m_State[(i + 1) % 624] & kLower);
    // Works in place: from i = 227 on, the word 397 ahead is already a new one.
    m_State[i] = m_State[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
  m_Index = 0;
}

uint32_t CRandomMT::Next() {
  if (m_Index >= 624) _Generate();
  uint32_t y = m_State[m_Index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t CRandomMT::NextBelow(uint32_t n) { return n == 0 ? 0 : Next() % n; }
