/*
 * Answers from X properties and attributes whether a window is iconic, mapped, focused or covering
 * a monitor, without relying on SDL's event-driven picture. Each public function first gets the
 * connection and X window from XWindowOf and takes its fallback when there is none. The small
 * readers below fetch properties and walk the window tree; ReadShownOnServer and
 * ReadWindowOnServer combine them with the map state, AnotherWindowFocused with the focus. Nothing
 * is cached, so two calls may see different states. Builds without SDL's X11 driver get stubs
 * returning the same fallbacks.
 */
#include "platform/window/server/ShownState.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/window/server/ManagerState.h"
#include "platform/window/server/RealWindow.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::windowing {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The first 32-bit value of a property of the given type; false when it is not there.
bool ReadFirst(Display* display, ::Window window, const char* name, Atom type, unsigned long* value) {
  // With True the atom is only looked up, not created: None means no client has ever used the
  // name, so no window can carry such a property.
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return false;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 2, False, AnyPropertyType, &actualType, &format, &count,
                         &after, &data) != Success)
    return false;
  // Xlib hands format 32 data over as an array of unsigned long, even where a long has 64 bits,
  // hence the cast below. On any mismatch `*value` keeps what the caller put there.
  const bool ok = data != nullptr && format == 32 && count > 0 && (type == AnyPropertyType || actualType == type);
  if (ok) *value = reinterpret_cast<const unsigned long*>(data)[0];
  if (data != nullptr) XFree(data);
  return ok;
}

// Looks for `atom` among the first 64 entries of a list property; one further down would not be
// found.
bool HasAtom(Display* display, ::Window window, const char* property, const char* atom) {
  const Atom name = XInternAtom(display, property, True), wanted = XInternAtom(display, atom, True);
  if (name == None || wanted == None) return false;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 64, False, XA_ATOM, &actualType, &format, &count, &after, &data) !=
      Success)
    return false;
  bool found = false;
  if (data != nullptr && format == 32)
    for (unsigned long i = 0; i < count; ++i) found = found || reinterpret_cast<const unsigned long*>(data)[i] == wanted;
  if (data != nullptr) XFree(data);
  return found;
}

// Whether `inner` is `outer` or lies inside it.
bool Within(Display* display, ::Window inner, ::Window outer) {
  // Climbs from `inner` parent by parent until it meets `outer` or a child of the root. The root's
  // own parent is None, which ends the loop too, and the depth limit bounds the round trips.
  for (int depth = 0; inner != None && depth < 64; ++depth) {
    if (inner == outer) return true;
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, inner, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == root) return false;
    inner = parent;
  }
  return false;
}

}  // namespace

ShownOnServer ReadShownOnServer(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return ShownOnServer::kUnknown;
  unsigned long state = WithdrawnState;
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  // WM_STATE is both the property's name and its type. Iconic is tested before the map state,
  // because an iconified window is usually unmapped too and would otherwise come out as kNeither.
  if ((wmState != None && ReadFirst(display, xwindow, "WM_STATE", wmState, &state) && state == IconicState) ||
      HasAtom(display, xwindow, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"))
    return ShownOnServer::kIconic;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return ShownOnServer::kUnknown;
  // A mapped window inside an unmapped parent (IsUnviewable) still counts as kShown here, whereas
  // ReadWindowOnServer calls it not viewable.
  return attributes.map_state == IsUnmapped ? ShownOnServer::kNeither : ShownOnServer::kShown;
}

bool AnotherWindowFocused(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return true;
  const ::Window root = DefaultRootWindow(display);
  // The active window a manager names counts only while it holds the screen: one that has gone
  // leaves its names behind.
  unsigned long active = 0;
  // An active window of 0 means that nobody is active, so the answer is false without asking for
  // the server's focus.
  if (ReadScreenManager(window).ewmh && ReadFirst(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW, &active))
    return active != 0 && !Within(display, static_cast<::Window>(active), xwindow);
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // The focus may sit on a child of our window, so Within is asked rather than comparing the two
  // ids.
  return focus != None && focus != PointerRoot && focus != root && !Within(display, focus, xwindow);
}

bool ReadWindowOnServer(SDL_Window* window, ServerReading* reading) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return false;
  unsigned long state = WithdrawnState;
  const Atom wmState = XInternAtom(display, "WM_STATE", True);
  // IsViewable needs every ancestor mapped as well. The fields are filled as they are read, so
  // `reading` counts only when the function returns true.
  reading->viewable = attributes.map_state == IsViewable;
  reading->iconic = (wmState != None && ReadFirst(display, xwindow, "WM_STATE", wmState, &state) &&
                     state == IconicState) ||
                    HasAtom(display, xwindow, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
  int x = 0, y = 0, width = 0, height = 0;
  if (!ReadServerGeometry(window, &x, &y, &width, &height)) return false;
  const int count = SDL_GetNumVideoDisplays();
  reading->coversMonitor = count <= 0;
  for (int i = 0; i < count && !reading->coversMonitor; ++i) {
    SDL_Rect bounds{};
    // The window must reach or pass all four edges of one monitor. For a monitor at (1920, 0) of
    // 1280x1024, a window at (1920, 0) of 1280x1024 covers it (3200 >= 3200), but one 1023 high
    // does not.
    reading->coversMonitor = SDL_GetDisplayBounds(i, &bounds) == 0 && x <= bounds.x && y <= bounds.y &&
                             x + width >= bounds.x + bounds.w && y + height >= bounds.y + bounds.h;
  }
  return true;
}

#else

ShownOnServer ReadShownOnServer(SDL_Window*) { return ShownOnServer::kUnknown; }
bool AnotherWindowFocused(SDL_Window*) { return true; }
bool ReadWindowOnServer(SDL_Window*, ServerReading*) { return false; }

#endif

}  // namespace platform::windowing
