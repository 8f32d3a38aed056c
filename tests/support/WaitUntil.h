// Waiting in a test for what another thread or process brings about: the condition is polled
// until it holds or a generous deadline on the monotonic clock has passed, so the test goes on
// the moment the event comes, however busy the machine, and gives up only after the deadline's
// real seconds (never after a fixed sleep, nor after a count of sleeps). Plain POSIX time, so
// Shift-JIS sources can use it too.
#pragma once

#include <time.h>

namespace testsupport {

// Long enough for anything a test waits on, on a machine other jobs keep busy.
inline constexpr double kWaitSeconds = 30;

inline double MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Whole seconds (at least 0) until a deadline on MonotonicNow's clock: waits for several things
// started together share one deadline.
inline int SecondsLeft(double deadline) {
  const double left = deadline - MonotonicNow();
  return left > 0 ? static_cast<int>(left) + 1 : 0;
}

// Whether condition() held within the deadline; it is asked once more when the deadline passes.
template <class Condition>
bool WaitUntil(Condition condition, double seconds = kWaitSeconds) {
  const double deadline = MonotonicNow() + seconds;
  while (!condition()) {
    if (MonotonicNow() >= deadline) return condition();
    const timespec poll{0, 1000000};
    nanosleep(&poll, nullptr);
  }
  return true;
}

}  // namespace testsupport
