// The window manager's state of a window, from its _NET_WM_STATE property on the X server that
// SDL's X11 driver is connected to, through SDL's own connection.
#include "platform/window/server/ManagerState.h"

#include <SDL.h>
#include <SDL_syswm.h>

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
  Atom state = 0, fullScreen = 0, maximizedVert = 0, maximizedHorz = 0, hidden = 0, check = 0;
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
  }
  return atoms;
}

bool ReadAtoms(Display* display, ::Window window, Atom property, Atom type, std::vector<unsigned long>* out) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actualType, &format, &count, &after, &data) !=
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

ManagerState ReadManagerState(SDL_Window* window) {
  ManagerState state;
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!XWindowOf(window, &display, &xwindow)) return state;
  const Atoms& atoms = AtomsOf(display);
  // Without a manager on the screen nobody keeps the state: SDL's own flags are all there is.
  std::vector<unsigned long> check;
  if (!ReadAtoms(display, DefaultRootWindow(display), atoms.check, XA_WINDOW, &check) || check.empty()) return state;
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

void ListenForManagerState() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool IsManagerStateChange(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == PropertyNotify && x.xproperty.atom == AtomsOf(x.xproperty.display).state;
}

#else

ManagerState ReadManagerState(SDL_Window*) { return ManagerState{}; }
void ListenForManagerState() {}
bool IsManagerStateChange(const SDL_Event&) { return false; }

#endif

}  // namespace platform::windowing
