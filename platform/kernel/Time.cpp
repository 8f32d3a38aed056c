#include "platform/kernel/Time.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace platform {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<DWORD> g_manualNow{0};
std::atomic<int> g_periods{0};

// The test clock. The driving thread reads the virtual time alone; every other thread reads
// it run on in real time since the driver last moved it, never less than it read before, so a
// thread that waits on the clock while the driver waits on that thread still sees time pass.
// Released, everyone reads real time plus the offset it had reached.
struct TestClock {
  std::atomic<bool> on{false};
  std::atomic<bool> released{false};
  std::atomic<DWORD> now{0};
  std::atomic<DWORD> movedAt{0};  // real ms of the driver's last move
  std::atomic<DWORD> seen{0};     // the latest time another thread read
  std::atomic<DWORD> offset{0};
  std::atomic<std::thread::id> driver{};
};
TestClock g_test;
std::atomic<int> g_noPacing{-1};  // -1: not read yet

DWORD MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

void ReadTestClockSetting() {
  static const bool once = [] {
    const char* seed = std::getenv("VELMORA_TEST_CLOCK");
    if (seed != nullptr && *seed != '\0') StartTestClock(static_cast<DWORD>(std::strtoul(seed, nullptr, 0)));
    return true;
  }();
  (void)once;
}

}  // namespace

bool IsTestClock() {
  ReadTestClockSetting();
  return g_test.on;
}

void StartTestClock(DWORD seed) {
  g_test.now = seed;
  g_test.seen = seed;
  g_test.movedAt = MonotonicMs();
  g_test.released = false;
  g_test.driver = std::thread::id();
  g_test.on = true;
}

void StopTestClock() { g_test.on = false; }

void DriveTestClock() { g_test.driver = std::this_thread::get_id(); }

namespace {

// Whether b is later than a on the wrapping clock.
bool Later(DWORD a, DWORD b) { return static_cast<int32_t>(b - a) > 0; }

DWORD OthersNow() {
  const DWORD ran = g_test.now + (MonotonicMs() - g_test.movedAt);
  DWORD seen = g_test.seen;
  while (Later(seen, ran))
    if (g_test.seen.compare_exchange_weak(seen, ran)) return ran;
  return seen;
}

DWORD TestClockNow() {
  if (g_test.released) return MonotonicMs() + g_test.offset;
  if (g_test.driver.load() == std::this_thread::get_id()) return g_test.now;
  return OthersNow();
}

void MoveTestClock(DWORD ms) {
  g_test.now += ms;
  g_test.movedAt = MonotonicMs();
}

}  // namespace

void AdvanceTestClock(DWORD ms) {
  if (IsTestClock() && !g_test.released) MoveTestClock(ms);
}

void ReleaseTestClock() {
  if (!IsTestClock() || g_test.released) return;
  const DWORD others = OthersNow();
  const DWORD from = Later(g_test.now, others) ? others : g_test.now.load();
  g_test.offset = from - MonotonicMs();
  g_test.released = true;
}

bool TestClockSleep(DWORD ms) {
  if (!IsTestClock() || g_test.released || g_test.driver.load() != std::this_thread::get_id()) return false;
  if (ms != INFINITE) MoveTestClock(ms);
  return true;
}

DWORD RealTimeMs() { return MonotonicMs(); }

void WaitRealTime(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool IsFramePacingOff() {
  if (g_noPacing < 0) {
    const char* off = std::getenv("VELMORA_TEST_NO_PACING");
    int expected = -1;
    g_noPacing.compare_exchange_strong(expected, off != nullptr && *off != '\0' && *off != '0' ? 1 : 0);
  }
  return g_noPacing == 1;
}

void SetFramePacingOff(bool off) { g_noPacing = off ? 1 : 0; }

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
  if (platform::IsTestClock()) return platform::TestClockNow();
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
