// The X handlers only record what was lost; the window is detached from SDL and the close
// posted at the SDL thread's message pump, where any call is safe.
#include "platform/window/server/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/window/DisplayCall.h"
#include "platform/window/server/RealWindow.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform {
namespace {

std::atomic<DisplayLossHook> g_taken{nullptr};
std::atomic<bool> g_connectionLost{false};
std::atomic<bool> g_connectionTaken{false};
// Our windows the X server says were destroyed, not yet taken by the pump.
std::mutex g_lostLock;
std::vector<HWND> g_lostWindows;
// Some of g_lostWindows' are recorded: a call into the display under way waits for nothing more.
std::atomic<bool> g_windowLost{false};
// A window of ours was ever destroyed from outside.
std::atomic<bool> g_aWindowWasLost{false};

}  // namespace

void SetDisplayLossHook(DisplayLossHook taken) { g_taken = taken; }

bool DisplayWasLost() { return g_connectionLost.load() || g_aWindowWasLost.load(); }

namespace windowing {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's connection (one for the life of its video); set on the SDL thread before any handler runs.
Display* g_display = nullptr;

// The X window SDL shows the window in now: SDL makes a new one when a renderer needs another kind.
::Window XWindowOf(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  return windowing::XWindowOf(window, &display, &xwindow) ? xwindow : 0;
}

// Records our window shown in this X window as destroyed; false when none of ours is.
bool NoteLost(unsigned long xwindow) {
  State& s = S();
  Lock guard(s.lock);
  for (auto& [handle, w] : s.windows) {
    if (w->sdl == nullptr || XWindowOf(w->sdl) != xwindow) continue;
    std::lock_guard<std::mutex> lost(g_lostLock);
    if (std::find(g_lostWindows.begin(), g_lostWindows.end(), handle) == g_lostWindows.end())
      g_lostWindows.push_back(handle);
    g_aWindowWasLost = true;
    g_windowLost = true;
    return true;
  }
  return false;
}

// Called for every display; only SDL's is ours to keep (another still ends the process after it).
// Inside a call into the display the call is left here: SDL would wait on the dead connection
// without end. Xlib has given back the display's lock and holds only the user's lock, which the
// exit that now does not come would have kept.
int TakeIoError(Display* display) {
  const bool ours = display == g_display || (g_display == nullptr && InDisplayCall());
  if (ours) g_connectionLost = true;
  if (ours && InDisplayCall()) {
    XUnlockDisplay(display);
    LeaveDisplayCall();
  }
  return 0;
}

// Whether the server has hung up our connection (a poll that does not wait; safe in a handler).
bool ServerHungUp() {
  if (g_display == nullptr) return false;
  pollfd socket{ConnectionNumber(g_display), POLLRDHUP, 0};
  return poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// What SIGSEGV and SIGBUS did before ours.
struct sigaction g_faultBefore[2];

// The GL library talks to the server beside Xlib, and follows a reply the dead server never
// sent: a fault inside a call into the display, once the server has hung up, is the loss, and
// the call is left as Xlib's handler leaves it. Any other fault goes on as it would have: to
// the handler before ours, or the default, when the faulting instruction runs again. A signal
// another process sent (kill, tgkill, sigqueue: no code above 0) is no fault, whenever it comes.
void TakeFault(int signal, siginfo_t* info, void*) {
  const bool sent = info->si_code <= 0;
  if (!sent && InDisplayCall() && ServerHungUp()) {
    g_connectionLost = true;
    LeaveDisplayCall();
  }
  sigaction(signal, &g_faultBefore[signal == SIGBUS ? 1 : 0], nullptr);
  if (sent) raise(signal);
}

void CatchFaultsAfterLoss() {
  struct sigaction fault{};
  fault.sa_sigaction = TakeFault;
  // Not blocked while taken: the call is left from inside the handler.
  fault.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&fault.sa_mask);
  sigaction(SIGSEGV, &fault, &g_faultBefore[0]);
  sigaction(SIGBUS, &fault, &g_faultBefore[1]);
}

// In place of Xlib's exit: the connection is marked dead and every call on it returns at once.
// Xlib took the display's user lock for an exit that now does not come; it is given back, or
// the first call on the display from another thread (a library's destructor at exit) waits on
// this one forever.
void KeepRunning(Display* display, void*) { XUnlockDisplay(display); }

// A request on our window after it was destroyed from outside is its close. Any other error is
// named on stderr (the first few) and passed over: Xlib's handler, which SDL's hands on to, ends
// the process, and SDL itself asks about windows the server may have destroyed meanwhile (the
// parent of a window gone reads as none).
int TakeError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && display == g_display &&
      NoteLost(error->resourceid))
    return 0;
  static std::atomic<int> told{0};
  if (told.fetch_add(1) < 3)
    std::fprintf(stderr, "velmora: X error %d in request %d.%d on 0x%lx passed over\n", error->error_code,
                 error->request_code, error->minor_code, error->resourceid);
  return 0;
}
#endif

void Take(DisplayLoss what, HWND window) {
  if (DisplayLossHook hook = g_taken) hook(what);
  PostMessageA(window, WM_CLOSE, 0, 0);
}

}  // namespace

void CatchDisplayErrors() {
  // Writing to a server that has gone raises SIGPIPE, which would end the program before Xlib
  // finds the loss; the write fails instead.
  struct sigaction pipe{};
  if (sigaction(SIGPIPE, nullptr, &pipe) == 0 && (pipe.sa_flags & SA_SIGINFO) == 0 && pipe.sa_handler == SIG_DFL)
    std::signal(SIGPIPE, SIG_IGN);
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL puts its own error handler in front as it opens the display; it hands on to this one.
  XSetIOErrorHandler(TakeIoError);
  XSetErrorHandler(TakeError);
#endif
}

void WatchDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (g_display != nullptr || !XWindowOf(window, &display, &xwindow)) return;
  g_display = display;
  XSetIOErrorHandler(TakeIoError);
  XSetIOErrorExitHandler(g_display, KeepRunning, nullptr);
  // In front of SDL's own handler again, which would hand on to Xlib's, which exits.
  XSetErrorHandler(TakeError);
  XSetAfterFunction(g_display, LeaveIfWindowLostOrLate);
  CatchFaultsAfterLoss();
#else
  (void)window;
#endif
}

bool DisplayLost() { return g_connectionLost.load(std::memory_order_relaxed); }

bool WindowLost() { return g_windowLost.load(std::memory_order_relaxed); }

bool NoteWindowDestroyed(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.display == g_display && NoteLost(x.xdestroywindow.window);
#else
  (void)event;
  return false;
#endif
}

void TakeDisplayLoss(DWORD thread) {
  State& s = S();
  // Only the SDL thread has windows on the display.
  if (!s.sdlOk || s.sdlThread != thread) return;
  std::vector<HWND> lost;
  {
    std::lock_guard<std::mutex> guard(g_lostLock);
    lost.swap(g_lostWindows);
    g_windowLost = false;
  }
  for (HWND handle : lost) {
    {
      Lock guard(s.lock);
      std::shared_ptr<Wnd> w = Find(handle);
      if (!w || w->sdl == nullptr) continue;
      // SDL's window and what drew into it are left as they are: destroying them would wait for
      // the X server to unmap a window that no longer exists.
      s.bySdlId.erase(SDL_GetWindowID(w->sdl));
      w->sdl = nullptr;
      w->renderer = nullptr;
      w->texture = nullptr;
    }
    Take(DisplayLoss::kWindow, handle);
  }
  if (!g_connectionLost.load(std::memory_order_relaxed) || g_connectionTaken.load()) return;
  const HWND target = MainWindowOf(thread);
  if (target != nullptr && !g_connectionTaken.exchange(true)) Take(DisplayLoss::kConnection, target);
}

}  // namespace windowing

}  // namespace platform
