// Win32-shaped recursive critical sections.
#pragma once

#include <pthread.h>

#include "platform/kernel/Types.h"

// The mutex lives inside the struct, so a section must stay at one address and not be copied
// between InitializeCriticalSection and DeleteCriticalSection.
struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
