// The window table: window classes, windows and their procedures, window longs, titles,
// icons and menus.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/Thread.h"
#include "platform/text/Cp932.h"
#include "platform/window/DisplayCall.h"
#include "platform/window/server/DisplayAnswer.h"
#include "platform/window/server/DisplayLoss.h"
#include "platform/window/Window.h"
#include "platform/window/server/RealWindow.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {
namespace {

State* NewState() {
  auto* state = new State;
  // Play tests run the real program on a desktop of another depth.
  if (const char* bits = std::getenv("VELMORA_TEST_DESKTOP_BITS")) state->desktopBits = std::atoi(bits);
  return state;
}

LRESULT StaticControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

State& S() {
  static State* state = NewState();  // outlives static destructors that still destroy windows
  return *state;
}

std::string Upper(LPCSTR text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::shared_ptr<Wnd> Find(HWND window) {
  State& s = S();
  Lock guard(s.lock);
  auto it = s.windows.find(window);
  return it == s.windows.end() ? nullptr : it->second;
}

bool OnSdlThread() {
  State& s = S();
  // Once the X server is gone, every call into SDL's video would wait for it or fail.
  return s.sdlOk && s.sdlThread == CurrentThreadId() && !DisplayLost();
}

void EnsureSystemClasses() {
  State& s = S();
  if (!s.classes.empty()) return;
  static const char* const kNames[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR",
                                       "STATIC"};
  for (const char* name : kNames) {
    ClassRec rec;
    rec.name = name;
    rec.system = true;
    rec.cls.cbSize = sizeof(WNDCLASSEXA);
    rec.cls.lpfnWndProc = std::strcmp(name, "LISTBOX") == 0 ? ListBoxProc : StaticControlProc;
    s.classes[name] = rec;
  }
}

namespace {
// SDL's drivers that show nothing: the dummy and offscreen ones (the offscreen one is also what
// SDL falls back to when no display answers), and the evdev one (the dummy driver reading the
// input devices), which only its own name picks.
bool ShowsNothing(const char* driver) {
  return AsksForNoPicture(driver) || (driver != nullptr && std::strcmp(driver, "evdev") == 0);
}

// Whether SDL would open the X server: its X11 driver named, or none named and no Wayland
// display to try first.
bool MayOpenX() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && driver[0] != '\0') return std::strstr(driver, "x11") != nullptr;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland == nullptr || wayland[0] == '\0';
}
}  // namespace

bool InitSdlVideo() {
  State& s = S();
  if (s.sdlTried) return OnSdlThread();
  s.sdlTried = true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A long composition arrives whole rather than cut at SDL's fixed event size.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // A window has no reason to ask a compositor to step aside: only full screen asks it.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  CatchDisplayErrors();
  int opened = -1;
  // A server that takes the connection and never answers would hold SDL's open without end.
  const bool silent = MayOpenX() && ProbeDisplay() == DisplayAnswer::kSilent;
  // A server that goes while SDL opens it is no display either.
  if (!silent) WhileDisplayLives([&] { opened = SDL_InitSubSystem(SDL_INIT_VIDEO); });
  // With no display SDL falls back to a driver that shows nothing, unless one was named; a named
  // one may show nothing too.
  std::string fellBackTo;
  if (opened == 0 && ShowsNothing(SDL_GetCurrentVideoDriver()) && !NoPictureAsked()) {
    fellBackTo = SDL_GetCurrentVideoDriver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    opened = 1;
  }
  if (opened != 0) {
    // Unseen windows are what a test or a tool asks for; a player would be left with a program
    // running where nobody sees it.
    if (NoPictureAsked()) {
      std::fprintf(stderr, "velmora: no display (%s); windows run without a picture\n",
                   silent ? "the X server did not answer" : SDL_GetError());
      return false;
    }
    std::string why = opened < 0 && !DisplayLost() ? SDL_GetError() : "the X server went away";
    if (silent) why = "the X server did not answer within " + std::to_string(DisplayAnswerBound()) + " ms";
    if (!fellBackTo.empty()) {
      const char* named = std::getenv("SDL_VIDEODRIVER");
      why = named != nullptr && fellBackTo == named ? "SDL's " + fellBackTo + " driver shows no picture"
                                                    : "SDL found only its " + fellBackTo + " driver";
    }
    std::fprintf(stderr, "velmora: no display to show the window on (%s)\n", why.c_str());
    s.noDisplay = true;
    return false;
  }
  s.sdlOk = true;
  s.sdlThread = CurrentThreadId();
  const char* driver = SDL_GetCurrentVideoDriver();
  s.dummyDriver = driver != nullptr && std::strcmp(driver, "dummy") == 0;
  // Text input follows the input-method contexts: off until a window opens one.
  WhileDisplayLives([] { SDL_StopTextInput(); });
  return true;
}

void FrameSize(DWORD style, DWORD exStyle, BOOL menu, int* left, int* top, int* right, int* bottom) {
  (void)exStyle;
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = 4;
  else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME))
    frame = 3;
  else if (style & WS_BORDER)
    frame = 1;
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  *left = frame;
  *right = frame + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  *top = frame + caption + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  *bottom = frame;
}

// Client area in client coordinates, from the outer rectangle.
void ClientOf(const Wnd& w, int* originX, int* originY, int* width, int* height) {
  if (w.fullScreen) {
    *originX = w.rect.left;
    *originY = w.rect.top;
    *width = w.rect.right - w.rect.left;
    *height = w.rect.bottom - w.rect.top;
    return;
  }
  int l, t, r, b;
  FrameSize(w.style, w.exStyle, w.menu != nullptr, &l, &t, &r, &b);
  *originX = w.rect.left + l;
  *originY = w.rect.top + t;
  *width = std::max<LONG>(0, w.rect.right - w.rect.left - l - r);
  *height = std::max<LONG>(0, w.rect.bottom - w.rect.top - t - b);
}

void DestroyOne(HWND window) {
  State& s = S();
  std::shared_ptr<Wnd> w = Find(window);
  if (!w) return;
  // Owned windows go with their owner, after it has heard of its own destruction.
  SendMessageA(window, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Lock guard(s.lock);
    for (auto& [handle, other] : s.windows)
      if (other->parent == window) children.push_back(handle);
  }
  for (HWND child : children) DestroyOne(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  bool wasActive = false;
  {
    Lock guard(s.lock);
    if (w->fullScreen && s.fullScreenWindow == window) s.fullScreenWindow = nullptr;
    if (w->sdl != nullptr && OnSdlThread()) {
      s.bySdlId.erase(SDL_GetWindowID(w->sdl));
      if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
      if (w->renderer != nullptr) SDL_DestroyRenderer(w->renderer);
      SDL_DestroyWindow(w->sdl);
    }
    w->sdl = nullptr;
    w->renderer = nullptr;
    w->texture = nullptr;
    s.windows.erase(window);
    wasActive = s.active == window;
    if (wasActive) s.active = nullptr;
    if (s.focus == window) s.focus = nullptr;
    s.changed.notify_all();
  }
  (void)wasActive;
}

}  // namespace platform::windowing

namespace platform {

DWORD CurrentThreadId() { return GetCurrentThreadId(); }

void* GetSdlWindow(HWND window) {
  auto w = windowing::Find(window);
  return w ? w->sdl : nullptr;
}

}  // namespace platform

using namespace platform;
using namespace platform::windowing;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
      windowClass->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = S();
  Lock guard(s.lock);
  EnsureSystemClasses();
  std::string key = Upper(windowClass->lpszClassName);
  if (s.classes.count(key) != 0) {
    SetLastError(1410);  // class already exists
    return 0;
  }
  ClassRec rec;
  rec.cls = *windowClass;
  rec.name = windowClass->lpszClassName;
  if (windowClass->lpszMenuName != nullptr && !IS_INTRESOURCE(windowClass->lpszMenuName))
    rec.menuName = windowClass->lpszMenuName;
  rec.cls.lpszClassName = nullptr;
  rec.cls.lpszMenuName = nullptr;
  s.classes[key] = rec;
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, LPWNDCLASSEXA out) {
  State& s = S();
  Lock guard(s.lock);
  EnsureSystemClasses();
  auto it = s.classes.find(Upper(className));
  if (it == s.classes.end() || out == nullptr) {
    SetLastError(1411);  // class does not exist
    return FALSE;
  }
  *out = it->second.cls;
  out->lpszClassName = it->second.name.c_str();
  out->lpszMenuName = it->second.menuName.empty() ? nullptr : it->second.menuName.c_str();
  return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  State& s = S();
  Lock guard(s.lock);
  auto it = s.classes.find(Upper(className));
  if (it == s.classes.end() || it->second.system) return FALSE;
  for (auto& [handle, w] : s.windows)
    if (Upper(w->className.c_str()) == it->first) return FALSE;
  s.classes.erase(it);
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID) {
  State& s = S();
  auto w = std::make_shared<Wnd>();
  {
    Lock guard(s.lock);
    EnsureSystemClasses();
    auto it = s.classes.find(Upper(className));
    if (it == s.classes.end()) {
      SetLastError(1407);  // cannot find window class
      return nullptr;
    }
    if (parent != nullptr && s.windows.count(parent) == 0) {
      SetLastError(1400);  // invalid window handle
      return nullptr;
    }
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w->className = it->second.name;
    w->systemClass = it->second.system;
    w->proc = it->second.cls.lpfnWndProc;
    w->instance = instance;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->title = title != nullptr ? title : "";
    w->parent = parent;
    if (w->systemClass || (style & WS_CHILD)) w->id = reinterpret_cast<LONG_PTR>(menu);
    w->thread = CurrentThreadId();
    bool onScreen = !w->systemClass && parent == nullptr && !(style & WS_CHILD);
    if (onScreen && InitSdlVideo()) {
      int ox, oy, cw, ch;
      ClientOf(*w, &ox, &oy, &cw, &ch);
      Uint32 flags = SDL_WINDOW_HIDDEN;
      if (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) flags |= SDL_WINDOW_RESIZABLE;
      if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
      const std::string utf8Title = Cp932ToUtf8(w->title);
      const char* const sdlTitle = utf8Title.c_str();
      SDL_Window* made = nullptr;
      // At the outer corner: a window manager puts its own frame's corner where the window asks.
      const bool whole = WhileDisplayLives([&] {
        made = SDL_CreateWindow(sdlTitle, x, y, std::max(1, cw), std::max(1, ch), flags);
        if (made == nullptr) return;
        SDL_SetWindowMinimumSize(made, 160, 120);
        PaintBlackOnResize(made);
        WatchDisplay(made);
      });
      // A window the server went away under is not made: nothing of it may be asked of SDL.
      if (whole && made != nullptr) {
        w->sdl = made;
        s.bySdlId[SDL_GetWindowID(made)] = w->handle;
      } else if (!whole) {
        std::fprintf(stderr, "velmora: the X server went away while the window was made\n");
        SetLastError(1400);
        return nullptr;
      }
    } else if (onScreen && s.noDisplay) {
      SetLastError(1400);
      return nullptr;
    }
    s.windows[w->handle] = w;
  }
  SendMessageA(w->handle, WM_CREATE, 0, 0);
  if (!IsWindow(w->handle)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(w->handle, SW_SHOW);
  return w->handle;
}

BOOL DestroyWindow(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(1400);
    return FALSE;
  }
  DestroyOne(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

BOOL IsWindowVisible(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  return w->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  return w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  return w->maximized ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  auto w = Find(window);
  return w ? w->parent : nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return 0;
  }
  Lock guard(S().lock);
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) |
                                                 (w->minimized ? WS_MINIMIZE : 0) | (w->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return 0;
  }
  State& s = S();
  Lock guard(s.lock);
  LONG_PTR previous = 0;
  SetLastError(0);
  switch (index) {
    case GWL_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(w->proc);
      if (value != 0) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_ID:
      previous = w->id;
      w->id = value;
      break;
    case GWL_STYLE: {
      previous = GetWindowLongPtrA(window, GWL_STYLE);
      w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      break;
    }
    case GWL_EXSTYLE:
      previous = static_cast<LONG_PTR>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      previous = w->userData;
      w->userData = value;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return previous;
}

LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }

LONG SetWindowLongA(HWND window, int index, LONG value) {
  LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                            : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtrA(window, index, v));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  w->title = text != nullptr ? text : "";
  if (w->sdl != nullptr && OnSdlThread()) SDL_SetWindowTitle(w->sdl, Cp932ToUtf8(w->title).c_str());
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
  auto w = Find(window);
  if (!w || buffer == nullptr || size <= 0) return 0;
  Lock guard(S().lock);
  int n = std::min<int>(size - 1, static_cast<int>(w->title.size()));
  std::memcpy(buffer, w->title.data(), n);
  buffer[n] = '\0';
  return n;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  // One built-in icon stands for every icon resource and stock icon.
  if (name == nullptr) return nullptr;
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x7F00));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  if (name == nullptr) return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x7F04));
}

HMENU LoadMenuA(HINSTANCE, LPCSTR) {
  SetLastError(1814);  // resource name not found: the program carries no menus
  return nullptr;
}

HMENU GetMenu(HWND window) {
  auto w = Find(window);
  if (!w) return nullptr;
  Lock guard(S().lock);
  return w->menu;
}

BOOL SetMenu(HWND window, HMENU menu) {
  auto w = Find(window);
  if (!w) return FALSE;
  Lock guard(S().lock);
  w->menu = menu;
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) { return menu != nullptr; }

HMENU GetSystemMenu(HWND window, BOOL) {
  return IsWindow(window) ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x7F10)) : nullptr;
}

BOOL RemoveMenu(HMENU menu, UINT, UINT) { return menu != nullptr; }
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      // The window's own last picture again (black before the first one); the area is painted.
      TakeUpdateRect(window, nullptr);
      ShowPicture(window, nullptr, 0, 0, 0);
      return 0;
    case WM_SETTEXT:
      SetWindowTextA(window, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}
