// Every engine thread. A running thread is registered in the thread list, which the process-wide
// shutdown waits on.
#pragma once

#include <atomic>

#include "engine/foundation/Callback.h"
#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Event.h"
#include "platform/kernel/Thread.h"

class CThreadBase {
 public:
  CThreadBase();
  virtual ~CThreadBase();
  CThreadBase(const CThreadBase&) = delete;
  CThreadBase& operator=(const CThreadBase&) = delete;

  // The thread's body, used when no callback is set.
  virtual void ThreadProc() {}
  // Ends a thread left from an earlier start, then starts a new one (priority 0 = normal); when
  // it answers true the new thread is registered and has begun its body.
  virtual bool Start(int priority = 0);
  // Asks the thread to stop and joins it (from its own thread it only asks).
  virtual void Stop();
  // Clears the running flag and wakes the thread's Wait; any thread, any number of times.
  virtual void RequestStop();
  virtual DWORD Suspend();
  virtual DWORD Resume();
  virtual bool IsRunning();
  virtual int GetPriority();
  virtual bool SetPriority(int priority);
  virtual DWORD GetId();
  // Sleeps the object's own thread for up to the time, ending early on RequestStop; returns at
  // once on any other thread or for 0.
  virtual void Wait(DWORD milliseconds);
  virtual bool StartWithCallback(callback_base* callback, int priority = 0);
  // The object owns the callback from now on; the previous one is deleted.
  virtual void SetCallback(callback_base* callback);

 protected:
  static unsigned ThreadEntry(void* argument);

  HANDLE m_hThread = nullptr;
  std::atomic<DWORD> m_ThreadId{0xFFFFFFFFu};
  std::atomic<bool> m_Running{false};
  CEvent m_StartedEvent;
  CManualResetEvent m_StopEvent;
  callback_holder* m_Callback;
  CCriticalSection m_Lock;
};
