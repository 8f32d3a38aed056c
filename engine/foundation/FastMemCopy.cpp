#include "engine/foundation/FastMemCopy.h"

#include <cstring>

#include "engine/foundation/CpuInfo.h"

void FastMemCopy(void* destination, const void* source, uint32_t byteCount) {
  // Not locked: every thread that runs the test first stores the same answer.
  static int s_hasSse = -1;
  if (s_hasSse < 0) s_hasSse = (GetCpuFeatures() & CPU_FEATURE_SSE) != 0 ? 1 : 0;
  if (s_hasSse == 1) {
    FastBlockCopy(destination, source, byteCount);
    return;
  }
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
  uint32_t words = byteCount / 4;
  std::memcpy(d, s, static_cast<size_t>(words) * 4);
  for (uint32_t i = words * 4; i < byteCount; ++i) d[i] = s[i];
}
