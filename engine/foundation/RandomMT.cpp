#include "engine/foundation/RandomMT.h"

#include <time.h>

namespace {
// The millisecond clock.
uint32_t MillisecondClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
}  // namespace

CRandomMT::CRandomMT() { Seed(MillisecondClock()); }

void CRandomMT::Seed(uint32_t seed) {
  for (int i = 0; i < 624; ++i) {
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
