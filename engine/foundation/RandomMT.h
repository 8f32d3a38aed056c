// The Mersenne Twister (MT19937) every random choice of the game draws from; each user keeps
// its own generator.
#pragma once

#include <cstdint>

class CRandomMT {
 public:
  // Seeded with the millisecond clock.
  CRandomMT();
  explicit CRandomMT(uint32_t seed) { Seed(seed); }
  virtual ~CRandomMT() = default;

  // The initialisation of the 1998 reference code; the first draw regenerates the state.
  void Seed(uint32_t seed);
  uint32_t Next();
  // Next() modulo n; 0 without drawing when n is 0.
  uint32_t NextBelow(uint32_t n);

 private:
  void _Generate();

  uint32_t m_State[624];
  int32_t m_Index = 624;
};
