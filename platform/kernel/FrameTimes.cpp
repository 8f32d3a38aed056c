#include "platform/kernel/FrameTimes.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text/Cp932.h"

namespace platform {
namespace {

FILE* FrameTimesFile() {
  static FILE* const file = [] {
    const char* path = std::getenv("VELMORA_TEST_FRAME_TIMES");
    return path != nullptr && *path != '\0' ? std::fopen(path, "ab") : nullptr;
  }();
  return file;
}

// The trace may come from any thread; the frames end on the loop's.
std::mutex g_sceneLock;
char g_scene[128] = "-";
bool g_loading = false;
uint64_t g_frameStart = 0;
uint64_t g_queuedStart = 0;

uint64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// Nanoseconds the calling thread has spent ready to run but waiting for a core (the kernel's
// run-queue time, the second field of its schedstat); 0 where the kernel keeps no count. Only
// the frame loop's thread asks, so its file is opened once.
uint64_t QueuedNanoseconds() {
  static const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[96];
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  text[got] = '\0';
  char* end = nullptr;
  std::strtoull(text, &end, 10);
  return end != nullptr && *end == ' ' ? std::strtoull(end, nullptr, 10) : 0;
}

// "scene X", or one word before it: "inner scene X", "hub scene X", "home scene N".
bool NamesScene(const char* line) {
  if (std::strncmp(line, "scene ", 6) == 0) return true;
  const char* space = std::strchr(line, ' ');
  return space != nullptr && space != line && std::strncmp(space + 1, "scene ", 6) == 0;
}

// A step that reads or writes a whole game at once: "loading: game stored".
bool NamesLoading(const char* line) { return std::strncmp(line, "loading: ", 9) == 0; }

}  // namespace

bool IsTestFrameTimes() { return FrameTimesFile() != nullptr; }

void TestFrameBegin() {
  if (FrameTimesFile() == nullptr) return;
  g_queuedStart = QueuedNanoseconds();
  g_frameStart = NowMicroseconds();
}

void TestFrameEnd() {
  FILE* file = FrameTimesFile();
  if (file == nullptr || g_frameStart == 0) return;
  const uint64_t length = NowMicroseconds() - g_frameStart;
  const uint64_t queued = (QueuedNanoseconds() - g_queuedStart) / 1000;
  char line[180];
  {
    std::lock_guard<std::mutex> hold(g_sceneLock);
    std::snprintf(line, sizeof line, "%llu%s %llu %s\n", static_cast<unsigned long long>(length),
                  g_loading ? "*" : "", static_cast<unsigned long long>(std::min(queued, length)), g_scene);
    g_loading = false;
  }
  // Written after the frame's time is taken, and flushed so a run that ends abruptly keeps
  // every frame it ran.
  std::fputs(line, file);
  std::fflush(file);
}

void TestFrameScene(const char* traceLine) {
  if (FrameTimesFile() == nullptr || traceLine == nullptr) return;
  const bool scene = NamesScene(traceLine);
  if (!scene && !NamesLoading(traceLine)) return;
  std::lock_guard<std::mutex> hold(g_sceneLock);
  g_loading = true;
  if (scene) std::snprintf(g_scene, sizeof g_scene, "%s", Cp932ToUtf8(traceLine).c_str());
}

}  // namespace platform
