#include "patcher/Menderin.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/FileAttributes.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/registry/Registry.h"
#include "platform/window/MessageBox.h"

namespace {

const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmora.exe";
const char kNewExecutable[] = "data\\Velmora.exe";
const char kNewArchive[] = "data/cfg.pak";

void ShowStart() {
  MessageBoxA(nullptr, "Velmoraの修正を行います。\n起動中のアプリケーションは全て終了して下さい。",
              "修正セットアップ", MB_OK | MB_ICONINFORMATION);
}

void ShowNotFound() {
  MessageBoxA(nullptr,
              "Velmoraが検索できません。\nVelmoraがインストールされていない可能性があります。",
              "確認", MB_ICONINFORMATION);
}

void ShowDone() { MessageBoxA(nullptr, "修正個所は全て修正しました。", "作業完了", MB_ICONINFORMATION); }

void ShowFailed() { MessageBoxA(nullptr, "修正に失敗しました。", "エラー", MB_ICONERROR); }

// Reads a value of any type as text. The registry does not promise a terminator for every
// type, so one is required within the buffer: a value that fills it without one is too long.
template <DWORD N>
bool QueryText(HKEY key, LPCSTR name, char (&buffer)[N]) {
  DWORD size = N;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    return false;
  if (size > N) return false;
  if (std::memchr(buffer, '\0', size) == nullptr) {
    if (size >= N) return false;
    buffer[size] = '\0';
  }
  return true;
}

// One patch at a time per installation: two at once could leave one patch's program beside
// the other's archive. Held for both copies; a patch still running after the wait is a failure.
class CInstallationLock {
 public:
  explicit CInstallationLock(const char* folder) {
    std::string name = std::string("menderin ") + folder;
    m_Mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (m_Mutex == nullptr) return;
    DWORD result = WaitForSingleObject(m_Mutex, kWaitMs);
    m_Held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
  }
  ~CInstallationLock() {
    if (m_Held) ReleaseMutex(m_Mutex);
    if (m_Mutex != nullptr) CloseHandle(m_Mutex);
  }
  CInstallationLock(const CInstallationLock&) = delete;
  CInstallationLock& operator=(const CInstallationLock&) = delete;
  bool IsHeld() const { return m_Held; }

 private:
  static constexpr DWORD kWaitMs = 60000;
  HANDLE m_Mutex = nullptr;
  bool m_Held = false;
};

// Copies one file over its installed copy, first clearing out what killed runs left beside it.
bool Replace(const char* source, const char* target) {
  platform::RemoveStaleCopies(target);
  return CopyFileA(source, target, FALSE) != 0;
}

}  // namespace

bool CMenderin::FindInstallation() {
  // The current user's entry counts only when the machine has no key at all.
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_CURRENT_USER, kAppPathsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  bool found = QueryText(key, "", m_ExecutablePath) && QueryText(key, "Path", m_FolderPath);
  RegCloseKey(key);
  if (!found) return false;
  int length = std::snprintf(m_ArchivePath, sizeof m_ArchivePath, "%s\\cfg.pak", m_FolderPath);
  return length >= 0 && static_cast<DWORD>(length) < sizeof m_ArchivePath;
}

int CMenderin::Run() {
  ShowStart();
  if (!FindInstallation()) {
    ShowNotFound();
    return 0;
  }
  bool replaced = false;
  {
    CInstallationLock lock(m_FolderPath);
    if (lock.IsHeld()) {
      // Installed files may be read-only; a target that is not there yet is no failure.
      SetFileAttributesA(m_ExecutablePath, FILE_ATTRIBUTE_NORMAL);
      SetFileAttributesA(m_ArchivePath, FILE_ATTRIBUTE_NORMAL);
      replaced = Replace(kNewExecutable, m_ExecutablePath) && Replace(kNewArchive, m_ArchivePath);
    }
  }
  if (replaced)
    ShowDone();
  else
    ShowFailed();
  return 0;
}
