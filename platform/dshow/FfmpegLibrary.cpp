#include "platform/dshow/FfmpegLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dshow/LibraryClosure.h"
#include "platform/dshow/dshow.h"

namespace platform::dshow {
namespace {

std::mutex g_Lock;
FfmpegLibrary::Names g_Names = FfmpegLibrary::BuildNames();
bool g_Tried = false;
const FfmpegLibrary* g_Current = nullptr;
std::atomic<const FfmpegLibrary*> g_Opened{nullptr};
// Every table opened stays to the end: frames and scalers it made may outlive the movie, and
// FFmpeg is not made to be unloaded.
std::vector<std::unique_ptr<FfmpegLibrary>>& Kept() {
  static auto* kept = new std::vector<std::unique_ptr<FfmpegLibrary>>;
  return *kept;
}

// The thread of Preload, joined at exit so a load under way does not meet the process's end.
struct Preloader {
  std::mutex lock;
  std::thread thread;
  ~Preloader() {
    if (thread.joinable()) thread.join();
  }
};
Preloader& ThePreloader() {
  static Preloader preloader;
  return preloader;
}

}  // namespace

FfmpegLibrary::Names FfmpegLibrary::BuildNames() {
  return {VELMORA_SONAME_AVUTIL, VELMORA_SONAME_AVCODEC, VELMORA_SONAME_AVFORMAT, VELMORA_SONAME_SWRESAMPLE,
          VELMORA_SONAME_SWSCALE};
}

std::unique_ptr<FfmpegLibrary> FfmpegLibrary::Open(const Names& names, std::string* error) {
  std::unique_ptr<FfmpegLibrary> self(new FfmpegLibrary);
  for (int i = 0; i < kLibraryCount; ++i) {
    self->m_Handles[i] = ::dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (self->m_Handles[i] == nullptr) {
      const char* why = ::dlerror();
      *error = why != nullptr ? why : names[i] + " cannot be opened";
      return nullptr;
    }
  }
  bool missing = false;
#define VELMORA_FFMPEG_RESOLVE(library, name)                                                      \
  if (!missing) {                                                                                  \
    self->name = reinterpret_cast<decltype(self->name)>(::dlsym(self->m_Handles[library], #name)); \
    if (self->name == nullptr) {                                                                   \
      *error = names[library] + " has no " #name;                                                  \
      missing = true;                                                                              \
    }                                                                                              \
  }
  VELMORA_FFMPEG_ENTRY_POINTS(VELMORA_FFMPEG_RESOLVE)
#undef VELMORA_FFMPEG_RESOLVE
  if (missing) return nullptr;
  return self;
}

FfmpegLibrary::~FfmpegLibrary() {
  for (void* handle : m_Handles)
    if (handle != nullptr) ::dlclose(handle);
}

const FfmpegLibrary* FfmpegLibrary::Get() {
  std::lock_guard<std::mutex> guard(g_Lock);
  if (g_Tried) return g_Current;
  g_Tried = true;
  std::string error;
  std::unique_ptr<FfmpegLibrary> opened = Open(g_Names, &error);
  if (opened == nullptr) {
    std::fprintf(stderr, "velmora: the movie libraries cannot be loaded (%s); movies are skipped\n", error.c_str());
    return nullptr;
  }
  opened->av_log_set_level(AV_LOG_QUIET);
  g_Current = opened.get();
  Kept().push_back(std::move(opened));
  const FfmpegLibrary* none = nullptr;
  g_Opened.compare_exchange_strong(none, g_Current);
  return g_Current;
}

void FfmpegLibrary::Preload() {
  Preloader& preloader = ThePreloader();
  std::lock_guard<std::mutex> guard(preloader.lock);
  if (preloader.thread.joinable()) return;
  // Get holds its lock while it opens, so a movie opened meanwhile waits for this load. Before
  // it, everything the libraries need is opened one library at a time, so that no single open
  // holds the loader's locks for long: a thread the frame thread starts meanwhile (a sound
  // stream's) waits for them. What is opened here stays open, as FFmpeg does.
  preloader.thread = std::thread([] {
    const Names names = [] {
      std::lock_guard<std::mutex> guard(g_Lock);
      return g_Names;
    }();
    for (const std::string& path : LibraryClosure::Order({names.begin(), names.end()}, LibraryClosure::Folders(),
                                                         LibraryClosure::Loaded())) {
      static_cast<void>(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
      // A thread waiting for the loader's locks is woken as they are released, but this one,
      // still running, would take them again first: it steps aside between libraries.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Get();
  });
}

const FfmpegLibrary* FfmpegLibrary::Opened() { return g_Opened.load(); }

namespace testing {

void SetFfmpegLibraryNames(const FfmpegLibrary::Names& names) {
  {
    // A preload under way finishes first; the next Preload loads the new names.
    Preloader& preloader = ThePreloader();
    std::lock_guard<std::mutex> guard(preloader.lock);
    if (preloader.thread.joinable()) preloader.thread.join();
    preloader.thread = std::thread();
  }
  std::lock_guard<std::mutex> guard(g_Lock);
  g_Names = names;
  g_Tried = false;
  g_Current = nullptr;
}

}  // namespace testing

}  // namespace platform::dshow

namespace platform {

void PreloadMovieDecoders() { dshow::FfmpegLibrary::Preload(); }

}  // namespace platform
