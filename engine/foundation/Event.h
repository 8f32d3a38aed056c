// Events with a signalled flag kept beside the kernel event. A Wait consumes the kernel signal of
// the auto-reset event but leaves the flag, so IsSet keeps answering true until Reset.
#pragma once

#include "engine/foundation/CriticalSection.h"
#include "platform/kernel/Sync.h"

class IEvent {
 public:
  virtual void Set() = 0;
  virtual void Reset() = 0;
  virtual DWORD Wait(DWORD milliseconds) = 0;
  virtual bool IsSet() = 0;
  virtual ~IEvent() = default;
  virtual HANDLE GetHandle() = 0;
};

class CEvent : public IEvent {
 public:
  CEvent();
  ~CEvent() override;
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set() override;
  void Reset() override;
  DWORD Wait(DWORD milliseconds) override;
  bool IsSet() override;
  HANDLE GetHandle() override;
  virtual HANDLE Create();
  virtual void Close();

 protected:
  HANDLE m_hEvent = nullptr;
  bool m_Signaled = false;
  CCriticalSection m_Lock;
};

// Create makes a manual-reset event; the constructor still makes an auto-reset one, and the
// thread objects' stop events rely on that.
class CManualResetEvent : public CEvent {
 public:
  HANDLE Create() override;
};

// Waits on count events lying one after another in memory; answers WaitForMultipleObjects' result.
DWORD WaitForSeveral(DWORD count, CEvent* events, BOOL waitAll, DWORD milliseconds);
