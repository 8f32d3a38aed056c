/*
 * Keeps a per-thread count of apartment entries and a process-wide table from class ids to factory
 * functions, and creates an object by finding the id in the table and calling its factory.
 * CoCreateInstance gets as far as the table only on a thread that has entered an apartment and not
 * yet left it. The table is shared by all threads behind one mutex.
 */
#include "platform/kernel/Com.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {
std::atomic<int> g_initializeCalls{0};
std::atomic<int> g_uninitializeCalls{0};
std::atomic<HRESULT> g_forcedResult{S_OK};
thread_local int t_apartmentCount = 0;

struct ClassTable {
  std::mutex lock;
  std::vector<std::pair<CLSID, ComClassFactory>> classes;
};

// Built on first use: classes register during static initialisation, in any order.
ClassTable& Classes() {
  static ClassTable* table = new ClassTable;
  return *table;
}
}  // namespace

void RegisterComClass(const CLSID& clsid, ComClassFactory factory) {
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> guard(table.lock);
  for (auto& entry : table.classes) {
    if (entry.first == clsid) {
      entry.second = factory;
      return;
    }
  }
  table.classes.emplace_back(clsid, factory);
}

ComCallCounts GetComCallCounts() { return {g_initializeCalls.load(), g_uninitializeCalls.load()}; }

void SetCoInitializeResult(HRESULT forced) { g_forcedResult = forced; }

}  // namespace platform

HRESULT CoInitialize(LPVOID) {
  ++platform::g_initializeCalls;
  HRESULT forced = platform::g_forcedResult.load();
  if (FAILED(forced)) return forced;
  // Two calls on one thread answer S_OK and then S_FALSE and leave the count at 2, so two
  // CoUninitialize calls are needed to get back out.
  return platform::t_apartmentCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  ++platform::g_uninitializeCalls;
  // An unmatched call is still counted above, but cannot take the thread's count below zero.
  if (platform::t_apartmentCount > 0) --platform::t_apartmentCount;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (platform::t_apartmentCount == 0) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  platform::ComClassFactory factory = nullptr;
  {
    // The lock ends with this block, before the factory runs, so a factory may itself create or
    // register classes without deadlocking.
    platform::ClassTable& table = platform::Classes();
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto& entry : table.classes)
      if (entry.first == clsid) factory = entry.second;
  }
  if (factory == nullptr) return REGDB_E_CLASSNOTREG;
  return factory(iid, object);
}
