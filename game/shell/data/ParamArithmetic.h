#pragma once
// Arithmetic the parameter block's sources share. Values loaded from a save may be anything:
// sums are taken in 64 bits and wrapped back to 32, so nothing overflows.
#include <cstdint>

namespace paramblock {

// The low 32 bits of a 64-bit sum, as a signed value.
inline int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace paramblock
