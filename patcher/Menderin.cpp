#include "patcher/Menderin.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/File.h"
#include "platform/kernel/FileAttributes.h"
#include "platform/kernel/FolderLock.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/StagedCopy.h"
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
// the other's archive, or sweep away what the other keeps aside. The lock is the installation
// folder's own, so runs by other users or from other sessions take turns too. Held for both
// copies; a patch still running after this wait is a failure.
constexpr DWORD kInstallationWaitMs = 60000;

std::string WithError(const std::string& what, DWORD error = GetLastError()) {
  return what + ": error " + std::to_string(error);
}

bool ReadWhole(HANDLE file, unsigned char* buffer, DWORD size) {
  DWORD have = 0;
  while (have < size) {
    DWORD read = 0;
    if (!ReadFile(file, buffer + have, size - have, &read, nullptr) || read == 0) return false;
    have += read;
  }
  return true;
}

uint32_t Le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Nothing the system can start is shorter than a script's "#!": a shorter program would leave
// the game unable to start, with no copy of the old one kept.
std::string ProgramFault(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return WithError("cannot be read");
  if (size.QuadPart >= 2) return "";
  return size.QuadPart == 0 ? "is not a program: it is empty" : "is not a program: it is 1 byte long";
}

// The game reads its tables from this directory archive: the magic and version, the length of
// the directory, then the directory's records (a name's length, the name, its block's offset
// and length keyed by the name's bytes) up to a name length of 0, its end mark. The game walks
// the directory to find any table, so it must end within the archive, and each block it names
// must lie within it; what the blocks hold is the game's business.
std::string ArchiveFault(HANDLE file) {
  constexpr uint32_t kHeaderSize = 14;
  constexpr uint32_t kLongestName = 260;  // with its terminator
  unsigned char header[kHeaderSize];
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || !ReadWhole(file, header, kHeaderSize) ||
      std::memcmp(header, "RAVOPACK4A", 10) != 0)
    return "is not an archive";
  const std::string unreadable = "is not an archive the game can read: ";
  const uint64_t end = static_cast<uint64_t>(size.QuadPart);
  const uint32_t length = Le32(header + 10);
  if (kHeaderSize + static_cast<uint64_t>(length) > end) return unreadable + "its directory runs past its end";
  unsigned char record[kLongestName + 8];
  for (uint32_t at = 0;;) {
    if (length - at < 4 || !ReadWhole(file, record, 4)) return unreadable + "its directory ends without its end mark";
    at += 4;
    const uint32_t nameLength = Le32(record);
    if (nameLength == 0) return "";
    if (nameLength > kLongestName || length - at < nameLength + 8 || !ReadWhole(file, record, nameLength + 8))
      return unreadable + "its directory has a broken record";
    at += nameLength + 8;
    const char* stored = reinterpret_cast<const char*>(record);
    const std::string name(stored, strnlen(stored, nameLength));
    uint32_t key = 0;
    for (char c : name) key += static_cast<uint32_t>(static_cast<signed char>(c));
    const uint64_t offset = Le32(record + nameLength) ^ key;
    const uint64_t blockSize = Le32(record + nameLength + 4) ^ key;
    if (offset + blockSize > end)
      return unreadable + "the block of " + platform::Cp932ToUtf8(name) + " lies past its end";
  }
}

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
    bool archive;
  };
  const Replacement files[] = {{kNewExecutable, executable, false}, {kNewArchive, archive, true}};
  constexpr size_t kFiles = std::size(files);
  // What killed runs left beside the files goes first, an old file kept aside back into its
  // place if that is empty, whether or not this patch can be installed.
  const std::string untouched = "; nothing was replaced";
  std::string undecided;
  for (const Replacement& file : files) {
    std::vector<std::string> kept;
    if (platform::RecoverStaleCopies(file.target, &kept) || kept.empty() || !undecided.empty()) continue;
    // Which of them is the old file is for the user to say: patching now would sweep both away.
    undecided = Shown(file.target) + " is missing, and ";
    for (size_t i = 0; i < kept.size(); ++i)
      undecided += (i == 0 ? "" : i + 1 == kept.size() ? " and " : ", ") + kept[i];
    undecided += ", kept aside for it by an earlier version, cannot be told apart: ";
    undecided += kept.size() == 2 ? "both are kept" : "all are kept";
  }
  if (!undecided.empty()) {
    *failure = undecided + untouched;
    return false;
  }
  for (const Replacement& file : files) {
    HANDLE source = CreateFileA(file.source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
      *failure = WithError(std::string(file.source) + " cannot be read") + untouched;
      return false;
    }
    // A program the system cannot start, or an archive the game cannot read, would be installed
    // as if it were the patch.
    const std::string fault = file.archive ? ArchiveFault(source) : ProgramFault(source);
    CloseHandle(source);
    if (!fault.empty()) {
      *failure = std::string(file.source) + " " + fault + untouched;
      return false;
    }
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
    platform::CFolderLock lock(m_FolderPath, kInstallationWaitMs);
    if (lock.IsHeld())
      replaced = ReplaceBoth(m_ExecutablePath, m_ArchivePath, &failure);
    else if (lock.Error() == ERROR_TIMEOUT)
      failure = "another patch of " + Shown(m_FolderPath) + " is still running";
    else
      failure = WithError(Shown(m_FolderPath) + " cannot be locked", lock.Error());
  }
  if (!replaced) {
    ShowFailed(failure);
    return kFailedStatus;
  }
  ShowDone(Shown(m_ExecutablePath) + " and " + Shown(m_ArchivePath) + " replaced");
  return kDoneStatus;
}
