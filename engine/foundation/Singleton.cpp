/*
 * Builds the engine-wide lock on first use, so static constructors can take it.
 */
#include "engine/foundation/Singleton.h"

CCriticalSection& GetEngineSingletonLock() {
  static CCriticalSection s_lock;
  return s_lock;
}
