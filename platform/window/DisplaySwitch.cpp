#include "platform/window/DisplaySwitch.h"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/window/DisplayCall.h"
#include "platform/window/server/DisplayLoss.h"
#include "platform/window/server/ManagerState.h"
#include "platform/window/server/RealWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {
namespace {

// The longest a switch hides the picture: a moment to a person, and longer than a window
// manager takes to carry out a switch on a busy machine.
constexpr uint32_t kHideAtMost = 500;

// Whether the rectangle is the whole of one of the monitors SDL knows: full screen gives a window
// the monitor it is on, which need not be the first, nor the size of the first.
bool FillsAMonitor(int x, int y, int width, int height) {
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == x && bounds.y == y && bounds.w == width &&
        bounds.h == height)
      return true;
  }
  return false;
}

// A renderer keeps the last picture in its texture; the window's surface keeps none once resized.
bool HasPictureToShowAgain(const Wnd& w) {
  int width = 0, height = 0;
  return w.renderer != nullptr || !w.displaySwitch.Kept(&width, &height).empty();
}

}  // namespace

SDL_Rect MonitorAt(int x, int y) {
  SDL_Rect first{0, 0, 0, 0};
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (first.w == 0) first = bounds;
    const SDL_Point point{x, y};
    if (SDL_PointInRect(&point, &bounds)) return bounds;
  }
  return first;
}

void DisplaySwitch::Begin(Wnd& w) {
  BlankNow(w.sdl);
  // The bound counts from the blank, not from the first picture offered after it (the calls
  // that carry out a switch may wait on the manager themselves), and a placement that follows
  // a switch still under way, as the frame given back on leaving full screen, does not restart it.
  if (!switching_ || hiddenSince_ == 0) {
    const uint32_t now = SDL_GetTicks();
    hiddenSince_ = now != 0 ? now : 1;
  }
  switching_ = true;
  showAgain_ = true;
}

bool DisplaySwitch::MayShow(Wnd& w, SIZE* real) {
  if (real != nullptr) *real = SIZE{0, 0};
  if (w.sdl == nullptr || !OnSdlThread() || (!switching_ && !w.fullScreen)) return true;
  int sdlX = 0, sdlY = 0, sdlW = 0, sdlH = 0;
  SDL_GetWindowPosition(w.sdl, &sdlX, &sdlY);
  SDL_GetWindowSize(w.sdl, &sdlW, &sdlH);
  int x = sdlX, y = sdlY, width = sdlW, height = sdlH;
  // Without an X server to ask, SDL's idea is all there is.
  ReadServerGeometry(w.sdl, &x, &y, &width, &height);
  // The full screen's size: a monitor's, or whatever the manager gives a window it holds full
  // screen (a monitor SDL does not know of, as with two joined by Xinerama).
  auto fullScreenSized = [&] { return FillsAMonitor(x, y, width, height) || ManagerStateOf(w).fullScreen; };
  // Where no manager carries out the full screen SDL asks for (none, or one without it), the
  // window takes its monitor itself, whenever it is found without it (also once a manager that
  // held it is gone).
  if (w.fullScreen && w.visible && !w.minimized && !fullScreenSized()) {
    const ScreenManager manager = ReadScreenManager(w.sdl);
    if (!manager.CarriesOutFullScreen()) {
      const SDL_Rect monitor = MonitorAt(x + width / 2, y + height / 2);
      PlaceOnServer(w.sdl, monitor.x, monitor.y, monitor.w, monitor.h, manager.there);
      ReadServerGeometry(w.sdl, &x, &y, &width, &height);
    }
  }
  // SDL sizes a full-screen window to the monitor it knows, and the manager may have given the
  // window another before (its own full screen, a monitor SDL does not know of): the server then
  // sends no notice of the size, and SDL is told it here, to take at the next pump.
  if (w.fullScreen && (width != sdlW || height != sdlH) && fullScreenSized())
    TellSdlServerGeometry(w.sdl, x, y, width, height);
  bool settled = x == sdlX && y == sdlY && width == sdlW && height == sdlH;
  // SDL may still be reading the server's notices of the old mode, which agree with the server
  // until it applies the new one: the switch is over only once the full screen's size is gained
  // or given up as the mode asks (the server shrinks or moves a window with its picture).
  if (w.fullScreen) {
    settled = settled && fullScreenSized();
  } else if (settled && !w.maximized && fullScreenSized()) {
    int ox, oy, cw, ch;
    ClientOf(w, &ox, &oy, &cw, &ch);
    settled = settled && cw == width && ch == height;
  }
  if (!settled) {
    const uint32_t now = SDL_GetTicks();
    if (hiddenSince_ == 0) hiddenSince_ = now != 0 ? now : 1;
    // The manager may never give the window the size its mode asks (a size of its own, a monitor
    // SDL does not know, no manager to ask at all): after a moment the picture shows scaled into
    // the size the window really has, whatever SDL believes.
    if (now - hiddenSince_ < kHideAtMost) return false;
    if (real != nullptr && (width != sdlW || height != sdlH) && width > 0 && height > 0) *real = SIZE{width, height};
  } else {
    hiddenSince_ = 0;
  }
  if (std::exchange(switching_, false)) {
    // Settled or given up, the window is drawn into the size the server has from now on.
    if (FollowServerSize(w) && real != nullptr) *real = SIZE{0, 0};
    RefreshPointer(w);
  }
  return true;
}

void DisplaySwitch::Keep(const void* pixels, int width, int height, int pitch) {
  if (pixels == kept_.data() || pixels == nullptr || width <= 0 || height <= 0) return;
  kept_.resize(static_cast<size_t>(width) * height);
  const auto* rows = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < height; ++y)
    std::memcpy(&kept_[static_cast<size_t>(y) * width], rows + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(width) * 4);
  keptWidth_ = width;
  keptHeight_ = height;
}

const std::vector<uint32_t>& DisplaySwitch::Kept(int* width, int* height) const {
  *width = keptWidth_;
  *height = keptHeight_;
  return kept_;
}

bool DisplaySwitch::TakeShowAgain() { return !switching_ && std::exchange(showAgain_, false); }

void FollowSwitches() {
  State& s = S();
  std::vector<HWND> again;
  {
    Lock guard(s.lock);
    for (auto& [handle, w] : s.windows) {
      TakePendingPlace(*w);
      DisplaySwitch& change = w->displaySwitch;
      if (change.Switching() && change.MayShow(*w) && change.TakeShowAgain() && HasPictureToShowAgain(*w))
        again.push_back(handle);
    }
  }
  for (HWND window : again) ShowPicture(window, nullptr, 0, 0, 0);
}

void ShowAgainOnceSwitched(HWND window) {
  auto w = Find(window);
  if (!w || !OnSdlThread()) return;
  State& s = S();
  {
    Lock guard(s.lock);
    if (w->sdl == nullptr || s.dummyDriver) return;
  }
  // The switch ends within its bound once SDL knows the window's size; a last stop in case it
  // never learns it.
  const Uint32 until = SDL_GetTicks() + 2 * kHideAtMost;
  for (;;) {
    if (DisplayLost()) return;
    SDL_PumpEvents();
    {
      Lock guard(s.lock);
      if (!w->fullScreen || !w->displaySwitch.Switching() || w->displaySwitch.MayShow(*w)) break;
    }
    if (SDL_TICKS_PASSED(SDL_GetTicks(), until)) return;
    SDL_Delay(2);
  }
  bool again;
  {
    Lock guard(s.lock);
    again = w->displaySwitch.TakeShowAgain() && HasPictureToShowAgain(*w);
  }
  if (again) ShowPicture(window, nullptr, 0, 0, 0);
}

bool FollowServerSize(Wnd& w) {
  if (w.sdl == nullptr || !OnSdlThread() || w.fullScreen || w.minimized || !w.visible ||
      w.displaySwitch.Switching())
    return false;
  int sdlW = 0, sdlH = 0;
  SDL_GetWindowSize(w.sdl, &sdlW, &sdlH);
  int realW = sdlW, realH = sdlH;
  if (!ReadServerSize(w.sdl, &realW, &realH) || realW <= 0 || realH <= 0 || (realW == sdlW && realH == sdlH))
    return false;
  // Asked of the server, the size it already has changes nothing there.
  WhileDisplayLives([&] { SDL_SetWindowSize(w.sdl, realW, realH); });
  return true;
}

// The hover follows the pointer's real place, not the place it had in the old geometry.
void RefreshPointer(Wnd& w) {
  State& s = S();
  if (!s.cursorFromSdl || w.sdl == nullptr || w.handle != s.active) return;
  int x = 0, y = 0;
  if (!ReadServerPointer(w.sdl, &x, &y)) {
    int wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(w.sdl, &wx, &wy);
    x -= wx;
    y -= wy;
  }
  int realW = 0, realH = 0;
  GetRealWindowSize(w.handle, &realW, &realH);
  if (x >= 0 && y >= 0 && x < realW && y < realH) {
    PlaceCursor(w, x, y);
    return;
  }
  int ox, oy, cw, ch;
  ClientOf(w, &ox, &oy, &cw, &ch);
  s.cursor = POINT{ox - 1, oy - 1};
}

}  // namespace platform::windowing
