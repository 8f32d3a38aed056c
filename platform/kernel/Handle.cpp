/*
 * Keeps the process-wide table that maps handle values to shared kernel objects. Registering,
 * looking up, counting and closing all take the table's one lock.
 */
#include "platform/kernel/Handle.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Values run 4, 8, 12 and are not reused after a close, so a stale handle does not come to name
  // a newer object.
  uintptr_t next = 4;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor that closes handles
  return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

// The shared pointer is copied under the lock, so the object stays alive for the caller even if
// another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

size_t OpenHandleCount() {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.objects.size();
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<platform::KernelObject> released;  // destroyed outside the table's lock
  {
    platform::HandleTable& table = platform::Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Erasing alone could run the object's destructor under the lock, and a destructor that closes
    // another handle would then deadlock.
    released = std::move(it->second);
    table.objects.erase(it);
  }
  return TRUE;
}
