#include "engine/foundation/CpuInfo.h"

#include <cstring>

#include "engine/foundation/Singleton.h"
#include "platform/kernel/Cpu.h"
#include "platform/kernel/Thread.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

CCpuInfo::CCpuInfo() {
  DWORD regs[4];
  CpuId(0, regs);
  char vendor[13] = {};
  std::memcpy(vendor, &regs[1], 4);
  std::memcpy(vendor + 4, &regs[3], 4);
  std::memcpy(vendor + 8, &regs[2], 4);
  m_Vendor = vendor;
  CpuId(1, regs);
  if (regs[3] & (1u << 23)) m_Features |= CPU_FEATURE_MMX;
  if (regs[3] & (1u << 25)) m_Features |= CPU_FEATURE_SSE;
  if (regs[3] & (1u << 26)) m_Features |= CPU_FEATURE_SSE2;
  CpuId(0x80000001u, regs);
  if (regs[3] & (1u << 31)) m_Features |= CPU_FEATURE_3DNOW;
  if (regs[3] & (1u << 30)) m_Features |= CPU_FEATURE_3DNOW_EXT;
  char brand[49] = {};
  for (DWORD i = 0; i < 3; ++i) {
    CpuId(0x80000002u + i, regs);
    std::memcpy(brand + 16 * i, regs, 16);
  }
  m_Brand = brand;  // cut at the first NUL
}

CCpuInfo& GetCpuInfo() { return EngineSingleton<CCpuInfo>(); }

uint32_t GetCpuFeatures() {
  long forced = platform::ForcedCpuFeatures();
  if (forced >= 0) return static_cast<uint32_t>(forced);
  return GetCpuInfo().GetFeatures();
}

uint32_t MeasureCpuClock(uint32_t ms) {
  if (ms == 0) return 0;
  ULONGLONG start = ReadTimeStampCounter();
  Sleep(ms);
  ULONGLONG end = ReadTimeStampCounter();
  uint64_t difference = end - start;
  return static_cast<uint32_t>(((difference * 1000) / ms) / 1000 / 1000);
}

void* FastBlockCopy(void* destination, const void* source, uint32_t size) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
#if defined(__x86_64__)
  auto copyWords = [&](uint32_t words) {
    std::memcpy(d, s, static_cast<size_t>(words) * 4);
    d += words * 4;
    s += words * 4;
  };
  if (size < 64) {
    copyWords(size / 4);
    for (uint32_t i = 0; i < size % 4; ++i) *d++ = *s++;
    return destination;
  }
  if (size <= 32768 || size > 65536) {
    uint32_t misalign = static_cast<uint32_t>((8 - (reinterpret_cast<uintptr_t>(d) & 7)) & 7);
    std::memcpy(d, s, misalign);
    d += misalign;
    s += misalign;
    size -= misalign;
  }
  uint32_t blocks = size / 64;
  auto copyBlock = [&](bool streaming) {
    _mm_prefetch(reinterpret_cast<const char*>(s) + 568, _MM_HINT_NTA);
    for (int i = 0; i < 8; ++i) {
      long long word;
      std::memcpy(&word, s + 8 * i, 8);
      if (streaming)
        _mm_stream_si64(reinterpret_cast<long long*>(d + 8 * i), word);
      else
        std::memcpy(d + 8 * i, &word, 8);
    }
    d += 64;
    s += 64;
  };
  // Streaming stores need an 8-byte aligned destination; in the 32 to 64 KB band the
  // destination may be left unaligned, so that band streams only when it happens to be.
  bool aligned = (reinterpret_cast<uintptr_t>(d) & 7) == 0;
  if (blocks < 1024 || !aligned) {
    for (uint32_t i = 0; i < blocks; ++i) copyBlock(false);
  } else if (blocks < 3152) {
    for (uint32_t i = 0; i < blocks; ++i) copyBlock(true);
  } else {
    uint32_t left = blocks;
    while (left >= 128) {
      volatile uint8_t sink = 0;
      for (int k = 127; k >= 0; --k) sink = sink + s[64 * k];  // pull the next 8 KB into the cache
      for (int k = 0; k < 128; ++k) copyBlock(true);
      left -= 128;
    }
    while (left-- > 0) copyBlock(true);
  }
  uint32_t rest = size % 64;
  copyWords(rest / 4);
  for (uint32_t i = 0; i < rest % 4; ++i) *d++ = *s++;
  _mm_sfence();
#else
  std::memcpy(d, s, size);
#endif
  return destination;
}
