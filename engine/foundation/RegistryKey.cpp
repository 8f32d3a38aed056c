/*
 * Keeps at most one key open below a root that it does not close itself. Open or Create must
 * succeed before values can be read, written or enumerated; without a key those calls fail at
 * once. Reads ask for the size first and fetch the data second. DeleteKey goes through the root
 * instead and needs no open key.
 */
#include "engine/foundation/RegistryKey.h"

#include <cstring>
#include <vector>

#include "platform/registry/Registry.h"

CRegistryKey::~CRegistryKey() { Close(); }

bool CRegistryKey::Open(const char* subKey, DWORD access) {
  // The old key goes first, so a failed Open leaves no key rather than the previous one.
  Close();
  HKEY key = nullptr;
  if (RegOpenKeyExA(m_Root, subKey, 0, access, &key) != ERROR_SUCCESS) {
    Close();
    return false;
  }
  m_Key = key;
  m_Path = subKey;
  return true;
}

bool CRegistryKey::Create(const char* subKey) {
  Close();
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The class parameter is a non-const char*, so a literal cannot be passed directly.
  char emptyClass[] = "";
  // Opens the key when it exists already; disposition would tell which happened, but is not used.
  if (RegCreateKeyExA(m_Root, subKey, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    Close();
    return false;
  }
  m_Key = key;
  m_Path = subKey;
  return true;
}

bool CRegistryKey::Close() {
  // With nothing open, closing counts as a success.
  bool closed = true;
  if (m_Key != nullptr) closed = RegCloseKey(m_Key) == ERROR_SUCCESS;
  m_Key = nullptr;
  m_Path.clear();
  return closed;
}

DWORD CRegistryKey::QueryValue(const char* name, DWORD* size) {
  if (size != nullptr) *size = 0;
  if (m_Key == nullptr) return 0;
  DWORD type = 0;
  DWORD bytes = 0;
  // A null data pointer asks for type and size only.
  if (RegQueryValueExA(m_Key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return 0;
  if (size != nullptr) *size = bytes;
  return type;
}

bool CRegistryKey::GetString(const char* name, std::string& text) {
  text.clear();
  if (m_Key == nullptr) return false;
  DWORD size = 0;
  if (RegQueryValueExA(m_Key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) return false;
  std::vector<BYTE> bytes(size);
  DWORD got = size;
  if (RegQueryValueExA(m_Key, name, nullptr, nullptr, bytes.data(), &got) != ERROR_SUCCESS) return false;
  if (got > size) got = size;
  const char* begin = reinterpret_cast<const char*>(bytes.data());
  // The registry may hold text without a terminator, hence the bounded length.
  text.assign(begin, strnlen(begin, got));  // up to the first NUL, or all of the bytes
  return true;
}

bool CRegistryKey::GetDword(const char* name, DWORD& value) {
  value = 0;
  if (m_Key == nullptr) return false;
  DWORD size = 0;
  // Exactly 4 bytes are demanded whatever the stored type, so the second query fits the array. On
  // failure value stays 0.
  if (RegQueryValueExA(m_Key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size != 4) return false;
  BYTE bytes[4];
  if (RegQueryValueExA(m_Key, name, nullptr, nullptr, bytes, &size) != ERROR_SUCCESS) return false;
  std::memcpy(&value, bytes, 4);
  return true;
}

// A value larger than capacity is refused, not cut.
bool CRegistryKey::GetBinary(const char* name, void* buffer, DWORD capacity) {
  if (m_Key == nullptr) return false;
  DWORD size = 0;
  if (RegQueryValueExA(m_Key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0 ||
      size > capacity)
    return false;
  return RegQueryValueExA(m_Key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
}

bool CRegistryKey::SetString(const char* name, const char* text) {
  if (m_Key == nullptr) return false;
  // The stored size includes the terminating NUL.
  DWORD size = static_cast<DWORD>(std::strlen(text) + 1);
  return RegSetValueExA(m_Key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) == ERROR_SUCCESS;
}

bool CRegistryKey::SetDword(const char* name, DWORD value) {
  if (m_Key == nullptr) return false;
  return RegSetValueExA(m_Key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
}

bool CRegistryKey::SetBinary(const char* name, const void* data, DWORD size) {
  if (m_Key == nullptr) return false;
  return RegSetValueExA(m_Key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool CRegistryKey::DeleteValue(const char* name) {
  if (m_Key == nullptr) return false;
  return RegDeleteValueA(m_Key, name) == ERROR_SUCCESS;
}

bool CRegistryKey::DeleteKey(const char* subKey) {
  // The object's own handle is closed before its key is deleted. Paths are compared as given, so
  // another spelling does not match.
  if (m_Key != nullptr && m_Path == subKey) Close();
  HKEY probe = nullptr;
  if (RegOpenKeyExA(m_Root, subKey, 0, KEY_ALL_ACCESS, &probe) != ERROR_SUCCESS) return true;  // already gone
  RegCloseKey(probe);
  // RegDeleteKeyA refuses a key that still has subkeys.
  return RegDeleteKeyA(m_Root, subKey) == ERROR_SUCCESS;
}

// Callers count index up from 0 until this returns false.
bool CRegistryKey::EnumKey(DWORD index, std::string& name) {
  name.clear();
  if (m_Key == nullptr) return false;
  char buffer[MAX_PATH + 1];
  DWORD size = sizeof buffer;
  if (RegEnumKeyExA(m_Key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
  // size now holds the length without the NUL.
  name.assign(buffer, size);
  return true;
}
