#include "patcher/Menderin.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/FileAttributes.h"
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
  // Installed files may be read-only; a target that is not there yet is no failure.
  SetFileAttributesA(m_ExecutablePath, FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(m_ArchivePath, FILE_ATTRIBUTE_NORMAL);
  if (!CopyFileA(kNewExecutable, m_ExecutablePath, FALSE) ||
      !CopyFileA(kNewArchive, m_ArchivePath, FALSE)) {
    ShowFailed();
    return 0;
  }
  ShowDone();
  return 0;
}
