// The engine's lock primitives: a counted recursive section and the scoped lock over it.
#pragma once

#include "platform/kernel/CriticalSection.h"

class ILock {
 public:
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual ~ILock() = default;
};

class CCriticalSection : public ILock {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter() override;
  void Leave() override;

  // Recursion depth of the owning thread (0 when free).
  int GetEntryCount() const { return m_EntryCount; }

 private:
  CRITICAL_SECTION m_Section;
  int m_EntryCount = 0;
};

// Enters on construction and leaves as often as it entered when it goes out of scope.
class CCriticalLock : public ILock {
 public:
  explicit CCriticalLock(ILock* lock);
  ~CCriticalLock() override;
  CCriticalLock(const CCriticalLock&) = delete;
  CCriticalLock& operator=(const CCriticalLock&) = delete;

  void Enter() override;
  void Leave() override;

  int GetCount() const { return m_Count; }

 private:
  ILock* m_Lock;
  int m_Count = 0;
};
