// Holds map requests, so a test can show how the program starts while its window is not yet on
// the screen.
#include "platform/window/testing/SlowWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::testing {

namespace {

// A manager's connection to its display.
struct Connection {
  Display* display = nullptr;
  bool refused = false;  // another manager has the display (under g_errorsLock)
};

// Xlib has one error handler for the whole process, and the program under test may have its own
// there. The manager's requests can fail harmlessly (a window destroyed before its map), so its
// handler is in front only while a manager reads or writes on its connection, where Xlib hands
// it the errors; any other display's errors go on to the handler before it, which is put back
// once no manager works.
std::mutex g_errorsLock;
int g_working = 0;
XErrorHandler g_before = nullptr;
std::vector<Connection*> g_managers;

int NoteError(Display* display, XErrorEvent* error) {
  XErrorHandler before = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_errorsLock);
    for (Connection* manager : g_managers) {
      if (manager->display != display) continue;
      if (error->error_code == BadAccess) manager->refused = true;
      return 0;
    }
    before = g_before;
  }
  return before != nullptr ? before(display, error) : 0;
}

// While a manager works on its connection.
class OwnErrors {
 public:
  OwnErrors() {
    std::lock_guard<std::mutex> guard(g_errorsLock);
    if (g_working++ == 0) g_before = XSetErrorHandler(NoteError);
  }
  ~OwnErrors() {
    std::lock_guard<std::mutex> guard(g_errorsLock);
    if (--g_working != 0) return;
    // A handler put in front of ours meanwhile stays there.
    const XErrorHandler now = XSetErrorHandler(g_before);
    if (now != NoteError) XSetErrorHandler(now);
  }
  OwnErrors(const OwnErrors&) = delete;
  OwnErrors& operator=(const OwnErrors&) = delete;
};

void Register(Connection* manager) {
  std::lock_guard<std::mutex> guard(g_errorsLock);
  g_managers.push_back(manager);
}

void Unregister(Connection* manager) {
  std::lock_guard<std::mutex> guard(g_errorsLock);
  g_managers.erase(std::remove(g_managers.begin(), g_managers.end(), manager), g_managers.end());
}

bool Refused(const Connection& manager) {
  std::lock_guard<std::mutex> guard(g_errorsLock);
  return manager.refused;
}

// Closed while its errors are still its own, then forgotten.
void Close(Connection* manager) {
  {
    OwnErrors own;
    XCloseDisplay(manager->display);
  }
  Unregister(manager);
  manager->display = nullptr;
}

}  // namespace

struct SlowWindowManager::Holding {
  Connection connection;
  Look look = Look::HoldsOnly;
  ::Window check = 0;  // the window that names the manager, while it does
  std::atomic<int> held{0};
  std::atomic<bool> release{false};
  std::thread thread;

  void Run();
  void NameItself();
  void LeaveName();
  void TakeUpState(::Window window);
};

// As a manager names itself: a window of its own that points at itself, pointed at from the root.
void SlowWindowManager::Holding::NameItself() {
  Display* const display = connection.display;
  const ::Window root = DefaultRootWindow(display);
  check = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const auto* self = reinterpret_cast<const unsigned char*>(&check);
  XChangeProperty(display, check, checkAtom, XA_WINDOW, 32, PropModeReplace, self, 1);
  const char name[] = "slow";
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, check, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  XChangeProperty(display, root, checkAtom, XA_WINDOW, 32, PropModeReplace, self, 1);
  XSync(display, False);
}

void SlowWindowManager::Holding::LeaveName() {
  if (check == 0) return;
  Display* const display = connection.display;
  XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
  XDestroyWindow(display, check);
  check = 0;
}

// The state the window asked for, written back as the manager's own (a change of the property,
// whatever its value).
void SlowWindowManager::Holding::TakeUpState(::Window window) {
  Display* const display = connection.display;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* asked = nullptr;
  const bool read = XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                                       &asked) == Success;
  const bool atoms = read && asked != nullptr && type == XA_ATOM && format == 32;
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, atoms ? asked : nullptr,
                  atoms ? static_cast<int>(count) : 0);
  if (asked != nullptr) XFree(asked);
}

// Holds every map request; honours every other request as no manager would have changed it.
void SlowWindowManager::Holding::Run() {
  Display* const display = connection.display;
  const int socket = ConnectionNumber(display);
  std::vector<::Window> waiting;
  while (!release) {
    {
      OwnErrors own;
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
          waiting.push_back(event.xmaprequest.window);
          if (look == Look::TakesUpState) TakeUpState(event.xmaprequest.window);
          ++held;
        } else if (event.type == ConfigureRequest) {
          const XConfigureRequestEvent& asked = event.xconfigurerequest;
          XWindowChanges changes{};
          changes.x = asked.x;
          changes.y = asked.y;
          changes.width = asked.width;
          changes.height = asked.height;
          changes.border_width = asked.border_width;
          XConfigureWindow(display, asked.window,
                           static_cast<unsigned>(asked.value_mask) & (CWX | CWY | CWWidth | CWHeight | CWBorderWidth),
                           &changes);
        }
      }
    }
    pollfd server{socket, POLLIN, 0};
    poll(&server, 1, 20);
  }
  OwnErrors own;
  XSelectInput(display, DefaultRootWindow(display), 0);
  LeaveName();
  for (::Window window : waiting) XMapWindow(display, window);
  XSync(display, False);
}

SlowWindowManager::SlowWindowManager() = default;

SlowWindowManager::~SlowWindowManager() { Release(); }

bool SlowWindowManager::Start(const std::string& display, Look look) {
  Release();
  auto holding = std::make_unique<Holding>();
  holding->look = look;
  Connection& connection = holding->connection;
  connection.display = XOpenDisplay(display.c_str());
  if (connection.display == nullptr) return false;
  Register(&connection);
  {
    OwnErrors own;
    XSelectInput(connection.display, DefaultRootWindow(connection.display), SubstructureRedirectMask);
    XSync(connection.display, False);
  }
  if (Refused(connection)) {
    Close(&connection);
    return false;
  }
  if (look == Look::TakesUpState) {
    OwnErrors own;
    holding->NameItself();
  }
  Holding* const running = holding.get();
  holding->thread = std::thread([running] { running->Run(); });
  m_Holding = std::move(holding);
  return true;
}

int SlowWindowManager::Held() const { return m_Holding ? m_Holding->held.load() : 0; }

void SlowWindowManager::Release() {
  if (!m_Holding) return;
  m_Holding->release = true;
  m_Holding->thread.join();
  Close(&m_Holding->connection);
  m_Holding.reset();
}

}  // namespace platform::testing
