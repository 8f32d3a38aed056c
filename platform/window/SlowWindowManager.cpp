// Test seam: a window manager that holds map requests, so a test can show how the program starts
// while its window is not yet on the screen.
#include <SDL.h>
#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/window/TestSeam.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform::testing {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

std::atomic<bool> g_refused{false};

// Only this seam's requests on its own connection fail here: a window gone before its map.
int NoteError(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) g_refused = true;
  return 0;
}

}  // namespace

struct SlowWindowManager::Holding {
  Display* display = nullptr;
  std::atomic<int> held{0};
  std::atomic<bool> release{false};
  std::thread thread;

  // Holds every map request; honours every other request as no manager would have changed it.
  void Run() {
    const int socket = ConnectionNumber(display);
    std::vector<::Window> waiting;
    while (!release) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
          waiting.push_back(event.xmaprequest.window);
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
      pollfd server{socket, POLLIN, 0};
      poll(&server, 1, 20);
    }
    XSelectInput(display, DefaultRootWindow(display), 0);
    for (::Window window : waiting) XMapWindow(display, window);
    XSync(display, False);
  }
};

SlowWindowManager::SlowWindowManager() = default;

SlowWindowManager::~SlowWindowManager() { Release(); }

bool SlowWindowManager::Start(const std::string& display) {
  Release();
  auto holding = std::make_unique<Holding>();
  holding->display = XOpenDisplay(display.c_str());
  if (holding->display == nullptr) return false;
  XSetErrorHandler(NoteError);
  g_refused = false;
  XSelectInput(holding->display, DefaultRootWindow(holding->display), SubstructureRedirectMask);
  XSync(holding->display, False);
  if (g_refused) {
    XCloseDisplay(holding->display);
    return false;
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
  XCloseDisplay(m_Holding->display);
  m_Holding.reset();
}

#else

struct SlowWindowManager::Holding {};
SlowWindowManager::SlowWindowManager() = default;
SlowWindowManager::~SlowWindowManager() = default;
bool SlowWindowManager::Start(const std::string&) { return false; }
int SlowWindowManager::Held() const { return 0; }
void SlowWindowManager::Release() {}

#endif

}  // namespace platform::testing
