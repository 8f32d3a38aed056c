/*
 * Answers the Win32 registry calls from the store file. A call turns its HKEY into a hive, a path
 * and access rights, then either loads the store to read it or hands ModifyRegistryStore a lambda.
 * That lambda works on a copy under the store's lock, and the file is written only when it sets
 * changed and returns ERROR_SUCCESS. Handles hold no node pointers, so each call finds its node
 * anew and can tell when the key has gone.
 */
#include "platform/registry/Registry.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/kernel/Handle.h"
#include "platform/registry/RegistryStore.h"

namespace {

using platform::RegistryNode;
using platform::RegistryStore;

// An open key remembers only where it points; every call looks at the file again (reading it
// only when it changed), so edits made by people or other processes are seen at once.
struct RegistryKeyObject : platform::KernelObject {
  std::string hive;
  // The key names below the hive, outermost first; empty for the hive's root.
  std::vector<std::string> path;
  REGSAM access = 0;
};

// A copy of what the handle points to, so a call does not depend on the key object after Resolve.
struct KeyRef {
  std::string hive;
  std::vector<std::string> path;
  REGSAM access = 0;
};

// The two predefined keys are constants, not registered handles, so they are matched first and get
// full access. A handle that is not an open registry key gives false.
bool Resolve(HKEY key, KeyRef& ref) {
  if (key == HKEY_LOCAL_MACHINE) {
    ref = {"HKEY_LOCAL_MACHINE", {}, KEY_ALL_ACCESS};
    return true;
  }
  if (key == HKEY_CURRENT_USER) {
    ref = {"HKEY_CURRENT_USER", {}, KEY_ALL_ACCESS};
    return true;
  }
  auto object = platform::LookupHandleAs<RegistryKeyObject>(reinterpret_cast<HANDLE>(key));
  if (!object) return false;
  ref = {object->hive, object->path, object->access};
  return true;
}

// A null or empty subKey gives base itself. Empty parts are dropped by the splitter: base
// {"Software"} with "A\\B" or "\\A\\B\\" gives {"Software", "A", "B"}.
std::vector<std::string> Below(const std::vector<std::string>& base, LPCSTR subKey) {
  std::vector<std::string> path = base;
  if (subKey) {
    for (std::string& part : platform::SplitRegistryPath(subKey)) path.push_back(std::move(part));
  }
  return path;
}

// A hive's root always exists, even while the file holds nothing under it.
bool Exists(const RegistryStore& store, const KeyRef& ref, const std::vector<std::string>& path) {
  return path.empty() || store.Find(ref.hive, path) != nullptr;
}

// The node of an open key, made when it is a root nobody has written to yet.
RegistryNode* NodeOf(RegistryStore& store, const KeyRef& ref) {
  // Create with an empty path adds just the hive. For any other path a null result means the key
  // was deleted.
  if (ref.path.empty()) return &store.Create(ref.hive, {}, nullptr);
  return store.Find(ref.hive, ref.path);
}

// The hive comes from the parent, the rights from the call that opens the key.
HKEY NewHandle(const KeyRef& parent, std::vector<std::string> path, REGSAM access) {
  auto object = std::make_shared<RegistryKeyObject>();
  object->hive = parent.hive;
  object->path = std::move(path);
  object->access = access;
  return reinterpret_cast<HKEY>(platform::RegisterHandle(std::move(object)));
}

bool IsStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> path = Below(ref.path, subKey);
  platform::LoadedRegistryStore loaded = platform::LoadRegistryStore();
  // The parent is checked first, so a key deleted under an open handle is told apart from a subkey
  // that was never there.
  if (!Exists(*loaded.store, ref, ref.path)) return ERROR_KEY_DELETED;
  if (!Exists(*loaded.store, ref, path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(ref, std::move(path), access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*keyClass*/,
                     DWORD /*options*/, REGSAM access, LPSECURITY_ATTRIBUTES /*security*/,
                     PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> path = Below(ref.path, subKey);
  // Only the parts this call adds are checked; those before them come from the open key.
  for (size_t i = ref.path.size(); i < path.size(); ++i)
    if (!platform::IsStorableRegistryName(path[i], true)) return ERROR_INVALID_PARAMETER;
  // Parse skips keys nested deeper than this, and a store with skipped lines refuses every write,
  // so a deeper key must never reach the file.
  if (path.size() > platform::kMaxRegistryKeyDepth) return ERROR_INVALID_PARAMETER;  // as Windows

  // Opening an existing key needs no write, so it works on a store that cannot be written.
  DWORD how = REG_OPENED_EXISTING_KEY;
  platform::LoadedRegistryStore loaded = platform::LoadRegistryStore();
  if (!Exists(*loaded.store, ref, path)) {
    LONG status = platform::ModifyRegistryStore([&](RegistryStore& store, bool& changed) {
      // Both checks are made again under the lock, since another process may have changed the file
      // after the load above. Create makes missing levels, so without this one it would bring a
      // deleted parent back.
      if (!Exists(store, ref, ref.path)) return ERROR_KEY_DELETED;
      // Someone else made the key meanwhile: changed stays false, nothing is written and the
      // caller is told it was opened.
      if (Exists(store, ref, path)) return ERROR_SUCCESS;
      // The right is asked for only when a key must really be made, so a read-only handle can
      // still open existing ones.
      if (!(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      store.Create(ref.hive, path, nullptr);
      how = REG_CREATED_NEW_KEY;
      changed = true;
      return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
  }
  if (disposition) *disposition = how;
  *result = NewHandle(ref, std::move(path), access);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // The predefined keys have no handle to close.
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  HANDLE handle = reinterpret_cast<HANDLE>(key);
  // The typed lookup keeps a handle of another kind, such as a thread's, from being closed here.
  if (!platform::LookupHandleAs<RegistryKeyObject>(handle)) return ERROR_INVALID_HANDLE;
  return CloseHandle(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  platform::LoadedRegistryStore loaded = platform::LoadRegistryStore();
  if (!Exists(*loaded.store, ref, ref.path)) return ERROR_KEY_DELETED;
  // Null here only for a root with nothing stored, which then answers that the value is missing. A
  // null value name means the default value, stored under the empty name.
  const RegistryNode* node = loaded.store->Find(ref.hive, ref.path);
  const platform::RegistryValue* value = node ? node->FindValue(valueName ? valueName : "") : nullptr;
  if (!value) return ERROR_FILE_NOT_FOUND;

  const std::string& bytes = value->data;
  // A REG_SZ stored as the three bytes "abc" needs 4, and so does "abc" with its NUL; three
  // REG_BINARY bytes need 3.
  bool addTerminator = IsStringType(value->type) && (bytes.empty() || bytes.back() != '\0');
  DWORD needed = static_cast<DWORD>(bytes.size() + (addTerminator ? 1 : 0));
  if (type) *type = value->type;
  if (!data) {
    if (dataSize) *dataSize = needed;
    return ERROR_SUCCESS;
  }
  // Saved before the needed size overwrites it; ERROR_MORE_DATA then leaves the caller the size to
  // retry with.
  DWORD capacity = *dataSize;
  *dataSize = needed;
  if (capacity < needed) return ERROR_MORE_DATA;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  // A caller that reads any value as text finds it terminated whenever its buffer allows.
  if (capacity > bytes.size() && (bytes.empty() || bytes.back() != '\0')) data[bytes.size()] = 0;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  // Null data with size 0 is allowed and stores an empty value.
  if (!data && dataSize > 0) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = valueName ? valueName : "";
  if (!platform::IsStorableRegistryName(name, false)) return ERROR_INVALID_PARAMETER;
  // Stored exactly as given; a missing terminator is added when the value is read, not here.
  std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
  return platform::ModifyRegistryStore([&](RegistryStore& store, bool& changed) {
    // NodeOf rather than Find, so that a root nobody has written to can take its first value.
    RegistryNode* node = NodeOf(store, ref);
    if (!node) return ERROR_KEY_DELETED;
    node->SetValue(name, type, bytes);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = valueName ? valueName : "";
  return platform::ModifyRegistryStore([&](RegistryStore& store, bool& changed) {
    RegistryNode* node = store.Find(ref.hive, ref.path);
    // A root counts as existing even with nothing stored, so there only the value is missing; any
    // other absent node means the key was deleted.
    if (!node) return ref.path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    if (!node->RemoveValue(name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> path = Below(ref.path, subKey);
  if (path.size() <= ref.path.size()) return ERROR_INVALID_PARAMETER;  // never the key itself
  // A node sits in its parent's map, so the path is split into the parent's path and the last
  // name.
  std::string last = path.back();
  path.pop_back();
  return platform::ModifyRegistryStore([&](RegistryStore& store, bool& changed) {
    RegistryNode* parent = store.Find(ref.hive, path);
    RegistryNode* victim = parent ? parent->FindChild(last) : nullptr;
    if (!victim) return ERROR_FILE_NOT_FOUND;
    // Only subkeys stand in the way; the key's values go with it.
    if (!victim->children.empty()) return ERROR_ACCESS_DENIED;
    // The map is keyed by folded names, so the name must be folded to match. victim is dangling
    // after this.
    parent->children.erase(platform::FoldRegistryName(last));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD /*reserved*/,
                   LPSTR keyClass, LPDWORD classSize, LPVOID /*lastWriteTime*/) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  if (!Resolve(key, ref)) return ERROR_INVALID_HANDLE;
  if (!(ref.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  platform::LoadedRegistryStore loaded = platform::LoadRegistryStore();
  if (!Exists(*loaded.store, ref, ref.path)) return ERROR_KEY_DELETED;
  const RegistryNode* node = loaded.store->Find(ref.hive, ref.path);
  // A root with nothing stored has no node, and so no subkeys.
  if (!node || index >= node->children.size()) return ERROR_NO_MORE_ITEMS;
  auto it = node->children.begin();
  // The index is a position in the map, counted afresh on each call. Deleting subkey 0 moves the
  // next one to 0, so a caller that deletes while counting up skips keys.
  std::advance(it, index);
  const std::string& found = it->second.name;
  // The terminator must fit too: "Sound" needs 6. When it does not fit, nameSize and the buffer
  // are left as they were.
  if (found.size() + 1 > *nameSize) return ERROR_MORE_DATA;
  std::memcpy(name, found.c_str(), found.size() + 1);
  *nameSize = static_cast<DWORD>(found.size());
  // Key classes are not kept, so each reads as an empty text.
  if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
  if (classSize) *classSize = 0;
  return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  // The size comes by value, so the name's length ends in this local and the caller relies on the
  // terminator.
  DWORD size = nameSize;
  return RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
}
