// Loaded into the real program by its play tests alone (LD_PRELOAD), never linked into it: once
// the file VELMORA_TEST_HANG_UP_WHEN names exists, the next picture the program shows loses the
// display as the GL library loses it on a dead server. Inside the present call SDL's connection is
// hung up, Xlib's display locked, and a page read that cannot be read: the call is left by the
// program's own fault handler with the lock held, and the exit after it must not wait on it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool> g_hungUp{false};

// The connection the window is shown through, once the file is there; once only.
Display* DisplayToHangUp(SDL_Window* window) {
  const char* when = std::getenv("VELMORA_TEST_HANG_UP_WHEN");
  if (g_hungUp.load() || window == nullptr || when == nullptr || access(when, F_OK) != 0) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

void HangUpAndFault(Display* display) {
  static void* const unreadable = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (unreadable == MAP_FAILED || g_hungUp.exchange(true)) return;
  if (shutdown(ConnectionNumber(display), SHUT_RDWR) != 0) return;
  std::fputs("velmora test preload: the display hung up inside a present\n", stderr);
  XLockDisplay(display);
  (void)*static_cast<const volatile char*>(unreadable);
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The program's two ways of showing a picture, each inside its call into the display.
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  if (Display* display = DisplayToHangUp(SDL_RenderGetWindow(renderer))) HangUpAndFault(display);
  next(renderer);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  if (Display* display = DisplayToHangUp(window)) HangUpAndFault(display);
  return next(window);
}
