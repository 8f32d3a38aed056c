/*
 * Writes the installed program and its folder as two text values under one per-user registry key.
 * Both paths are converted and checked before the key is opened, so a refused path leaves the
 * registry untouched.
 */
#include "tools/register-install/InstallRegistration.h"

#include <string>

#include "platform/kernel/HostPath.h"
#include "platform/kernel/PathComponents.h"
#include "platform/registry/Registry.h"

namespace {

const char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmora.exe";

LONG SetText(HKEY key, LPCSTR name, const std::string& text) {
  // The stored size of a REG_SZ value includes the terminating zero, hence the extra byte.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

}  // namespace

LONG RecordInstallation(const std::string& programPath) {
  if (programPath.empty() || programPath[0] != '/') return ERROR_INVALID_PARAMETER;
  std::string folder = platform::HostFolderOf(programPath);
  // Only a path that converts exactly is recorded, never a look-alike of it.
  std::string program = platform::HostToWindowsPath(programPath);
  std::string programFolder = platform::HostToWindowsPath(folder);
  if (program.empty() || programFolder.empty()) return ERROR_INVALID_PARAMETER;
  HKEY key = nullptr;
  LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kAppPathsKey, 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  result = SetText(key, "", program);
  // The folder is written only after the program was; the first failure is what the caller gets,
  // and the key is closed either way.
  if (result == ERROR_SUCCESS) result = SetText(key, "Path", programFolder);
  RegCloseKey(key);
  return result;
}
