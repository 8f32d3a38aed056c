// The handlers only record the signal: everything else (logging, finding the window, posting)
// happens at a message pump, where any call is safe.
#include "platform/window/CloseSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform {
namespace {

struct SignalName {
  int number;
  const char* name;
};
constexpr SignalName kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// The last signal not yet taken (0: none). Several before one pump are one close.
std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free atomic");
std::atomic<CloseSignalHook> g_taken{nullptr};

// Set as a thread that owns the program's first top-level window first pumps its messages, and
// never cleared: from then on a close has a window to go to and a pump to take it, and after it
// there are exit saves to write. Until then the start may be held in a call that never comes
// back (SDL waiting on the server for the window to be mapped).
std::atomic<bool> g_windowMade{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch a lock-free atomic");

extern "C" void RecordCloseSignal(int number) {
  if (!g_windowMade.load(std::memory_order_relaxed)) {
    // Before the window there is nothing to save, and start-up may be held in a call that never
    // comes back: the signal does what it would have done uncaught. It is blocked while its
    // handler runs, so it lands, at its default, as the handler returns.
    const int saved = errno;
    std::signal(number, SIG_DFL);
    std::raise(number);
    errno = saved;
    return;
  }
  g_pending.store(number, std::memory_order_relaxed);
  // A message box holds its thread until it is answered, so no pump would take the close.
  windowing::AnswerShownMessageBox();
}

const char* NameOf(int number) {
  for (const SignalName& s : kSignals)
    if (s.number == number) return s.name;
  return "?";
}

}  // namespace

bool CatchCloseSignals(CloseSignalHook taken) {
  g_taken = taken;
  bool ok = true;
  for (const SignalName& s : kSignals) {
    struct sigaction old{};
    if (sigaction(s.number, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN)
      continue;
    struct sigaction action{};
    action.sa_handler = RecordCloseSignal;
    sigemptyset(&action.sa_mask);
    // Threads blocked in a call go on with it: the signal is the pump's business alone.
    action.sa_flags = SA_RESTART;
    if (sigaction(s.number, &action, nullptr) != 0) {
      std::fprintf(stderr, "velmora: %s cannot be caught (%s); it ends the program without its exit saves\n", s.name,
                   std::strerror(errno));
      ok = false;
    }
  }
  return ok;
}

namespace windowing {

HWND MainWindowOf(DWORD thread) {
  State& s = S();
  Lock guard(s.lock);
  for (auto& [handle, w] : s.windows)
    if (w->thread == thread && w->parent == nullptr && !w->systemClass) return handle;
  return nullptr;
}

void TakeCloseSignal(DWORD thread) {
  if (!g_windowMade.load(std::memory_order_relaxed)) {
    if (MainWindowOf(thread) == nullptr) return;
    g_windowMade.store(true, std::memory_order_relaxed);
  }
  if (g_pending.load(std::memory_order_relaxed) == 0) return;
  HWND target = MainWindowOf(thread);
  if (target == nullptr) return;
  const int number = g_pending.exchange(0);
  if (number == 0) return;  // another thread's pump took it
  if (CloseSignalHook hook = g_taken) hook(NameOf(number));
  PostMessageA(target, WM_CLOSE, 0, 0);
}

}  // namespace windowing
}  // namespace platform
