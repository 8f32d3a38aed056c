#include "engine/effects/HopSlideEffects.h"

#include <cstdint>

#include "engine/foundation/SinTable.h"

int HopSlideOffset(int number, int v, int height) {
  const int even = number & ~1;
  const int half = height / 2;
  int angle = 0;
  int amplitude = half;
  switch (even) {
    case 22:
      angle = v >> 2, amplitude = -half;  // half a turn: up and back
      break;
    case 24:
      angle = v >> 2;
      break;
    case 26:
      angle = v >> 1, amplitude = -half;  // a whole turn: up, back, down, back
      break;
    case 28:
      angle = v >> 1;
      break;
    case 30:
      angle = v + 128;  // the cosine's quarter: from below into place
      break;
    default:
      angle = v + 384;  // from above
      break;
  }
  // 64 bits so that an absurdly tall picture cannot overflow the product.
  return static_cast<int>((static_cast<int64_t>(FixedSin(angle)) * amplitude) >> 16);
}
