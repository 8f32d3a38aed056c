// The Windows version the program reports, the memory status and the video memory figure.
// The version is configurable (the engine branches on it); tests may set every figure.
#pragma once

#include "platform/kernel/Types.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

// The two record sizes the system accepts.
inline constexpr DWORD kOsVersionInfoSize = 148;
inline constexpr DWORD kOsVersionInfoExSize = 156;

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};

// Low byte major, next byte minor, bit 31 set for the 9x line, build in the high word (NT).
DWORD GetVersion();
// The size field must name one of the two records; FALSE otherwise.
BOOL GetVersionExA(OSVERSIONINFOA* info);
// Figures above 4 GiB are reported as 4 GiB - 1, as the system does for programs of its time.
void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace platform {

struct WindowsVersion {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD major = 5;
  DWORD minor = 1;
  DWORD build = 2600;
  const char* servicePackText = "Service Pack 3";
  WORD servicePackMajor = 3;
  WORD servicePackMinor = 0;
  bool extendedRecord = true;  // false: GetVersionExA refuses the extended record
};

// The video memory the display reports (total and free, bytes): 256 MiB by default.
void GetVideoMemoryFigure(DWORD* total, DWORD* free);

}  // namespace platform

namespace platform::testing {
void SetWindowsVersion(const WindowsVersion& version);
void ResetWindowsVersion();
void SetVideoMemoryFigure(DWORD total, DWORD free);
// Fixed answers of GlobalMemoryStatus; null gives the machine's own figures back.
void SetMemoryStatus(const MEMORYSTATUS* status);
}  // namespace platform::testing
