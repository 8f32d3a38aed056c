/*
 * Converts between game levels and hundredths of a decibel through one table of 1001 volumes,
 * built at first use; the pan reads it from the other end, and the inverse functions search upward
 * from level 0.
 */
#include "engine/sound/SoundLevel.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

struct VolumeCurve {
  std::array<int, 1001> value;
  VolumeCurve() {
    const double top = std::log(1001.0);
    value[0] = -10000;
    value[1000] = 0;
    for (int level = 1; level < 1000; ++level)
      value[level] = static_cast<int>(-10000.0 + 10000.0 * std::log(level + 1.0) / top);
  }
};

const VolumeCurve& Curve() {
  static const VolumeCurve curve;
  return curve;
}

int Clamp(int level) {
  int a = std::abs(level);
  return a > 1000 ? 1000 : a;
}

}  // namespace

int SoundVolumeFromLevel(int level) { return Curve().value[Clamp(level)]; }

int SoundPanFromLevel(int level) {
  int a = Clamp(level);
  int sign = level < 0 ? -1 : 1;
  // Level 500 reads value[500] = -1001 and gives 1001; level -1000 reads value[0] and gives
  // -10000.
  return -sign * Curve().value[1000 - a];
}

int SoundLevelFromVolume(int volume) {
  // The table rises with the level, so the first hit is the lowest: -1001 finds 500, because 499
  // gives only -1004.
  for (int level = 0; level <= 1000; ++level)
    if (Curve().value[level] >= volume) return level;
  return 0;
}

int SoundLevelFromPan(int pan) {
  if (pan == 0) return 0;
  for (int level = 0; level <= 1000; ++level) {
    if (pan < 0 && SoundPanFromLevel(-level) <= pan) return -level;
    if (pan > 0 && SoundPanFromLevel(level) >= pan) return level;
  }
  return 0;
}
