// Where windows are and how they show: position and size, showing and minimising,
// activation and focus, client coordinates. The picture drawn into them is WindowPicture.cpp's.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/window/server/ManagerState.h"
#include "platform/window/server/RealWindow.h"
#include "platform/window/server/ShownState.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/DisplayCall.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {

// Activation as a shown top-level window gets it.
void Activate(HWND window) {
  HWND previous;
  {
    State& s = S();
    Lock guard(s.lock);
    if (s.active == window) return;
    previous = s.active;
    s.active = window;
    s.focus = window;
  }
  // The application as a whole is activated only when none of its windows was active.
  if (previous != nullptr && IsWindow(previous))
    SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  if (window != nullptr) {
    if (previous == nullptr) SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  }
}

void Deactivate(HWND window) {
  {
    State& s = S();
    Lock guard(s.lock);
    if (s.active != window) return;
    s.active = nullptr;
    s.focus = nullptr;
  }
  SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
}

namespace {

// How long a show or a new frame waits on the window manager: after it the program goes on, and
// the window shows as the manager lets it.
constexpr int kManagerAtMost = 500;

}  // namespace

void ShowOnServer(SDL_Window* sdl) {
  if (MapWithin(sdl, kManagerAtMost)) SDL_ShowWindow(sdl);
}

void RestoreOnServer(SDL_Window* sdl) {
  if (MapWithin(sdl, kManagerAtMost)) SDL_RestoreWindow(sdl);
}

void FrameOnServer(SDL_Window* sdl, bool framed) {
  // SDL waits for a shown window to be viewable again: a manager that iconified it meanwhile
  // keeps it from being so.
  WhileDisplayLivesAtMost(kManagerAtMost, [&] { SDL_SetWindowBordered(sdl, framed ? SDL_TRUE : SDL_FALSE); });
}

namespace {

// The outer corner, as at creation: the window manager's frame goes there. A shown window the
// manager still holds unframed (full screen, or on its way out of it) is waited for until it
// frames it again: a place asked before then would be the window's own corner to it, the frame
// going above.
void PlaceFrame(Wnd& w) {
  SDL_Window* const sdl = w.sdl;
  const int x = w.rect.left, y = w.rect.top;
  WhileDisplayLives([&] {
    const ScreenManager manager = ReadScreenManager(sdl);
    if ((w.style & WS_CAPTION) == WS_CAPTION && manager.ewmh && manager.frameExtents &&
        ReadShownOnServer(sdl) == ShownOnServer::kShown) {
      const Uint64 until = SDL_GetTicks64() + kManagerAtMost;
      while (!FramedByManager(sdl) && ReadShownOnServer(sdl) != ShownOnServer::kIconic && SDL_GetTicks64() < until)
        SDL_Delay(5);
    }
    if (!MoveFrameTo(sdl, x, y)) SDL_SetWindowPosition(sdl, x, y);
  });
}

}  // namespace

void TakePendingPlace(Wnd& w) {
  if (w.placePending == 0 || w.sdl == nullptr || !OnSdlThread()) return;
  const unsigned pending = std::exchange(w.placePending, 0u);
  if ((pending & kPlaceHide) && !w.visible) WhileDisplayLives([&] { SDL_HideWindow(w.sdl); });
  if (w.fullScreen) return;
  // The server carries a moved window's picture along: it is blanked first, and the next
  // picture shown at the new place.
  if (w.visible && (pending & (kPlaceMove | kPlaceSize))) w.displaySwitch.Begin(w);
  if (pending & kPlaceFrame) FrameOnServer(w.sdl, (w.style & WS_CAPTION) == WS_CAPTION);
  int ox, oy, cw, ch;
  ClientOf(w, &ox, &oy, &cw, &ch);
  if (!w.maximized && (pending & kPlaceSize))
    WhileDisplayLives([&] { SDL_SetWindowSize(w.sdl, std::max(1, cw), std::max(1, ch)); });
  if (!w.maximized && (pending & kPlaceMove)) PlaceFrame(w);
}

}  // namespace platform::windowing

using namespace platform;
using namespace platform::windowing;

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  int l, t, r, b;
  FrameSize(style, exStyle, menu, &l, &t, &r, &b);
  rect->left -= l;
  rect->top -= t;
  rect->right += r;
  rect->bottom += b;
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return FALSE;
  }
  State& s = S();
  {
    Lock guard(s.lock);
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      LONG ww = r.right - r.left, hh = r.bottom - r.top;
      r = RECT{x, y, x + ww, y + hh};
    }
    if (!(flags & SWP_NOSIZE)) {
      r.right = r.left + std::max(0, width);
      r.bottom = r.top + std::max(0, height);
    }
    w->rect = r;
    if (w->sdl != nullptr && OnSdlThread() && !w->fullScreen) {
      if (!(flags & SWP_NOMOVE)) w->placePending |= kPlaceMove;
      if (!(flags & SWP_NOSIZE)) w->placePending |= kPlaceSize;
      if (flags & SWP_FRAMECHANGED) w->placePending |= kPlaceFrame;
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL ShowWindow(HWND window, int command) {
  auto w = Find(window);
  if (!w) return FALSE;
  State& s = S();
  bool wasVisible;
  bool activate = false, deactivate = false;
  bool minimized = false, fullScreen = false;
  bool keptIconic = false;
  {
    Lock guard(s.lock);
    wasVisible = w->visible;
    bool topLevel = w->parent == nullptr && !(w->style & WS_CHILD);
    SDL_Window* sdl = OnSdlThread() ? w->sdl : nullptr;
    // A window shown again before its hide was carried out never leaves the screen.
    if (command != SW_HIDE) w->placePending &= ~kPlaceHide;
    // A window shows at the place and size it was last given, not on its way there.
    if (sdl != nullptr && command != SW_HIDE) TakePendingPlace(*w);
    switch (command) {
      case SW_HIDE:
        w->visible = false;
        // Hidden in full screen or during a switch, the window is taken off the server at the next
        // pump unless it is shown again first: a window unmapped on its way back from full screen
        // waits for the manager to map it again, blank all the while if the manager is slow to
        // answer, and one the manager saw withdrawn and mapped back to back may come back iconic
        // (icewm).
        if (sdl && (w->displaySwitch.Switching() || w->fullScreen)) w->placePending |= kPlaceHide;
        else if (sdl) WhileDisplayLives([&] { SDL_HideWindow(sdl); });
        deactivate = true;
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE: {
        // A window already minimised is left iconic where the manager keeps no state of it (none,
        // or one without EWMH): shown again on the way, it would come back a moment.
        const bool already = wasVisible && w->minimized && sdl != nullptr && !ReadScreenManager(sdl).ewmh;
        minimized = true;
        fullScreen = w->fullScreen;
        w->visible = true;
        w->minimized = true;
        w->maximized = false;
        if (sdl) w->serverState.AskMinimise(SDL_GetTicks());
        if (sdl && !already) WhileDisplayLives([&] {
          // One the manager already holds iconic stays so: a map would show it again first.
          if (ReadShownOnServer(sdl) == ShownOnServer::kIconic) return;
          ShowOnServer(sdl);
          SDL_MinimizeWindow(sdl);
        });
        deactivate = command != SW_SHOWMINIMIZED;
        break;
      }
      case SW_MAXIMIZE:
        w->visible = true;
        w->minimized = false;
        w->maximized = true;
        if (sdl) WhileDisplayLives([&] {
          ShowOnServer(sdl);
          if (!w->fullScreen) SDL_MaximizeWindow(sdl);
        });
        activate = topLevel;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w->visible = true;
        // A minimised window shown normally on its way out of full screen is minimised again next:
        // while the manager holds it iconic it is neither restored nor mapped meanwhile (a manager
        // that shows it on asking, as awesome does, would keep it on the screen).
        if (sdl && w->minimized && w->displaySwitch.Switching())
          WhileDisplayLives([&] { keptIconic = ReadShownOnServer(sdl) == ShownOnServer::kIconic; });
        if (sdl && !keptIconic && (w->minimized || w->maximized)) WhileDisplayLives([&] { RestoreOnServer(sdl); });
        w->minimized = false;
        w->maximized = false;
        if (sdl && !keptIconic) WhileDisplayLives([&] { ShowOnServer(sdl); });
        activate = topLevel;
        break;
      case SW_SHOWNOACTIVATE:
      case SW_SHOWNA:
        w->visible = true;
        if (sdl) WhileDisplayLives([&] { ShowOnServer(sdl); });
        break;
      default:  // SW_SHOW, SW_SHOWDEFAULT
        w->visible = true;
        if (sdl) WhileDisplayLives([&] { ShowOnServer(sdl); });
        activate = topLevel;
        break;
    }
    if (w->visible && !wasVisible) {
      InvalidateWhole(*w);
      w->erasePending = true;
    }
  }
  if (minimized) PublishWindowEvent(WindowEvent{WindowEvent::kMinimized, window, fullScreen});
  // Only the user's way back is a restore; leaving full screen shows the window normally for a
  // moment on its way back to the task bar.
  if (command == SW_RESTORE || command == SW_MAXIMIZE) PublishWindowEvent(WindowEvent{WindowEvent::kRestored, window});
  if (activate) Activate(window);
  if (deactivate) Deactivate(window);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  bool paint;
  {
    Lock guard(S().lock);
    paint = w->paintPending && w->thread == CurrentThreadId();
    if (paint) w->paintPending = false;
  }
  if (paint) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  if (erase) w->erasePending = true;
  if (rect == nullptr) {
    InvalidateWhole(*w);
    return TRUE;
  }
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  RECT r{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0), std::min<LONG>(rect->right, cw),
         std::min<LONG>(rect->bottom, ch)};
  // A rectangle outside the client area leaves nothing to paint.
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  w->paintPending = true;
  if (w->hasUpdate) {
    r = RECT{std::min(r.left, w->update.left), std::min(r.top, w->update.top), std::max(r.right, w->update.right),
             std::max(r.bottom, w->update.bottom)};
  }
  w->update = r;
  w->hasUpdate = true;
  return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  RECT r{0, 0, 0, 0};
  if (w->updateWhole) {
    int ox, oy, cw, ch;
    ClientOf(*w, &ox, &oy, &cw, &ch);
    r.right = cw;
    r.bottom = ch;
  } else if (w->hasUpdate) {
    r = w->update;
  }
  if (rect != nullptr) *rect = r;
  return r.right > r.left && r.bottom > r.top;
}

namespace platform {

bool TakeUpdateRect(HWND window, RECT* rect) {
  auto w = Find(window);
  if (!w) return false;
  Lock guard(S().lock);
  bool any = GetUpdateRect(window, rect, FALSE) != FALSE;
  w->updateWhole = false;
  w->hasUpdate = false;
  w->update = RECT{};
  w->paintPending = false;
  return any;
}

}  // namespace platform

BOOL BringWindowToTop(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  {
    Lock guard(S().lock);
    if (w->sdl != nullptr && OnSdlThread() && w->visible && !w->minimized && !RaiseWhileTaken(w->sdl))
      SDL_RaiseWindow(w->sdl);
  }
  if (w->visible && w->parent == nullptr && !w->minimized) Activate(window);
  return TRUE;
}

BOOL SetForegroundWindow(HWND window) { return BringWindowToTop(window); }

HWND GetActiveWindow() {
  State& s = S();
  Lock guard(s.lock);
  return s.active;
}

HWND SetActiveWindow(HWND window) {
  HWND previous = GetActiveWindow();
  if (IsWindow(window)) Activate(window);
  return previous;
}

HWND GetFocus() {
  State& s = S();
  Lock guard(s.lock);
  return s.focus;
}

HWND SetFocus(HWND window) {
  State& s = S();
  Lock guard(s.lock);
  if (window != nullptr && s.windows.count(window) == 0) return nullptr;
  HWND previous = s.focus;
  s.focus = window;
  // A window that takes the focus answers with the previous one; null means none had it.
  return previous != nullptr ? previous : window;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  auto w = Find(window);
  if (!w || rect == nullptr) return FALSE;
  Lock guard(S().lock);
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  *rect = RECT{0, 0, cw, ch};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  auto w = Find(window);
  if (!w || rect == nullptr) return FALSE;
  Lock guard(S().lock);
  *rect = w->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  auto w = Find(window);
  if (!w || point == nullptr) return FALSE;
  Lock guard(S().lock);
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  point->x += ox;
  point->y += oy;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  auto w = Find(window);
  if (!w || point == nullptr) return FALSE;
  Lock guard(S().lock);
  int ox, oy, cw, ch;
  ClientOf(*w, &ox, &oy, &cw, &ch);
  point->x -= ox;
  point->y -= oy;
  return TRUE;
}
