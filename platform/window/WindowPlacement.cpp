// Where windows are and how they show: position and size, showing and minimising,
// activation and focus, client coordinates, and the picture scaled into the real window.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/window/RealWindow.h"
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
  // The outer corner, as at creation: the window manager's frame goes there.
  if (!w.maximized && (pending & kPlaceMove)) SDL_SetWindowPosition(w.sdl, w.rect.left, w.rect.top);
}

}  // namespace platform::windowing

namespace platform {
using namespace windowing;

bool MapWindowToPicture(int realWidth, int realHeight, int x, int y, int* px, int* py) {
  if (realWidth <= 0 || realHeight <= 0) return false;
  RECT r = PictureRectInWindow(realWidth, realHeight);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  *px = static_cast<int>((static_cast<int64_t>(x - r.left) * kPictureWidth) / w);
  *py = static_cast<int>((static_cast<int64_t>(y - r.top) * kPictureHeight) / h);
  if (x < r.left) *px = -1 - static_cast<int>((static_cast<int64_t>(r.left - x - 1) * kPictureWidth) / w);
  if (y < r.top) *py = -1 - static_cast<int>((static_cast<int64_t>(r.top - y - 1) * kPictureHeight) / h);
  return true;
}

RECT PictureRectInWindow(int realWidth, int realHeight) {
  RECT r{0, 0, 0, 0};
  if (realWidth <= 0 || realHeight <= 0) return r;
  // Largest 4:3 rectangle that fits, centred.
  int w = realWidth, h = realHeight;
  if (static_cast<int64_t>(w) * kPictureHeight > static_cast<int64_t>(h) * kPictureWidth)
    w = static_cast<int>(static_cast<int64_t>(h) * kPictureWidth / kPictureHeight);
  else
    h = static_cast<int>(static_cast<int64_t>(w) * kPictureHeight / kPictureWidth);
  r.left = (realWidth - w) / 2;
  r.top = (realHeight - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

bool GetRealWindowSize(HWND window, int* width, int* height) {
  auto w = Find(window);
  if (!w) return false;
  State& s = S();
  Lock guard(s.lock);
  if (w->forcedWidth > 0 && w->forcedHeight > 0) {
    *width = w->forcedWidth;
    *height = w->forcedHeight;
    return true;
  }
  if (w->sdl != nullptr && OnSdlThread() && !(w->placePending & kPlaceSize)) {
    SDL_GetWindowSize(w->sdl, width, height);
    if (*width > 0 && *height > 0) return true;
  }
  int ox, oy;
  ClientOf(*w, &ox, &oy, width, height);
  return true;
}

namespace {

bool RendererIsOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::strncmp(info.name, "opengl", 6) == 0;
}

// Whether SDL's renderer draws in hardware. An OpenGL renderer says it is accelerated even on a
// software OpenGL, so its own name decides.
bool RendererIsHardware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) return false;
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return true;
  constexpr unsigned kGlRenderer = 0x1F01;  // the glGetString name of the renderer
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (name == nullptr) return true;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, software) != nullptr) return false;
  return true;
}

// Called with the state lock held, on the SDL thread, at the window's first picture.
void ChoosePresentPath(Wnd& w, PresentPath path) {
  if (path == PresentPath::Automatic || path == PresentPath::Renderer) {
    // A renderer that needs another kind of window makes it anew and shows it again if SDL saw
    // the old one shown, waiting for the manager's map without end: it is shown here instead.
    if (!(SDL_GetWindowFlags(w.sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL))) SDL_HideWindow(w.sdl);
    w.renderer = SDL_CreateRenderer(w.sdl, -1, 0);
    if (path == PresentPath::Automatic)
      path = w.renderer != nullptr && RendererIsHardware(w.renderer) ? PresentPath::Renderer
                                                                      : PresentPath::WindowSurface;
  }
  if (path == PresentPath::WindowSurface) {
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    w.renderer = nullptr;
    // The window's own framebuffer, not one SDL would build on a renderer again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(w.sdl) == nullptr) path = PresentPath::SoftwareRenderer;
  }
  if (path == PresentPath::SoftwareRenderer) w.renderer = SDL_CreateRenderer(w.sdl, -1, SDL_RENDERER_SOFTWARE);
  w.presentPath = path;
  // A renderer may have made the real window anew, shown only if SDL had seen the old one shown:
  // a manager may still hold the old one's map.
  PaintBlackOnResize(w.sdl);
  if (w.visible && (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_HIDDEN)) ShowOnServer(w.sdl);
}

// The picture blitted into the window's surface, scaled with its aspect kept, black bars
// around; false when the surface is gone (the caller falls back to the software renderer). A real
// size ({0, 0}: the surface's) is the part of the window the server really has, at the top-left of
// the surface SDL sized by its own idea: the picture is fitted into that part.
bool ShowOnSurface(Wnd& w, const void* pixels, int width, int height, int pitch, SIZE real) {
  SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
  if (target == nullptr) return false;
  const int areaW = real.cx > 0 ? std::min(target->w, static_cast<int>(real.cx)) : target->w;
  const int areaH = real.cy > 0 ? std::min(target->h, static_cast<int>(real.cy)) : target->h;
  RECT r = PictureRectInWindow(areaW, areaH);
  SDL_Rect picture{r.left, r.top, r.right - r.left, r.bottom - r.top};
  const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
  // Only the bars: the picture covers the rest.
  const SDL_Rect bars[4] = {{0, 0, target->w, picture.y},
                            {0, picture.y + picture.h, target->w, target->h - picture.y - picture.h},
                            {0, picture.y, picture.x, picture.h},
                            {picture.x + picture.w, picture.y, target->w - picture.x - picture.w, picture.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
  if (pixels != nullptr && width > 0 && height > 0 && picture.w > 0 && picture.h > 0) {
    SDL_Surface* frame =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), width, height, 32, pitch, SDL_PIXELFORMAT_RGB888);
    if (frame != nullptr) {
      if (picture.w == width && picture.h == height) SDL_BlitSurface(frame, nullptr, target, &picture);
      else SDL_BlitScaled(frame, nullptr, target, &picture);
      SDL_FreeSurface(frame);
    }
  }
  if (w.readBack && target->w > 0 && target->h > 0) {
    w.shown.resize(static_cast<size_t>(target->w) * target->h);
    if (SDL_ConvertPixels(target->w, target->h, target->format->format, target->pixels, target->pitch,
                          SDL_PIXELFORMAT_RGB888, w.shown.data(), target->w * 4) == 0) {
      w.shownWidth = target->w;
      w.shownHeight = target->h;
    } else {
      w.shown.clear();
      w.shownWidth = w.shownHeight = 0;
    }
  }
  SDL_UpdateWindowSurface(w.sdl);
  return true;
}

// The picture drawn through the window's renderer, scaled with its aspect kept; into the real
// size, as on the surface, where SDL believes another.
void Render(Wnd& window, const void* pixels, int width, int height, int pitch, SIZE real) {
  Wnd* const w = &window;
  if (pixels != nullptr && width > 0 && height > 0) {
    int tw = 0, th = 0;
    if (w->texture != nullptr) SDL_QueryTexture(w->texture, nullptr, nullptr, &tw, &th);
    if (w->texture == nullptr || tw != width || th != height) {
      if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
      // X8R8G8B8: the top byte is not alpha, so the format that ignores it.
      w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (w->texture != nullptr) SDL_UpdateTexture(w->texture, nullptr, pixels, pitch);
  }
  int rw = 0, rh = 0;
  SDL_GetRendererOutputSize(w->renderer, &rw, &rh);
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
  if (w->texture != nullptr) {
    const int areaW = real.cx > 0 ? std::min(rw, static_cast<int>(real.cx)) : rw;
    const int areaH = real.cy > 0 ? std::min(rh, static_cast<int>(real.cy)) : rh;
    // An OpenGL renderer counts rows up from the bottom of the height it believes: the real
    // window's top is that far down its picture.
    const int areaTop = real.cy > 0 && RendererIsOpenGl(w->renderer) ? std::max(0, rh - static_cast<int>(real.cy)) : 0;
    RECT r = PictureRectInWindow(areaW, areaH);
    SDL_Rect dst{r.left, areaTop + r.top, r.right - r.left, r.bottom - r.top};
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
  }
  // Read before presenting: after it, an accelerated renderer's back buffer is undefined.
  if (w->readBack && rw > 0 && rh > 0) {
    w->shown.resize(static_cast<size_t>(rw) * rh);
    if (SDL_RenderReadPixels(w->renderer, nullptr, SDL_PIXELFORMAT_RGB888, w->shown.data(), rw * 4) == 0) {
      w->shownWidth = rw;
      w->shownHeight = rh;
    } else {
      w->shown.clear();
      w->shownWidth = w->shownHeight = 0;
    }
  }
  SDL_RenderPresent(w->renderer);
}

}  // namespace

bool ShowPicture(HWND window, const void* pixels, int width, int height, int pitch) {
  auto w = Find(window);
  if (!w) return false;
  if (w->sdl == nullptr || !OnSdlThread()) return true;
  State& s = S();
  Lock guard(s.lock);
  if (s.dummyDriver) return true;
  if (w->presentPath == PresentPath::Automatic) WhileDisplayLives([&] { ChoosePresentPath(*w, s.forcedPresentPath); });
  TakePendingPlace(*w);
  SIZE real{0, 0};
  if (!w->displaySwitch.MayShow(*w, &real)) return true;
  w->displaySwitch.TakeShowAgain();
  if (w->presentPath == PresentPath::WindowSurface) {
    // The window's surface is made anew at each resize: the picture is kept to show again.
    if (pixels == nullptr) {
      pixels = w->displaySwitch.Kept(&width, &height).data();
      pitch = width * 4;
    }
    w->displaySwitch.Keep(pixels, width, height, pitch);
    bool shown = false;
    if (!WhileDisplayLives([&] { shown = ShowOnSurface(*w, pixels, width, height, pitch, real); }) || shown) return true;
    WhileDisplayLives([&] { ChoosePresentPath(*w, PresentPath::SoftwareRenderer); });
  }
  if (w->renderer == nullptr) return true;
  WhileDisplayLives([&] { Render(*w, pixels, width, height, pitch, real); });
  return true;
}

}  // namespace platform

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
        // Hidden during a switch, the window is taken off the server at the next pump unless it
        // is shown again first: a window unmapped on its way back from full screen waits for the
        // manager to map it again, blank all the while if the manager is slow to answer.
        if (sdl && w->displaySwitch.Switching() && !w->fullScreen) w->placePending |= kPlaceHide;
        else if (sdl) WhileDisplayLives([&] { SDL_HideWindow(sdl); });
        deactivate = true;
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        minimized = true;
        fullScreen = w->fullScreen;
        w->visible = true;
        w->minimized = true;
        w->maximized = false;
        if (sdl) WhileDisplayLives([&] {
          ShowOnServer(sdl);
          SDL_MinimizeWindow(sdl);
        });
        deactivate = command != SW_SHOWMINIMIZED;
        break;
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
        if (sdl && (w->minimized || w->maximized)) WhileDisplayLives([&] { RestoreOnServer(sdl); });
        w->minimized = false;
        w->maximized = false;
        if (sdl) WhileDisplayLives([&] { ShowOnServer(sdl); });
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
    if (w->sdl != nullptr && OnSdlThread() && w->visible && !w->minimized) SDL_RaiseWindow(w->sdl);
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
