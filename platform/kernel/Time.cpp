#include "platform/kernel/Time.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<DWORD> g_manualNow{0};
std::atomic<int> g_periods{0};

DWORD MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

}  // namespace

void SetManualClock(bool on, DWORD start) {
  g_manualNow = start;
  g_manual = on;
}

bool IsManualClock() { return g_manual; }

void SetManualClockTime(DWORD ms) { g_manualNow = ms; }

void AdvanceManualClock(DWORD ms) { g_manualNow += ms; }

bool ManualClockSleep(DWORD ms) {
  if (!g_manual) return false;
  g_manualNow += ms;
  return true;
}

int ActiveTimerPeriods() { return g_periods; }

}  // namespace platform

DWORD timeGetTime() {
  if (platform::g_manual) return platform::g_manualNow;
  return platform::MonotonicMs();
}

DWORD GetTickCount() { return timeGetTime(); }

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (caps == nullptr || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  // The monotonic clock resolves well below a millisecond.
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  if (period == 0) return TIMERR_NOCANDO;
  ++platform::g_periods;
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  if (period == 0 || platform::g_periods <= 0) return TIMERR_NOCANDO;
  --platform::g_periods;
  return TIMERR_NOERROR;
}
