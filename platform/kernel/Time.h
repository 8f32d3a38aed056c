// Multimedia timer and tick count. Both read one millisecond clock, which tests can switch to a
// manual clock that moves only when told to (or when a thread sleeps on it).
#pragma once

#include "platform/kernel/Types.h"

typedef UINT MMRESULT;

#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

namespace platform {

// Test seam: while the manual clock is on, timeGetTime and GetTickCount answer its value.
void SetManualClock(bool on, DWORD start = 0);
bool IsManualClock();
void SetManualClockTime(DWORD ms);
void AdvanceManualClock(DWORD ms);

// Sleep calls this first: with the manual clock on, the sleep advances the clock by ms and
// answers true (nothing to wait for in real time).
bool ManualClockSleep(DWORD ms);

// Periods begun and not yet ended (tests check that begin and end pair up).
int ActiveTimerPeriods();

}  // namespace platform
