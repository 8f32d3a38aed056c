/*
 * Counts a lock down at each update and sets mode 0 when it runs out.
 */
#include "engine/foundation/app/InputLock.h"

void CInputLock::CountDown() {
  if (mode == 1) {
    if (watch.GetElapsed() >= amount) mode = 0;
  } else if (mode == 2) {
    // The old value is tested, so a count of 1 survives one CountDown and ends at the second.
    DWORD taken = amount;
    if (amount > 0) --amount;
    if (taken == 0) mode = 0;
  }
}

bool CInputLock::LockForTime(DWORD ms) {
  if (ms == 0) {
    mode = 0;
    return false;
  }
  mode = 1;
  amount = ms;
  watch.Start();
  return true;
}

bool CInputLock::LockForFrames(DWORD count) {
  if (count == 0) {
    mode = 0;
    return false;
  }
  mode = 2;
  amount = count;
  return true;
}
