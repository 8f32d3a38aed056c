/*
 * Reads the processor's identification and time-stamp counter, and keeps a process-wide override
 * of the feature bits for tests.
 */
#include "platform/kernel/Cpu.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {
std::atomic<long> g_forcedFeatures{-1};
}

void CpuId(DWORD function, DWORD regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a = 0, b = 0, c = 0, d = 0;
  // Functions beyond the highest the processor offers answer zeros.
  unsigned int highest = __get_cpuid_max(function & 0x80000000u, nullptr);
  // The top bit of the function picks the basic or the extended range, each with its own highest
  // function; without this check the processor could answer an unrelated function's data.
  if (highest == 0 || function > highest) return;
  __cpuid_count(function, 0, a, b, c, d);
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
#else
  (void)function;
#endif
}

ULONGLONG ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a, b, c, d;
  // CPUID waits for earlier instructions to finish, so the counter is not read ahead of the work
  // being timed.
  __cpuid(0, a, b, c, d);
  (void)a, (void)b, (void)c, (void)d;
  return __rdtsc();
#else
  return 0;
#endif
}

namespace platform {
long ForcedCpuFeatures() { return g_forcedFeatures.load(); }
namespace testing {
void ForceCpuFeatures(long bits) { g_forcedFeatures = bits; }
}  // namespace testing
}  // namespace platform
