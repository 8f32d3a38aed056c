// Small system services: text tests and conversions, date and version, rectangles, video
// memory, BMP headers, absolute paths and the shell.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/Types.h"

bool IsSjisLeadByte(unsigned char byte);
// Bytes of the character at text[position]: 2 for a Shift-JIS lead byte with a byte after it,
// else 1 (a lead byte at the very end stands alone). Walks step by it so that a trail byte is
// never read as a character of its own.
inline size_t SjisCharLength(std::string_view text, size_t position) {
  return IsSjisLeadByte(static_cast<unsigned char>(text[position])) && position + 1 < text.size() ? 2 : 1;
}
int StringToInt(const char* s);
float StringToFloat(const char* s);

bool GetCurrentDateTime(int* year, int* month, int* day, int* hour, int* minute, int* second);
bool IsWindowsNT();
int GetOsVersionCode(int* servicePack);
int GetOsVersionCode();

bool PointInRect(const RECT& rect, const POINT& point);
bool RectsIntersect(const RECT& a, const RECT& b);

// Video memory as the DirectDraw object of the calling thread's window reports it. That object
// lives in a layer above this one, which installs its query here at start-up; until then (and
// with null) the display's own figure answers.
bool GetVideoMemory(DWORD* total, DWORD* free);
typedef bool (*VideoMemoryProvider)(DWORD* total, DWORD* free);
void SetVideoMemoryProvider(VideoMemoryProvider provider);

// The window that owns the engine's error boxes: the calling thread's application window, found
// through a query the application layer above installs (null until then, and on other threads).
HWND GetOwnerWindow();
typedef HWND (*OwnerWindowProvider)();
void SetOwnerWindowProvider(OwnerWindowProvider provider);

// Asks the system to show the picture file as the desktop wallpaper (and remember it); false with
// a log line where the desktop does not allow it.
bool SetDesktopWallpaper(const char* path);

// Reads the 14-byte file header and the 40-byte info header; false unless both arrived.
bool ReadBmpHeaders(const char* path, void* fileHeader, void* infoHeader);
bool IsAbsolutePath(const char* path);

bool ShellExecuteFile(HWND window, const char* file, const char* verb);
bool SetCurrentFolder(const char* path);

// The process-enumeration entry points of the window finder; false when the system lacks them.
struct CWindowFinder {
  std::string programName;
  void* createSnapshot = nullptr;
  void* firstProcess = nullptr;
  void* nextProcess = nullptr;
  bool LoadToolhelp();
  bool GetWindowExeName(HWND window, char* name, int capacity);
};

int BrowseFolderCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);
