/*
 * Converts a source's colour key to the form its pixels store, and holds the process-wide switch
 * for the fast loops.
 */
#include "engine/software_effects/SoftEffectPixels.h"

#include <atomic>

#include "engine/graphics/picture/PixelPack.h"

namespace soft_effects {

namespace {
// Relaxed access is enough because the flag publishes no other data.
std::atomic<bool> g_fastPaths{true};
}  // namespace

uint32_t PackedKeyOf(CSurface* source) {
  const uint32_t key = source->GetColorKey();
  // Lowest byte first, which is blue, green, red for a 0x00RRGGBB key.
  const uint8_t bgr[3] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16)};
  uint16_t packed = 0;
  switch (source->GetBpp()) {
    case 15:
      return PackPixel555(packed, bgr);
    case 16:
      return PackPixel565(packed, bgr);
    case 24:
      return key & 0xFFFFFF;
    default:
      return key;
  }
}

bool FastPathsEnabled() { return g_fastPaths.load(std::memory_order_relaxed); }

}  // namespace soft_effects

void soft_effects::testing::SetFastPaths(bool enabled) { g_fastPaths.store(enabled, std::memory_order_relaxed); }
