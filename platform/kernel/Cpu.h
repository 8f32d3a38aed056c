// The processor's identification and time-stamp counter. Elsewhere than on x86-64 every
// CPUID function answers zeros and the counter reads 0.
#pragma once

#include "platform/kernel/Types.h"

// regs receives EAX, EBX, ECX, EDX of the CPUID function.
void CpuId(DWORD function, DWORD regs[4]);
// CPUID as a serialising fence, then the time-stamp counter.
ULONGLONG ReadTimeStampCounter();

namespace platform {
// The feature bits tests have forced (the engine's bit layout), or -1 for the real processor.
long ForcedCpuFeatures();
}  // namespace platform

namespace platform::testing {
// -1 gives the real processor back.
void ForceCpuFeatures(long bits);
}  // namespace platform::testing
