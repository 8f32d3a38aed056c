// The registry of running engine threads, which the process-wide shutdown stops and waits on.
#pragma once

#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Event.h"

class CThreadBase;

class IThreadList {
 public:
  // Asks every registered thread to stop and waits until none (or only the caller) is left;
  // runs once per process: later calls answer false at once.
  virtual bool StopAllAndWait() = 0;
  // Waits until no thread is registered.
  virtual void WaitAll() = 0;
  virtual void Register(CThreadBase* thread) = 0;
  virtual void Unregister(CThreadBase* thread) = 0;
  virtual ~IThreadList() = default;
};

class CThreadList : public IThreadList {
 public:
  CThreadList();
  bool StopAllAndWait() override;
  void WaitAll() override;
  void Register(CThreadBase* thread) override;
  void Unregister(CThreadBase* thread) override;

  size_t GetCount();

 private:
  std::vector<CThreadBase*> m_Threads;
  CEvent m_ChangedForStop;  // one event per kind of waiter: the events are auto-reset
  CEvent m_ChangedForWaitAll;
  CCriticalSection m_Lock;
  bool m_Stopping = false;
  CCriticalSection m_StoppingLock;
};

CThreadList& GetThreadList();
