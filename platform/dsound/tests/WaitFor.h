// Waits for what another thread does (a refill, a decoder, a timer, a real-time output): polls
// the condition until it holds or a deadline generous enough for a loaded machine passes, and
// answers whether it held. How long that took is never the test's business.
#pragma once

// <thread> brings the clocks and durations; the whole <chrono> does not build under the engine
// tests' Shift-JIS execution character set.
#include <thread>

namespace testwait {

inline constexpr std::chrono::seconds kDeadline{30};

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds deadline = kDeadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testwait
