/*
 * Takes each finished frame on its way to a window: PresentFrame checks it, draws a caption bar
 * over it if the window needs one, records it as the last frame and passes it to ShowPicture. The
 * record has its own lock, apart from the window tables' lock. A separate list of hooks lets other
 * code draw at a thread's message pumps; RunPumpHooks calls the ones that thread added.
 */
#include "platform/window/Present.h"

#include <atomic>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform {
namespace {

std::mutex g_frameLock;
PresentedFrame g_last;
std::atomic<bool> g_capture{false};

// A full-screen window's caption pop-up has no SDL window: it is drawn over the frame's top.
const void* WithCaptionBar(HWND window, const void* pixels, int width, int height, int* pitch) {
  using namespace windowing;
  // Answers either the caller's own pointer with the pitch untouched, or a composed copy with the
  // pitch rewritten to match its packed rows.
  auto w = Find(window);
  if (!w) return pixels;
  Lock guard(S().lock);
  std::shared_ptr<Wnd> popup = CaptionPopupOf(*w);
  if (!popup) return pixels;
  // Each thread keeps its own buffer, reused from frame to frame; the returned pointer holds until
  // that thread composes again.
  static thread_local std::vector<uint32_t> composed;
  composed.resize(static_cast<size_t>(width) * height);
  const auto* rows = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < height; ++y)
    std::memcpy(&composed[static_cast<size_t>(y) * width], rows + static_cast<size_t>(y) * *pitch,
                static_cast<size_t>(width) * 4);
  DrawCaptionBar(CaptionBarOf(*w, *popup), composed.data(), width, height);
  *pitch = width * 4;
  return composed.data();
}
// Held while hooks run, so a removal waits for a running hook.
std::mutex g_hookLock;
std::vector<std::pair<PumpHook*, DWORD>> g_hooks;

}  // namespace

void AddPumpHook(PumpHook* hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_hooks.emplace_back(hook, GetCurrentThreadId());
}

// Drops every entry of this hook, whichever thread added it. The lock is not recursive, so OnPump
// must not call this.
void RemovePumpHook(PumpHook* hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_hooks.erase(std::remove_if(g_hooks.begin(), g_hooks.end(), [&](const auto& h) { return h.first == hook; }),
                g_hooks.end());
}

void RunPumpHooks() {
  std::lock_guard<std::mutex> guard(g_hookLock);
  if (g_hooks.empty()) return;
  const DWORD thread = GetCurrentThreadId();
  for (auto& [hook, owner] : g_hooks)
    if (owner == thread) hook->OnPump();
}

bool PresentFrame(HWND window, const void* pixels, int width, int height, int pitch) {
  // A row may be padded but not short: 800 pixels need a pitch of at least 3200.
  if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * 4) return false;
  if (window != nullptr) pixels = WithCaptionBar(window, pixels, width, height, &pitch);
  std::unique_lock<std::mutex> guard(g_frameLock);
  g_last.window = window;
  g_last.width = width;
  g_last.height = height;
  const auto* src = static_cast<const uint8_t*>(pixels);
  if (g_capture) {
    g_last.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&g_last.pixels[static_cast<size_t>(y) * width], src + static_cast<size_t>(y) * pitch,
                  static_cast<size_t>(width) * 4);
  } else {
    g_last.pixels.clear();
  }
  ++g_last.serial;
  // Released before ShowPicture, which takes the window tables' lock, so the two are not nested
  // here.
  guard.unlock();
  // A window the layer does not know (a device tested without one) only records the frame.
  if (window != nullptr && IsWindow(window)) ShowPicture(window, src, width, height, pitch);
  return true;
}

PresentedFrame GetLastPresentedFrame() {
  std::lock_guard<std::mutex> guard(g_frameLock);
  return g_last;
}

void CapturePresentedFrames(bool on) { g_capture = on; }

}  // namespace platform
