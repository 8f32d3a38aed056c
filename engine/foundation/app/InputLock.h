// The lock both input devices share: while it holds, a device reports nothing. It lasts a time
// (mode 1) or a number of frames (mode 2).
#pragma once

#include "engine/foundation/app/Stopwatch.h"

struct CInputLock {
  int mode = 0;
  DWORD amount = 0;
  CStopwatch watch;
  // The first step of every update.
  void CountDown();
  // Both answer whether a lock was set; 0 lifts the lock.
  bool LockForTime(DWORD ms);
  bool LockForFrames(DWORD count);
};
