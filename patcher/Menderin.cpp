#include "patcher/Menderin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/kernel/File.h"
#include "platform/kernel/FileAttributes.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/StagedCopy.h"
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
  if (detail.empty())
    std::fprintf(stderr, "menderin: %s\n", line.c_str());
  else
    std::fprintf(stderr, "menderin: %s (%s)\n", line.c_str(), detail.c_str());
}

void ShowStart() {
  Tell("Velmoraの修正を行います。\n起動中のアプリケーションは全て終了して下さい。", "修正セットアップ",
       MB_OK | MB_ICONINFORMATION);
}

void ShowNotFound() {
  Tell("Velmoraが検索できません。\nVelmoraがインストールされていない可能性があります。", "確認",
       MB_ICONINFORMATION,
       "no App Paths\\Velmora.exe entry naming the program and its folder in " + platform::RegistryStorePath());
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

std::string WithError(const std::string& what) { return what + ": error " + std::to_string(GetLastError()); }

// Both installed files are replaced or neither: the patch is checked whole before anything is
// touched, each new copy is staged beside its target with the old file kept aside, and once both
// are there they take their places by two renames with nothing between them, and their folders
// are flushed; if any of that fails the old files go back, with the attributes they had. A run
// killed between the two renames leaves the new program with the old archive, and the next run
// completes the patch. failure says why not.
bool ReplaceBoth(const char* executable, const char* archive, std::string* failure) {
  struct Replacement {
    const char* source;
    const char* target;
  };
  const Replacement files[] = {{kNewExecutable, executable}, {kNewArchive, archive}};
  constexpr size_t kFiles = std::size(files);
  // What killed runs left beside the files goes first, an old file kept aside back into its
  // place if that is empty, whether or not this patch can be installed.
  for (const Replacement& file : files) platform::RecoverStaleCopies(file.target);
  const std::string untouched = "; nothing was replaced";
  for (const Replacement& file : files) {
    HANDLE source = CreateFileA(file.source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
      *failure = WithError(std::string(file.source) + " cannot be read") + untouched;
      return false;
    }
    CloseHandle(source);
  }
  // Installed files may be read-only; a target that is not there yet is no failure. A patch
  // not installed leaves them read-only again.
  DWORD attributes[kFiles];
  for (size_t i = 0; i < kFiles; ++i) {
    attributes[i] = GetFileAttributesA(files[i].target);
    SetFileAttributesA(files[i].target, FILE_ATTRIBUTE_NORMAL);
  }
  auto fail = [&](const std::string& why) {
    for (size_t i = 0; i < kFiles; ++i)
      if (attributes[i] != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(files[i].target, attributes[i]);
    *failure = why;
    return false;
  };
  platform::CStagedCopy copies[kFiles];
  for (size_t i = 0; i < kFiles; ++i) {
    if (!copies[i].Stage(files[i].source, files[i].target))
      return fail(WithError(std::string(files[i].source) + " was not copied beside " + Shown(files[i].target)) +
                  untouched);
  }
  std::string why;
  for (size_t i = 0; i < kFiles && why.empty(); ++i)
    if (!copies[i].Replace()) why = WithError(Shown(files[i].target) + " was not replaced");
  for (size_t i = 0; i < kFiles && why.empty(); ++i)
    if (!copies[i].Flush()) why = WithError("the folder of " + Shown(files[i].target) + " could not be flushed");
  if (why.empty()) return true;
  bool restored = true;
  for (size_t j = kFiles; j-- > 0;) {
    if (copies[j].PutBack()) continue;
    why += ", and the old " + WithError(Shown(files[j].target) + " could not be put back");
    restored = false;
  }
  return fail(restored ? why + untouched : why);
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
    return kFailedStatus;
  }
  bool replaced = false;
  std::string failure;
  {
    CInstallationLock lock(m_FolderPath);
    if (lock.IsHeld())
      replaced = ReplaceBoth(m_ExecutablePath, m_ArchivePath, &failure);
    else
      failure = "another patch of " + Shown(m_FolderPath) + " is still running";
  }
  if (!replaced) {
    ShowFailed(failure);
    return kFailedStatus;
  }
  ShowDone(Shown(m_ExecutablePath) + " and " + Shown(m_ArchivePath) + " replaced");
  return kDoneStatus;
}
