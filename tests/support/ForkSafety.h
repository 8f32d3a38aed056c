// Whether a fork of this (multi-threaded) program can allocate in the child. The sanitizers'
// allocator of this toolchain takes no lock around fork: a child forked while another thread
// held the allocator's lock waits on its copy for good. A message box's process is such a child
// (the SDL box forks the program), so tests that show boxes on a real display run in the plain
// build, whose allocator is safe across fork.
#pragma once

namespace testsupport {

constexpr bool AllocatorSafeAcrossFork() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#else
  return true;
#endif
}

inline constexpr const char* kAllocatorNotForkSafe =
    "the sanitizer's allocator is not safe across fork: a box's process may wait on a copy of its lock "
    "(the plain build runs this)";

}  // namespace testsupport
