#include "platform/kernel/Com.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<int> g_initializeCalls{0};
std::atomic<int> g_uninitializeCalls{0};
std::atomic<HRESULT> g_forcedResult{S_OK};
thread_local int t_apartmentCount = 0;
}  // namespace

ComCallCounts GetComCallCounts() { return {g_initializeCalls.load(), g_uninitializeCalls.load()}; }

void SetCoInitializeResult(HRESULT forced) { g_forcedResult = forced; }

}  // namespace platform

HRESULT CoInitialize(LPVOID) {
  ++platform::g_initializeCalls;
  HRESULT forced = platform::g_forcedResult.load();
  if (FAILED(forced)) return forced;
  return platform::t_apartmentCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  ++platform::g_uninitializeCalls;
  if (platform::t_apartmentCount > 0) --platform::t_apartmentCount;
}
