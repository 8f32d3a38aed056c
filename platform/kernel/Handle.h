// Kernel object handles: every HANDLE the platform hands out names a KernelObject in one
// process-wide table, so a stale or foreign handle is refused instead of dereferenced.
#pragma once

#include <memory>

#include "platform/kernel/Types.h"

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Adds the object to the table and answers its new handle (never null nor INVALID_HANDLE_VALUE).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null when the handle is not open.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Number of open handles (tests use it to find leaks).
size_t OpenHandleCount();

}  // namespace platform

// Closes one handle; the object lives on while other handles or users still hold it.
BOOL CloseHandle(HANDLE handle);
