// Display modes: the desktop, the full-screen mode change and the mode list, and the screen
// size the system metrics report.
#include <SDL.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/window/DisplaySwitch.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/DisplayCall.h"
#include "platform/window/WindowInternal.h"
#include "platform/window/server/ManagerState.h"
#include "platform/window/server/RealWindow.h"
#include "platform/window/server/ShownState.h"

namespace platform::windowing {

SIZE DesktopSize() {
  State& s = S();
  if (s.testDesktopWidth > 0) return SIZE{s.testDesktopWidth, s.testDesktopHeight};
  // A window is placed before it exists: the display is opened to answer, not guessed at.
  if (!s.sdlTried) InitSdlVideo();
  SDL_DisplayMode mode;
  if (s.sdlOk && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) return SIZE{mode.w, mode.h};
  return SIZE{1024, 768};
}

void PublishIfDisplayChanged(const DisplayMode& before) {
  DisplayMode now = GetCurrentDisplayMode();
  if (now.width != before.width || now.height != before.height || now.bitsPerPixel != before.bitsPerPixel ||
      now.refreshRate != before.refreshRate)
    PublishWindowEvent(WindowEvent{WindowEvent::kDesktopModeChanged, nullptr});
}

}  // namespace platform::windowing

namespace platform {
using namespace windowing;

int GetDesktopBitsPerPixel() {
  State& s = S();
  Lock guard(s.lock);
  return s.displayChanged ? s.modeBits : s.desktopBits;
}

int GetDesktopRefreshRate() {
  State& s = S();
  if (s.testDesktopRefresh > 0) return s.testDesktopRefresh;
  SDL_DisplayMode mode;
  if (s.sdlOk && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

DisplayMode GetCurrentDisplayMode() {
  State& s = S();
  Lock guard(s.lock);
  DisplayMode mode;
  if (s.displayChanged) {
    mode.width = s.modeWidth;
    mode.height = s.modeHeight;
  } else {
    SIZE desktop = DesktopSize();
    mode.width = desktop.cx;
    mode.height = desktop.cy;
  }
  mode.bitsPerPixel = GetDesktopBitsPerPixel();
  mode.refreshRate = GetDesktopRefreshRate();
  return mode;
}

}  // namespace platform

using namespace platform;
using namespace platform::windowing;

int GetSystemMetrics(int index) {
  State& s = S();
  Lock guard(s.lock);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      if (s.displayChanged) return index == SM_CXSCREEN ? s.modeWidth : s.modeHeight;
      SIZE desktop = DesktopSize();
      return index == SM_CXSCREEN ? desktop.cx : desktop.cy;
    }
    case SM_CXVSCROLL: return 17;
    case SM_CYCAPTION: return 22;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_SWAPBUTTON: return s.swapButtons ? 1 : 0;
    default: return 0;
  }
}

namespace {

bool ModeOffered(DWORD bits) { return bits == 16 || bits == 32; }

// The calling thread's on-screen window that goes full screen (the last one made).
std::shared_ptr<Wnd> FullScreenCandidate() {
  State& s = S();
  std::shared_ptr<Wnd> best;
  DWORD self = CurrentThreadId();
  for (auto& [handle, w] : s.windows)
    if (w->thread == self && w->parent == nullptr && !w->systemClass && !(w->style & WS_CHILD)) best = w;
  return best;
}

LONG ChangeDisplay(LPDEVMODEA mode, DWORD flags, HWND* toFullScreen) {
  State& s = S();
  Lock guard(s.lock);
  if (mode == nullptr) {
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    // Back to the desktop.
    if (s.displayChanged) {
      auto w = Find(s.fullScreenWindow);
      if (w) {
        w->fullScreen = false;
        w->serverState.AskWindow(SDL_GetTicks());
        w->managerHeldFullScreen = false;
        w->managerStillHoldsOurs = true;
        const bool unmaximize = w->wmMaximized;
        w->managerStillMaximized = unmaximize || w->managerStillMaximized;
        w->wmMaximized = false;
        if (w->sdl != nullptr && OnSdlThread()) {
          // The window manager's maximise that led here is given up, before full screen ends:
          // SDL asks the manager to maximise again a window it still counts maximised. The
          // framed window comes back at its own size.
          w->displaySwitch.Begin(*w);
          int ox, oy, cw, ch;
          ClientOf(*w, &ox, &oy, &cw, &ch);
          SDL_Window* const sdl = w->sdl;
          WhileDisplayLives([&] {
            // A window placed over its monitor beyond the manager's reach goes back to it first.
            GiveBackToManager(sdl, 500);
            BypassCompositor(sdl, false);
            if (unmaximize) RestoreOnServer(sdl);
            SDL_SetWindowFullscreen(sdl, 0);
            SDL_SetWindowSize(sdl, std::max(1, cw), std::max(1, ch));
          });
        }
      }
      s.displayChanged = false;
      s.fullScreenWindow = nullptr;
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  DWORD bits = (mode->dmFields & DM_BITSPERPEL) ? mode->dmBitsPerPel : static_cast<DWORD>(s.desktopBits);
  int width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : GetSystemMetrics(SM_CXSCREEN);
  int height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : GetSystemMetrics(SM_CYSCREEN);
  if (!ModeOffered(bits) || width <= 0 || height <= 0 || width > 8192 || height > 8192) return DISP_CHANGE_BADMODE;
  if ((mode->dmFields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency != 0 &&
      static_cast<int>(mode->dmDisplayFrequency) != GetDesktopRefreshRate())
    return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (!(flags & CDS_FULLSCREEN)) return DISP_CHANGE_FAILED;  // the desktop itself is never changed
  auto w = FullScreenCandidate();
  if (s.displayChanged && s.fullScreenWindow != nullptr && (!w || w->handle != s.fullScreenWindow)) {
    auto old = Find(s.fullScreenWindow);
    if (old) {
      old->fullScreen = false;
      if (old->sdl != nullptr && OnSdlThread()) WhileDisplayLives([&] { SDL_SetWindowFullscreen(old->sdl, 0); });
    }
  }
  s.displayChanged = true;
  s.modeWidth = width;
  s.modeHeight = height;
  s.modeBits = static_cast<int>(bits);
  s.fullScreenWindow = w ? w->handle : nullptr;
  if (w) {
    w->fullScreen = true;
    w->serverState.AskFullScreen(SDL_GetTicks());
    w->managerStillHoldsOurs = false;
    const ManagerState held = ManagerStateOf(*w);
    // A maximise the manager kept after the last full screen ended is still the one given up
    // (awesome keeps one for good), through this full screen too.
    w->managerStillMaximized = w->managerStillMaximized && held.maximized;
    // A manager that put the window in full screen by itself already holds it: nothing will say
    // so again before it ends it.
    w->managerHeldFullScreen = held.fullScreen;
    w->maximized = false;
    if (w->sdl != nullptr && OnSdlThread()) {
      // Full screen takes the place of any placement still pending. Whatever the manager does on
      // its way carries a blank, not the framed picture at a passing place.
      w->displaySwitch.Begin(*w);
      // The frame the window had is kept on the server, whatever style the full screen asks for:
      // the manager draws none over the monitor, and gives it back by itself on the way out. A
      // frame taken off here and asked back while the manager ends full screen (mutter) leaves
      // a screen-wide frame with a stale picture behind the window, and one without frame
      // extents (i3) lays the tile out without it.
      w->placePending &= kPlaceHide;
      SDL_Window* const sdl = w->sdl;
      *toFullScreen = w->handle;
      WhileDisplayLives([&] {
        BypassCompositor(sdl, true);
        // A full screen the manager says it holds while the window does not cover its monitor is
        // one it kept while the window left it iconic: asked again, it would change nothing.
        ServerReading reading;
        if (held.fullScreen && ReadWindowOnServer(sdl, &reading) && reading.viewable && !reading.coversMonitor) {
          AskFullScreenOff(sdl);
          w->managerHeldFullScreen = false;
        }
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
      });
    }
    InvalidateWhole(*w);
  }
  return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags) {
  DisplayMode before = GetCurrentDisplayMode();
  HWND toFullScreen = nullptr;
  LONG result = ChangeDisplay(mode, flags, &toFullScreen);
  if (toFullScreen != nullptr) ShowAgainOnceSwitched(toFullScreen);
  PublishIfDisplayChanged(before);
  return result;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD index, LPDEVMODEA mode) {
  if (mode == nullptr) return FALSE;
  State& s = S();
  Lock guard(s.lock);
  int width = 0, height = 0, bits = 0;
  int refresh = GetDesktopRefreshRate();
  SIZE desktop = DesktopSize();
  int desktopW = desktop.cx, desktopH = desktop.cy;
  if (index == ENUM_CURRENT_SETTINGS || index == ENUM_REGISTRY_SETTINGS) {
    bool current = index == ENUM_CURRENT_SETTINGS && s.displayChanged;
    width = current ? s.modeWidth : desktopW;
    height = current ? s.modeHeight : desktopH;
    bits = current ? s.modeBits : s.desktopBits;
  } else {
    static const int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    std::vector<std::pair<int, int>> sizes;
    for (auto& size : kSizes)
      if (size[0] <= desktopW && size[1] <= desktopH) sizes.emplace_back(size[0], size[1]);
    if (sizes.empty() || sizes.back() != std::make_pair(desktopW, desktopH)) sizes.emplace_back(desktopW, desktopH);
    DWORD count = static_cast<DWORD>(sizes.size() * 2);
    if (index >= count) return FALSE;
    bits = index < sizes.size() ? 16 : 32;
    width = sizes[index % sizes.size()].first;
    height = sizes[index % sizes.size()].second;
  }
  WORD size = mode->dmSize;
  std::memset(mode, 0, sizeof(DEVMODEA));
  mode->dmSize = size != 0 ? size : static_cast<WORD>(sizeof(DEVMODEA));
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(bits);
  mode->dmPelsWidth = static_cast<DWORD>(width);
  mode->dmPelsHeight = static_cast<DWORD>(height);
  mode->dmDisplayFrequency = static_cast<DWORD>(refresh);
  return TRUE;
}
