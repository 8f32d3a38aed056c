// One 32-bit value per thread id, and the registry of every such store.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/kernel/Types.h"

class CThreadLocal {
 public:
  CThreadLocal();
  virtual ~CThreadLocal();
  CThreadLocal(const CThreadLocal&) = delete;
  CThreadLocal& operator=(const CThreadLocal&) = delete;

  virtual void Erase();
  virtual void Clear();
  // Once detached (the registry does it at start-up) the store no longer unregisters itself when
  // destroyed, so static stores outliving the registry stay safe at exit.
  virtual void SetDetached(bool detached);

  // The calling thread's cell, or null when it has none. Valid until that thread erases it.
  int* Get();
  void Set(int value);

 private:
  std::vector<std::pair<DWORD, std::unique_ptr<int>>> m_Entries;
  bool m_Detached = false;
  CCriticalSection m_Lock;
};

class CThreadLocalRegistry {
 public:
  CThreadLocalRegistry();
  void Add(CThreadLocal* value);
  void Remove(CThreadLocal* value);

 private:
  void DetachAll();

  std::vector<CThreadLocal*> m_Values;
  CCriticalSection m_Lock;
};

CThreadLocalRegistry& GetThreadLocalRegistry();
