#include "platform/window/server/RealWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::windowing {

#if defined(SDL_VIDEO_DRIVER_X11)

bool XWindowOf(SDL_Window* window, Display** display, ::Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return *display != nullptr && *xwindow != 0;
}

void PaintBlackOnResize(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return;
  // Forget gravity: a resized window's old picture is dropped, not carried to its new corner.
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  attributes.bit_gravity = ForgetGravity;
  XChangeWindowAttributes(display, xwindow, CWBackPixel | CWBitGravity, &attributes);
  XFlush(display);
}

void BlankNow(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return;
  XClearWindow(display, xwindow);
  XFlush(display);
}

namespace {

Bool IsMapNotify(Display*, XEvent* event, XPointer xwindow) {
  return event->type == MapNotify && event->xmap.window == *reinterpret_cast<::Window*>(xwindow);
}

// The X window whose map the manager held past the wait, kept with SDL's window.
constexpr const char* kHeldMap = "velmora.held-map";

}  // namespace

bool MapWithin(SDL_Window* window, int milliseconds) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return true;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.map_state != IsUnmapped) {
    SDL_SetWindowData(window, kHeldMap, nullptr);
    return true;
  }
  XMapRaised(display, xwindow);
  // A map the manager already holds is asked again but not waited for again.
  void* const held = reinterpret_cast<void*>(static_cast<uintptr_t>(xwindow));
  if (SDL_GetWindowData(window, kHeldMap) == held) milliseconds = 0;
  // The notice is taken here as SDL's show would take it.
  const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, milliseconds));
  XEvent event;
  while (!XCheckIfEvent(display, &event, IsMapNotify, reinterpret_cast<XPointer>(&xwindow))) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= until) {
      SDL_SetWindowData(window, kHeldMap, held);
      return false;
    }
    pollfd server{ConnectionNumber(display), POLLIN, 0};
    poll(&server, 1, static_cast<int>(std::min<Uint64>(until - now, 10)));
  }
  return true;
}

namespace {

// Set on SDL's window while its X window is taken from the manager.
constexpr const char* kTaken = "velmora.taken-from-manager";
// The manager's frame the window was taken from (its window under the root), kept meanwhile.
constexpr const char* kLeftFrame = "velmora.left-frame";

struct Notice {
  int type;
  ::Window window;
};

Bool IsNotice(Display*, XEvent* event, XPointer wanted) {
  const auto* notice = reinterpret_cast<const Notice*>(wanted);
  return event->type == notice->type && event->xany.window == notice->window;
}

// Waits at most `milliseconds` for the window's notice of the type and takes it, so SDL never
// reads it: an unmap would be a minimise to it, a map a restore.
bool TakeNotice(Display* display, ::Window xwindow, int type, int milliseconds) {
  Notice notice{type, xwindow};
  const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, milliseconds));
  XEvent event;
  while (!XCheckIfEvent(display, &event, IsNotice, reinterpret_cast<XPointer>(&notice))) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= until) return false;
    pollfd server{ConnectionNumber(display), POLLIN, 0};
    poll(&server, 1, static_cast<int>(std::min<Uint64>(until - now, 10)));
  }
  return true;
}

// Any further notices of the type already read for the window are taken too.
void DropNotices(Display* display, ::Window xwindow, int type) {
  Notice notice{type, xwindow};
  XEvent event;
  while (XCheckIfEvent(display, &event, IsNotice, reinterpret_cast<XPointer>(&notice))) {
  }
}

::Window ParentOf(Display* display, ::Window xwindow, ::Window* root) {
  ::Window parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, xwindow, root, &parent, &children, &count) == 0) return 0;
  if (children != nullptr) XFree(children);
  return parent;
}

bool ParentIsRoot(Display* display, ::Window xwindow) {
  ::Window root = 0;
  return ParentOf(display, xwindow, &root) == root;
}

// The window's ancestor under the root: the manager's outermost frame, or the window itself.
::Window TopLevelOf(Display* display, ::Window xwindow) {
  ::Window root = 0;
  for (int depth = 0; depth < 16; ++depth) {
    const ::Window parent = ParentOf(display, xwindow, &root);
    if (parent == 0 || parent == root) return xwindow;
    xwindow = parent;
  }
  return xwindow;
}

// Whether the manager still marks the window as one it holds (WM_STATE Normal or Iconic): on a
// withdraw it marks it withdrawn, or takes the mark away.
bool StillManaged(Display* display, ::Window xwindow) {
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  if (wmState == None) return false;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xwindow, wmState, 0, 1, False, wmState, &actualType, &format, &count, &after,
                         &data) != Success)
    return false;
  const bool held = data != nullptr && format == 32 && count > 0 &&
                    reinterpret_cast<const unsigned long*>(data)[0] != WithdrawnState;
  if (data != nullptr) XFree(data);
  return held;
}

void SetOverride(Display* display, ::Window xwindow, bool on) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = on ? True : False;
  XChangeWindowAttributes(display, xwindow, CWOverrideRedirect, &attributes);
}

// A manager that counts the window inactive once it was withdrawn (9wm) takes the next click on it
// for itself, to activate it, and never passes it on: it is told the window is the active one.
void AskManagerToActivate(Display* display, ::Window xwindow) {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xwindow;
  request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // from the application itself
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
}

void* Mark(::Window xwindow) { return reinterpret_cast<void*>(static_cast<uintptr_t>(xwindow)); }

// A request to the manager (a client message to the root) reaches every client that listens to
// the root's substructure: while a window is beyond the manager's reach the program listens, and
// stops once the manager holds it again.
void HearRequestsToManager(Display* display, bool on) {
  const ::Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, root, &attributes) == 0) return;
  const long mask = on ? attributes.your_event_mask | SubstructureNotifyMask
                       : attributes.your_event_mask & ~SubstructureNotifyMask;
  if (mask != attributes.your_event_mask) XSelectInput(display, root, mask);
}

// The window withdrawn as a client withdraws one (the manager told, since it may not see the
// unmap of a window in its frame), and once the manager has let go of it, mapped again beyond
// the manager's reach. Not before the manager has mapped it: a map it still holds would frame the
// window again afterwards.
bool TakeFromManager(SDL_Window* window, Display* display, ::Window xwindow) {
  constexpr int kAtMost = 500;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0 || attributes.map_state == IsUnmapped) return false;
  // A manager may keep the frame of a window withdrawn from it, and map and raise it again when
  // asked to activate the window (9wm): the frame is watched while the window is beyond its reach.
  const ::Window frame = TopLevelOf(display, xwindow);
  SDL_SetWindowData(window, kLeftFrame, frame != xwindow ? Mark(frame) : nullptr);
  XWithdrawWindow(display, xwindow, DefaultScreen(display));
  XFlush(display);
  // Let go means out of its frame and marked withdrawn: a manager that frames no window (xmonad)
  // may still be on its way, and its last step unmaps the window again, which would then be the
  // program's own full-screen window taken off the screen.
  const Uint64 until = SDL_GetTicks64() + kAtMost;
  while ((!ParentIsRoot(display, xwindow) || StillManaged(display, xwindow)) && SDL_GetTicks64() < until)
    SDL_Delay(2);
  SetOverride(display, xwindow, true);
  XMapRaised(display, xwindow);
  TakeNotice(display, xwindow, MapNotify, kAtMost);
  // No manager gives a window beyond its reach the keyboard; the focus its unmap lost is no
  // leaving of the program by the player, who would leave full screen so.
  XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
  XSync(display, False);
  for (int type : {UnmapNotify, MapNotify, FocusOut, FocusIn}) DropNotices(display, xwindow, type);
  SDL_SetWindowData(window, kTaken, Mark(xwindow));
  HearRequestsToManager(display, true);
  return true;
}

}  // namespace

void PlaceOnServer(SDL_Window* window, int x, int y, int width, int height, bool fromManager) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow) || width <= 0 || height <= 0) return;
  const bool taken = SDL_GetWindowData(window, kTaken) == Mark(xwindow);
  if (fromManager && !taken && !TakeFromManager(window, display, xwindow)) return;
  XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XRaiseWindow(display, xwindow);
  XFlush(display);
}

void GiveBackToManager(SDL_Window* window, int milliseconds) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow) || SDL_GetWindowData(window, kTaken) != Mark(xwindow)) return;
  SDL_SetWindowData(window, kTaken, nullptr);
  SDL_SetWindowData(window, kLeftFrame, nullptr);
  HearRequestsToManager(display, false);
  XUnmapWindow(display, xwindow);
  SetOverride(display, xwindow, false);
  XMapRaised(display, xwindow);
  XFlush(display);
  TakeNotice(display, xwindow, UnmapNotify, milliseconds);
  TakeNotice(display, xwindow, MapNotify, milliseconds);
  // The unmap sent the keyboard to the root, where a manager that gives it by the pointer's
  // place (twm) leaves it: the window that had it takes it back once viewable in its frame, and
  // the player, who never left it, sees no loss of it.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) {
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, milliseconds));
    XWindowAttributes attributes{};
    while (XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.map_state != IsViewable &&
           SDL_GetTicks64() < until)
      SDL_Delay(2);
    if (attributes.map_state == IsViewable) {
      XSetInputFocus(display, xwindow, RevertToPointerRoot, CurrentTime);
      AskManagerToActivate(display, xwindow);
    }
    XSync(display, False);
    for (int type : {FocusOut, FocusIn}) DropNotices(display, xwindow, type);
  }
  DropNotices(display, xwindow, UnmapNotify);
}

bool AskedToIconifyWhileTaken(SDL_Window* window, const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (x.type != ClientMessage || x.xclient.format != 32 || x.xclient.data.l[0] != IconicState ||
      !XWindowOf(window, &display, &xwindow) || x.xclient.window != xwindow ||
      SDL_GetWindowData(window, kTaken) != Mark(xwindow))
    return false;
  return x.xclient.message_type == XInternAtom(display, "WM_CHANGE_STATE", False);
}

bool RaiseWhileTaken(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow) || SDL_GetWindowData(window, kTaken) != Mark(xwindow)) return false;
  XRaiseWindow(display, xwindow);
  XFlush(display);
  return true;
}

void KeepAboveLeftFrame(SDL_Window* window, const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != MapNotify && x.type != ConfigureNotify) return;
  const ::Window changed = x.type == MapNotify ? x.xmap.window : x.xconfigure.window;
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow) || SDL_GetWindowData(window, kTaken) != Mark(xwindow) ||
      SDL_GetWindowData(window, kLeftFrame) != Mark(changed))
    return;
  XRaiseWindow(display, xwindow);
  XFlush(display);
}

bool MoveFrameTo(SDL_Window* window, int x, int y) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return false;
  XMoveWindow(display, xwindow, x, y);
  XFlush(display);
  return true;
}

void BypassCompositor(SDL_Window* window, bool fullScreen) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return;
  const Atom bypass = XInternAtom(display, "_NET_WM_BYPASS_COMPOSITOR", False);
  if (fullScreen) {
    const long one = 1;
    XChangeProperty(display, xwindow, bypass, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&one), 1);
  } else {
    XDeleteProperty(display, xwindow, bypass);
  }
  XFlush(display);
}

bool ReadServerGeometry(SDL_Window* window, int* x, int* y, int* width, int* height) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return false;
  ::Window root = 0, child = 0;
  int ox = 0, oy = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(display, xwindow, &root, &ox, &oy, &w, &h, &border, &depth) == 0) return false;
  // The place relative to the manager's frame says nothing of the screen: the root's counts.
  if (XTranslateCoordinates(display, xwindow, root, 0, 0, x, y, &child) == 0) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool ReadServerSize(SDL_Window* window, int* width, int* height) {
  Display* display = nullptr;
  ::Window xwindow = 0, root = 0;
  if (!XWindowOf(window, &display, &xwindow)) return false;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth) == 0) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool TellSdlServerGeometry(SDL_Window* window, int x, int y, int width, int height) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow) || XEventsQueued(display, QueuedAfterReading) > 0) return false;
  int sdlW = 0, sdlH = 0;
  SDL_GetWindowSize(window, &sdlW, &sdlH);
  // SDL takes a notice's size only where it differs from the last notice's, and that may have
  // been this one: SDL's own size is told first, which changes nothing for it, then the server's.
  // Sent (not relative to a frame), as a manager's own notice is.
  XEvent notice{};
  notice.xconfigure.type = ConfigureNotify;
  notice.xconfigure.send_event = True;
  notice.xconfigure.display = display;
  notice.xconfigure.event = xwindow;
  notice.xconfigure.window = xwindow;
  notice.xconfigure.x = x;
  notice.xconfigure.y = y;
  notice.xconfigure.width = width;
  notice.xconfigure.height = height;
  // Each goes to the head of the queue: the last put back is read first.
  XPutBackEvent(display, &notice);
  notice.xconfigure.width = sdlW;
  notice.xconfigure.height = sdlH;
  XPutBackEvent(display, &notice);
  return true;
}

bool ReadServerPointer(SDL_Window* window, int* x, int* y, int* screenX, int* screenY) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0;
  unsigned mask = 0;
  if (XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, x, y, &mask) == 0) return false;
  if (screenX != nullptr) *screenX = rootX;
  if (screenY != nullptr) *screenY = rootY;
  return true;
}

#else

bool XWindowOf(SDL_Window*, _XDisplay**, unsigned long*) { return false; }
bool MapWithin(SDL_Window*, int) { return true; }
void PaintBlackOnResize(SDL_Window*) {}
void BlankNow(SDL_Window*) {}
void PlaceOnServer(SDL_Window*, int, int, int, int, bool) {}
void GiveBackToManager(SDL_Window*, int) {}
bool AskedToIconifyWhileTaken(SDL_Window*, const SDL_Event&) { return false; }
bool RaiseWhileTaken(SDL_Window*) { return false; }
void KeepAboveLeftFrame(SDL_Window*, const SDL_Event&) {}
bool MoveFrameTo(SDL_Window*, int, int) { return false; }
void BypassCompositor(SDL_Window*, bool) {}
bool ReadServerGeometry(SDL_Window*, int*, int*, int*, int*) { return false; }
bool ReadServerSize(SDL_Window*, int*, int*) { return false; }
bool TellSdlServerGeometry(SDL_Window*, int, int, int, int) { return false; }
bool ReadServerPointer(SDL_Window*, int*, int*, int*, int*) { return false; }

#endif

}  // namespace platform::windowing
