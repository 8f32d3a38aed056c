// The X connection SDL shows our windows through, found as SDL reports it for the first window
// that has one. Compiled alone: Xlib's macros stay out of the others.
#include "platform/window/testing/TestSeam.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/socket.h>

#include "platform/window/WindowInternal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform::testing {

bool HangUpDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
  windowing::State& s = windowing::S();
  windowing::Lock guard(s.lock);
  for (auto& [handle, w] : s.windows) {
    if (w->sdl == nullptr) continue;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w->sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    return shutdown(ConnectionNumber(info.info.x11.display), SHUT_RDWR) == 0;
  }
#endif
  return false;
}

}  // namespace platform::testing
