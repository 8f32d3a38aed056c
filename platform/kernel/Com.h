// COM apartment entry, counted per thread. No COM server exists here; the calls keep the results
// callers rely on (S_OK the first time on a thread, S_FALSE after).
#pragma once

#include "platform/kernel/Types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

namespace platform {

// Test seam: how often the two calls were made in this process, and a forced failure.
struct ComCallCounts {
  int initialize = 0;
  int uninitialize = 0;
};
ComCallCounts GetComCallCounts();
void SetCoInitializeResult(HRESULT forced);  // S_OK returns to normal behaviour

}  // namespace platform
