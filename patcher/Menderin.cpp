#include "patcher/Menderin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/FileAttributes.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/Sync.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"
#include "platform/text/Cp932.h"
#include "platform/window/MessageBox.h"

namespace {

const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmora.exe";
const char kNewExecutable[] = "data\\Velmora.exe";
const char kNewArchive[] = "data/cfg.pak";

// Where no dialog can be shown (headless, no display) a notice would reach nobody: it goes to
// stderr as well, with what the box leaves out.
void Tell(const char* text, const char* caption, UINT style, const std::string& detail = "") {
  MessageBoxA(nullptr, text, caption, style);
  if (platform::LastMessageBoxWasShown()) return;
  std::string line = platform::Cp932ToUtf8(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::fprintf(stderr, "menderin: %s%s%s\n", line.c_str(), detail.empty() ? "" : " ", detail.c_str());
}

void ShowStart() {
  Tell("Velmoraの修正を行います。\n起動中のアプリケーションは全て終了して下さい。", "修正セットアップ",
       MB_OK | MB_ICONINFORMATION);
}

void ShowNotFound() {
  Tell("Velmoraが検索できません。\nVelmoraがインストールされていない可能性があります。", "確認",
       MB_ICONINFORMATION,
       "(no App Paths\\Velmora.exe entry naming the program and its folder in " +
           platform::RegistryStorePath() + ")");
}

void ShowDone(const std::string& detail) { Tell("修正個所は全て修正しました。", "作業完了", MB_ICONINFORMATION, detail); }

void ShowFailed(const std::string& detail) { Tell("修正に失敗しました。", "エラー", MB_ICONERROR, detail); }

// A registry path as the user knows it on this machine.
std::string Shown(const char* windowsPath) { return platform::WindowsToHostPath(windowsPath); }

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
// failure says why not.
bool Replace(const char* source, const char* target, std::string* failure) {
  platform::RemoveStaleCopies(target);
  if (CopyFileA(source, target, FALSE) != 0) return true;
  *failure = std::string("(").append(source) + " was not copied over " + Shown(target) + ": error " +
             std::to_string(GetLastError()) + ")";
  return false;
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
  std::string failure;
  {
    CInstallationLock lock(m_FolderPath);
    if (lock.IsHeld()) {
      // Installed files may be read-only; a target that is not there yet is no failure.
      SetFileAttributesA(m_ExecutablePath, FILE_ATTRIBUTE_NORMAL);
      SetFileAttributesA(m_ArchivePath, FILE_ATTRIBUTE_NORMAL);
      replaced = Replace(kNewExecutable, m_ExecutablePath, &failure) &&
                 Replace(kNewArchive, m_ArchivePath, &failure);
    } else {
      failure = "(another patch of " + Shown(m_FolderPath) + " is still running)";
    }
  }
  if (replaced)
    ShowDone(std::string("(").append(Shown(m_ExecutablePath)) + " and " + Shown(m_ArchivePath) + " replaced)");
  else
    ShowFailed(failure);
  return 0;
}
