/*
 * Wraps conversions, clock, version, rectangle, BMP, path and shell calls as free functions that
 * mostly keep no state. Failure comes back as a plain false or 0, so a caller of the number
 * conversions cannot tell bad text from a real zero. The state kept here is two providers, for
 * video memory and the owner window: each sits in an atomic pointer, so one thread may set it
 * while another calls through it.
 */
#include "engine/foundation/SystemUtil.h"

#include <atomic>
#include <cstdio>
#include <ctime>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "platform/kernel/File.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/shell/Shell.h"
#include "platform/text/Cp932.h"
#include "platform/window/SystemParameters.h"
#include "platform/window/Window.h"

bool IsSjisLeadByte(unsigned char byte) { return platform::IsShiftJisLeadByte(byte); }

// Leading white space is skipped and reading stops at the first character that does not fit:
// "12px" gives 12, "px" gives 0.
int StringToInt(const char* s) {
  int value = 0;
  if (s == nullptr || s[0] == '\0') return 0;
  if (std::sscanf(s, "%d", &value) != 1) return 0;
  return value;
}

float StringToFloat(const char* s) {
  float value = 0.0f;
  if (s == nullptr || s[0] == '\0') return 0.0f;
  if (std::sscanf(s, "%f", &value) != 1) return 0.0f;
  return value;
}

// The C library counts years from 1900 and months from 0, so 124 and 0 come out as 2024 and 1. On
// failure the outputs are left untouched.
bool GetCurrentDateTime(int* year, int* month, int* day, int* hour, int* minute, int* second) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  *year = local.tm_year + 1900;
  *month = local.tm_mon + 1;
  *day = local.tm_mday;
  *hour = local.tm_hour;
  *minute = local.tm_min;
  *second = local.tm_sec;
  return true;
}

// The right and bottom edges lie outside: with left 0 and right 10, x 0 is in and x 10 is not.
bool PointInRect(const RECT& rect, const POINT& point) {
  return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

bool RectsIntersect(const RECT& a, const RECT& b) {
  // The intersection of the two, empty when it has no area (as IntersectRect reports it).
  LONG left = a.left > b.left ? a.left : b.left;
  LONG right = a.right < b.right ? a.right : b.right;
  LONG top = a.top > b.top ? a.top : b.top;
  LONG bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  // Rectangles that only touch do not meet: a right edge at 10 against a left edge at 10 gives 10
  // < 10, false.
  return left < right && top < bottom;
}

// The buffers must hold 14 and 40 bytes; after a false return they may be partly filled.
bool ReadBmpHeaders(const char* path, void* fileHeader, void* infoHeader) {
  CFile file;
  if (!file.Open(path)) return false;
  // A truncated picture must not pass with headers half filled from stale memory.
  if (file.Read(fileHeader, 14, 1) != 1 || file.Read(infoHeader, 40, 1) != 1) {
    DebugPrintf("ReadBmpHeaders() BMPヘッダの読み込みに失敗しました。<%s>", path);
    return false;
  }
  return true;
}

// Takes two leading backslashes or a colon at a character start as absolute, so "C:a" passes,
// while "\a" and one-character text do not.
bool IsAbsolutePath(const char* path) {
  if (path == nullptr || path[0] == '\0' || path[1] == '\0') return false;
  if (path[0] == '\\' && path[1] == '\\') return true;
  const std::string_view text(path);
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == ':') return true;
  }
  return false;
}

bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) == 1; }

bool IsWindowsNT() { return (GetVersion() & 0x80000000u) == 0; }

int GetOsVersionCode(int* servicePack) {
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = kOsVersionInfoExSize;
  // The longer structure is tried first; a system that refuses it is asked again with the shorter
  // size, which carries no service pack number, hence the 0 below.
  bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != 0;
  if (!extended) {
    info.dwOSVersionInfoSize = kOsVersionInfoSize;
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return 0;
  }
  if (servicePack != nullptr) *servicePack = extended ? info.wServicePackMajor : 0;
  DWORD major = info.dwMajorVersion;
  DWORD minor = info.dwMinorVersion;
  // The letter is the second character of the text: on 4.0, " B" leads to code 3 and an empty text
  // to 2.
  char second = info.szCSDVersion[0] != '\0' ? info.szCSDVersion[1] : '\0';
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      return 1;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (major < 4) return 1;
      if (major > 4) return 11;
      if (minor == 0) return (second == 'B' || second == 'C') ? 3 : 2;
      if (minor == 10) return second == 'A' ? 5 : 4;
      if (minor == 90) return 6;
      return 1;
    case VER_PLATFORM_WIN32_NT:
      // On this platform 5.1 gives 9, while 5.3 and 6.0 both give 11.
      if (major <= 4) return 7;
      if (major > 5) return 11;
      if (minor == 0) return 8;
      if (minor == 1) return 9;
      if (minor == 2) return 10;
      return 11;
    default:
      return 0;
  }
}

int GetOsVersionCode() { return GetOsVersionCode(nullptr); }

namespace {

bool DisplayVideoMemory(DWORD* total, DWORD* free) {
  platform::GetVideoMemoryFigure(total, free);
  return true;
}

std::atomic<VideoMemoryProvider> g_videoMemoryProvider{DisplayVideoMemory};

}  // namespace

void SetVideoMemoryProvider(VideoMemoryProvider provider) {
  g_videoMemoryProvider = provider != nullptr ? provider : DisplayVideoMemory;
}

bool GetVideoMemory(DWORD* total, DWORD* free) { return g_videoMemoryProvider.load()(total, free); }

namespace {
std::atomic<OwnerWindowProvider> g_ownerWindowProvider{nullptr};
}  // namespace

void SetOwnerWindowProvider(OwnerWindowProvider provider) { g_ownerWindowProvider = provider; }

HWND GetOwnerWindow() {
  // Loaded once, so the pointer tested is the one called even if another thread changes it
  // meanwhile.
  OwnerWindowProvider provider = g_ownerWindowProvider.load();
  return provider != nullptr ? provider() : nullptr;
}

bool SetDesktopWallpaper(const char* path) {
  if (SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    return true;
  DebugPrintf("SetDesktopWallpaper() 壁紙の設定に失敗[%s][GetLastError:%lu]", path != nullptr ? path : "",
              static_cast<unsigned long>(GetLastError()));
  return false;
}

bool CWindowFinder::LoadToolhelp() {
  // The process snapshot functions do not exist on this system; the finder stays empty.
  createSnapshot = firstProcess = nextProcess = nullptr;
  return createSnapshot != nullptr && firstProcess != nullptr && nextProcess != nullptr;
}

bool CWindowFinder::GetWindowExeName(HWND, char* name, int capacity) {
  if (name != nullptr && capacity > 0) name[0] = '\0';
  return false;  // without a snapshot no process can match
}

// The dialog can take a selection only once it reports itself initialised; TRUE says that data
// points to a path string, not an item list.
int BrowseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

bool ShellExecuteFile(HWND window, const char* file, const char* verb) {
  // ShellExecuteA returns a number in the form of a handle: values up to 32 are error codes.
  return reinterpret_cast<intptr_t>(ShellExecuteA(window, verb, file, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
