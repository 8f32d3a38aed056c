// The engine's singleton pattern: each getter builds its own section under the process-wide
// engine lock, then its object under that section. Function-local statics are destroyed at
// exit in reverse order of construction, so every object goes before its section, and
// singletons go in the reverse order of their first use.
#pragma once

#include "engine/foundation/CriticalSection.h"

CCriticalSection& GetEngineSingletonLock();

template <class T>
T& EngineSingleton() {
  CCriticalSection* section;
  {
    CCriticalLock engine(&GetEngineSingletonLock());
    static CCriticalSection s_section;
    section = &s_section;
  }
  CCriticalLock own(section);
  static T s_object;
  return s_object;
}
