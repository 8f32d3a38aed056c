// The plain timing helpers of the CPU benchmarks that time a piece of work and its pixman
// reference back to back themselves.
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

// Milliseconds on the monotonic clock (<chrono> does not build with Shift-JIS literals).
inline double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds one call of f takes.
template <class F>
double Time(F f) {
  const double start = NowMs();
  f();
  return NowMs() - start;
}

}  // namespace bench
