// One key of the registry below a fixed root: open or create it, read and write string,
// 32-bit and byte-array values, delete values and subkeys, enumerate subkeys.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

class CRegistryKey {
 public:
  explicit CRegistryKey(HKEY root) : m_Root(root) {}
  virtual ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  bool Open(const char* subKey, DWORD access);
  bool Create(const char* subKey);
  bool Close();
  // The value's type and size in bytes; 0 and size 0 when it cannot be queried.
  DWORD QueryValue(const char* name, DWORD* size);
  bool GetString(const char* name, std::string& text);
  bool GetDword(const char* name, DWORD& value);
  bool GetBinary(const char* name, void* buffer, DWORD capacity);
  bool SetString(const char* name, const char* text);
  bool SetDword(const char* name, DWORD value);
  bool SetBinary(const char* name, const void* data, DWORD size);
  bool DeleteValue(const char* name);
  bool DeleteKey(const char* subKey);
  bool EnumKey(DWORD index, std::string& name);

 private:
  HKEY m_Root;
  HKEY m_Key = nullptr;
  std::string m_Path;
};
