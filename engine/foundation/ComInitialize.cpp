/*
 * Keeps a count in a thread-local cell that exists only while the thread has COM open; one lock
 * guards the calls of all threads.
 */
#include "engine/foundation/ComInitialize.h"

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/ThreadLocal.h"
#include "platform/kernel/Com.h"

namespace {

struct ComCounting {
  CThreadLocal counts;
  CCriticalSection lock;
};

ComCounting& Com() {
  static ComCounting s_com;
  return s_com;
}

// Built before the entry function runs, so the store is registered before start-up detaches it.
[[maybe_unused]] const bool g_comBuilt = (Com(), true);

}  // namespace

bool ComInitialize() {
  ComCounting& com = Com();
  CCriticalLock lock(&com.lock);
  if (com.counts.Get() == nullptr) com.counts.Set(0);
  int value = *com.counts.Get();
  // S_FALSE does not count as failure, and COM wants it balanced by CoUninitialize too.
  if (value == 0 && FAILED(CoInitialize(nullptr))) {
    // A failed thread keeps no cell, so a stray ComUninitialize returns early.
    com.counts.Erase();
    return false;
  }
  com.counts.Set(value + 1);
  return true;
}

void ComUninitialize() {
  ComCounting& com = Com();
  CCriticalLock lock(&com.lock);
  int* cell = com.counts.Get();
  if (cell == nullptr) return;
  int value = *cell - 1;
  com.counts.Set(value);
  if (value == 0) {
    CoUninitialize();
    com.counts.Erase();
  }
}
