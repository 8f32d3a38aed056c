// The window manager's state of a window, from its _NET_WM_STATE property on the X server that
// SDL's X11 driver is connected to, through SDL's own connection.
#include "platform/window/server/ManagerState.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "platform/window/server/RealWindow.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::windowing {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct Atoms {
  Display* display = nullptr;
  Atom state = 0, fullScreen = 0, maximizedVert = 0, maximizedHorz = 0, hidden = 0, check = 0, supported = 0,
       frameExtents = 0;
};

// Interned once per connection; SDL keeps one for the life of its video.
const Atoms& AtomsOf(Display* display) {
  static Atoms atoms;
  if (atoms.display != display) {
    atoms.display = display;
    atoms.state = XInternAtom(display, "_NET_WM_STATE", False);
    atoms.fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    atoms.maximizedVert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    atoms.maximizedHorz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    atoms.hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    atoms.check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    atoms.supported = XInternAtom(display, "_NET_SUPPORTED", False);
    atoms.frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  }
  return atoms;
}

bool ReadAtoms(Display* display, ::Window window, Atom property, Atom type, std::vector<unsigned long>* out,
               long most = 64) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, most, False, type, &actualType, &format, &count, &after, &data) !=
      Success)
    return false;
  const bool ok = data != nullptr && actualType == type && format == 32;
  if (ok) {
    // Format 32 comes as longs, whatever the width of long.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out->assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return ok;
}

}  // namespace

namespace {

// What it supports is read only where asked: the list is long, and the state is read often.
ScreenManager ReadScreenManagerOn(Display* display, bool supports) {
  ScreenManager manager;
  manager.x11 = true;
  const ::Window root = DefaultRootWindow(display);
  // Only one client may select the redirect on the root: a manager's mark, read without asking
  // it. A name left on the root by a manager that has gone counts for nothing.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, root, &attributes) == 0) return manager;
  manager.there = (attributes.all_event_masks & SubstructureRedirectMask) != 0;
  if (!manager.there) return manager;
  const Atoms& atoms = AtomsOf(display);
  std::vector<unsigned long> check, supported;
  manager.ewmh = ReadAtoms(display, root, atoms.check, XA_WINDOW, &check) && !check.empty() && check[0] != 0;
  if (supports && manager.ewmh && ReadAtoms(display, root, atoms.supported, XA_ATOM, &supported, 4096)) {
    manager.fullScreen = std::find(supported.begin(), supported.end(), atoms.fullScreen) != supported.end();
    manager.frameExtents = std::find(supported.begin(), supported.end(), atoms.frameExtents) != supported.end();
  }
  return manager;
}

}  // namespace

ScreenManager ReadScreenManager(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return ScreenManager{};
  return ReadScreenManagerOn(display, true);
}

ManagerState ReadManagerState(SDL_Window* window) {
  ManagerState state;
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return state;
  // Without a manager that keeps the state SDL's own flags are all there is.
  if (!ReadScreenManagerOn(display, false).ewmh) return state;
  const Atoms& atoms = AtomsOf(display);
  std::vector<unsigned long> held;
  state.known = true;
  if (!ReadAtoms(display, xwindow, atoms.state, XA_ATOM, &held)) return state;  // none held yet
  int maximized = 0;
  for (unsigned long atom : held) {
    if (atom == atoms.fullScreen) state.fullScreen = true;
    if (atom == atoms.maximizedVert) maximized |= 1;
    if (atom == atoms.maximizedHorz) maximized |= 2;
    if (atom == atoms.hidden) state.hidden = true;
  }
  state.maximized = maximized == 3;
  return state;
}

bool FramedByManager(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return false;
  const Atoms& atoms = AtomsOf(display);
  std::vector<unsigned long> extents, held;
  if (!ReadAtoms(display, xwindow, atoms.frameExtents, XA_CARDINAL, &extents, 4) || extents.size() < 4 ||
      std::all_of(extents.begin(), extents.end(), [](unsigned long e) { return e == 0; }))
    return false;
  ReadAtoms(display, xwindow, atoms.state, XA_ATOM, &held);
  if (std::find(held.begin(), held.end(), atoms.fullScreen) != held.end()) return false;
  // The GNOME managers tell the extents and drop full screen before they reparent the window into
  // its frame again.
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, xwindow, &root, &parent, &children, &count) == 0) return false;
  if (children != nullptr) XFree(children);
  return parent != root;
}

void AskFullScreenOff(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return;
  const Atoms& atoms = AtomsOf(display);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xwindow;
  request.xclient.message_type = atoms.state;
  request.xclient.format = 32;
  request.xclient.data.l[0] = 0;  // remove
  request.xclient.data.l[1] = static_cast<long>(atoms.fullScreen);
  request.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
}

void ListenForManagerState() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool IsManagerStateChange(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == PropertyNotify && x.xproperty.atom == AtomsOf(x.xproperty.display).state;
}

#else

ScreenManager ReadScreenManager(SDL_Window*) { return ScreenManager{}; }
ManagerState ReadManagerState(SDL_Window*) { return ManagerState{}; }
bool FramedByManager(SDL_Window*) { return false; }
void AskFullScreenOff(SDL_Window*) {}
void ListenForManagerState() {}
bool IsManagerStateChange(const SDL_Event&) { return false; }

#endif

}  // namespace platform::windowing
