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

// The play tests' clock (VELMORA_TEST_CLOCK=seed, read once at the first reading of the clock):
// to the thread that drives the frames, timeGetTime and GetTickCount answer a virtual clock that
// starts at the seed and moves only as that thread moves it, by AdvanceTestClock once a frame
// and by the length of each of its own Sleeps (which still wait in real time), so one seed gives
// one run, frame for frame. Other threads wait in real time and read that clock run on in real
// time since it last moved, never going back: one that waits on the clock while the driver waits
// for it still sees time pass. Once the frames have ended the clock runs on at real speed for
// every thread from the latest time anyone read.
bool IsTestClock();
// With the seed given (VELMORA_TEST_CLOCK unset, or tests).
void StartTestClock(DWORD seed);
void StopTestClock();
// The calling thread drives the clock from now on.
void DriveTestClock();
void AdvanceTestClock(DWORD ms);
void ReleaseTestClock();
// Sleep calls this: on the driving thread the test clock moves by ms (the sleep still waits).
bool TestClockSleep(DWORD ms);

// Real milliseconds since an arbitrary start, whichever clock timeGetTime answers, and a wait of
// real time that moves neither the manual nor the test clock: for waits that are no part of the
// game's time.
DWORD RealTimeMs();
void WaitRealTime(DWORD ms);

// VELMORA_TEST_NO_PACING set (read once): the frame loop runs its frames back to back.
bool IsFramePacingOff();
void SetFramePacingOff(bool off);

}  // namespace platform
