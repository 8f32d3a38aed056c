/*
 * Answers a program's questions about the Windows version, memory and video memory, from figures
 * held in this process or read from the Linux host. The version calls copy the configured record
 * under g_lock and work from the copy, so a change midway cannot mix two versions in one answer.
 * GlobalMemoryStatus gives the record fixed by SetMemoryStatus, or else the counts of sysinfo,
 * with the physical figures of /proc/meminfo in their place when both can be read. The video
 * figures are atomics outside the lock.
 */
#include "platform/kernel/SystemInfo.h"

#include <sys/sysinfo.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex g_lock;
WindowsVersion g_version;
std::atomic<DWORD> g_videoTotal{256u * 1024 * 1024};
std::atomic<DWORD> g_videoFree{256u * 1024 * 1024};

WindowsVersion CurrentVersion() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_version;
}

// Saturates instead of cutting off high bits: 5 GiB becomes 0xFFFFFFFF, where a plain 32-bit cast
// would leave 1 GiB.
SIZE_T Clamp(unsigned long long value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<SIZE_T>(value); }

bool g_memoryFixed = false;
MEMORYSTATUS g_memory{};

// MemTotal and MemAvailable of /proc/meminfo, in bytes.
bool ReadMemInfo(unsigned long long* total, unsigned long long* available) {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (file == nullptr) return false;
  char line[256];
  bool haveTotal = false, haveAvailable = false;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long kib = 0;
    // The result is 1 only when the label matched and a number followed; "MemTotal: 16384 kB"
    // gives 16777216 bytes.
    if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
      *total = kib * 1024;
      haveTotal = true;
    } else if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
      *available = kib * 1024;
      haveAvailable = true;
    }
  }
  std::fclose(file);
  // One figure alone is not enough, as the caller replaces its total and available together.
  return haveTotal && haveAvailable;
}

}  // namespace

void GetVideoMemoryFigure(DWORD* total, DWORD* free) {
  if (total != nullptr) *total = g_videoTotal;
  if (free != nullptr) *free = g_videoFree;
}

namespace testing {
void SetWindowsVersion(const WindowsVersion& version) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Copies the pointer servicePackText, not the text, so the text must outlive its use here.
  g_version = version;
}
void ResetWindowsVersion() { SetWindowsVersion(WindowsVersion()); }
void SetMemoryStatus(const MEMORYSTATUS* status) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_memoryFixed = status != nullptr;
  if (status != nullptr) g_memory = *status;
}
void SetVideoMemoryFigure(DWORD total, DWORD free) {
  g_videoTotal = total;
  g_videoFree = free;
}
}  // namespace testing

}  // namespace platform

DWORD GetVersion() {
  platform::WindowsVersion v = platform::CurrentVersion();
  // Version 5.1 build 2600 gives 0x0A280105; the 15-bit build mask keeps bit 31 clear for NT.
  DWORD version = (v.major & 0xFF) | ((v.minor & 0xFF) << 8);
  if (v.platformId == VER_PLATFORM_WIN32_NT) return version | ((v.build & 0x7FFF) << 16);
  return version | 0x80000000u;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::WindowsVersion v = platform::CurrentVersion();
  DWORD size = info->dwOSVersionInfoSize;
  if ((size != kOsVersionInfoSize && size != kOsVersionInfoExSize) ||
      (size == kOsVersionInfoExSize && !v.extendedRecord)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = v.platformId;
  // With the field cleared and at most 127 characters copied, the text always ends in a zero.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strncpy(info->szCSDVersion, v.servicePackText != nullptr ? v.servicePackText : "",
               sizeof info->szCSDVersion - 1);
  if (size == kOsVersionInfoExSize) {
    // Both records begin with the same members; the size field is the caller's word that the
    // longer one is there.
    OSVERSIONINFOEXA* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = v.servicePackMajor;
    ex->wServicePackMinor = v.servicePackMinor;
    ex->wSuiteMask = 0;
    ex->wProductType = 1;  // a workstation
    ex->wReserved = 0;
  }
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(platform::g_lock);
    if (platform::g_memoryFixed) {
      *status = platform::g_memory;
      status->dwLength = sizeof(MEMORYSTATUS);
      return;
    }
  }
  // Zeroed first, so a failed call leaves counts of 0 rather than stray values.
  struct sysinfo info{};
  sysinfo(&info);
  unsigned long long unit = info.mem_unit != 0 ? info.mem_unit : 1;
  unsigned long long total = info.totalram * unit;
  unsigned long long available = (info.freeram + info.bufferram) * unit;
  // The kernel's own estimate of what can be had without swapping, when it gives one.
  unsigned long long meminfoTotal = 0, meminfoAvailable = 0;
  if (platform::ReadMemInfo(&meminfoTotal, &meminfoAvailable)) {
    total = meminfoTotal;
    available = meminfoAvailable;
  }
  status->dwLength = sizeof(MEMORYSTATUS);
  // The division rounds down, so the load rounds up: a third available gives 100 - 33 = 67. A
  // total of 0 would divide by zero.
  status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>(100 - available * 100 / total);
  status->dwTotalPhys = platform::Clamp(total);
  status->dwAvailPhys = platform::Clamp(available);
  // Swap is added before clamping, so the sum is made in 64 bits and cannot wrap at 4 GiB.
  status->dwTotalPageFile = platform::Clamp(total + info.totalswap * unit);
  status->dwAvailPageFile = platform::Clamp(available + info.freeswap * unit);
  status->dwTotalVirtual = 0x7FFE0000u;  // a 2 GiB user address space
  status->dwAvailVirtual = 0x7FFE0000u;
}
