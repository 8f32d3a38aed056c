// The application's timer: a thread that calls registered callbacks after a first delay and then
// every period, a number of times or without end. Callbacks run on the timer thread with the
// timer's lock held.
#pragma once

#include <vector>

#include "engine/foundation/Callback.h"
#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/ThreadBase.h"

class ITimer {
 public:
  // The timer takes ownership of the callback; count 0 = without end. Answers the id (0 for a
  // null callback).
  virtual DWORD Add(callback_base* callback, DWORD firstDelay, DWORD period, DWORD count) = 0;
  virtual void Kill(DWORD id) = 0;
  virtual void KillAll() = 0;
  virtual void Pause(DWORD id) = 0;
  virtual void Resume(DWORD id) = 0;
  virtual ~ITimer() = default;
};

class CTimerThread : public ITimer, public CThreadBase {
 public:
  CTimerThread();
  ~CTimerThread() override;

  DWORD Add(callback_base* callback, DWORD firstDelay, DWORD period, DWORD count) override;
  void Kill(DWORD id) override;
  void KillAll() override;
  void Pause(DWORD id) override;
  void Resume(DWORD id) override;
  // The thread's own resume stays reachable beside the entries' one.
  using CThreadBase::Resume;

  // Entries still in the list, dead ones included until the loop removes them.
  size_t GetEntryCount();

 protected:
  void ThreadProc() override;

 private:
  struct Entry {
    bool alive = true;
    DWORD id = 0;
    callback_ref callback;
    DWORD firstDelay = 0;
    DWORD period = 0;
    DWORD count = 0;
    DWORD lastTime = 0;
    DWORD calls = 0;
    bool paused = false;
    DWORD pauseStart = 0;
  };
  void _RemoveDead();

  std::vector<Entry> m_Entries;
  DWORD m_LastId = 1;
  CCriticalSection m_TimerLock;
};
