// Xlib's open runs on a thread of its own, so the caller may stop waiting for a server that
// never answers. Compiled alone: Xlib's macros stay in this file.
#include "platform/window/server/DisplayAnswer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::windowing {
namespace {

constexpr unsigned kAnswerBoundMs = 5000;

// One open under way: the caller's wait, and the opening thread's result.
struct Opening {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  bool givenUp = false;  // the caller stopped waiting: the thread closes what it gets
  Display* display = nullptr;
};

// An open given up and still waiting on its server. A second one would only wait beside it.
std::mutex g_silentLock;
std::shared_ptr<Opening> g_silent;

bool StillSilent() {
  std::lock_guard<std::mutex> guard(g_silentLock);
  if (g_silent == nullptr) return false;
  // Held here until its lock is let go: the thread may have dropped its share already.
  const std::shared_ptr<Opening> silent = g_silent;
  {
    std::lock_guard<std::mutex> opening(silent->lock);
    if (!silent->done) return true;
  }
  g_silent.reset();
  return false;
}

}  // namespace

bool SilentOpenPending() { return StillSilent(); }

unsigned DisplayAnswerBound() {
  // Tests meet a silent server without waiting the player's bound.
  if (const char* bound = std::getenv("VELMORA_TEST_DISPLAY_BOUND_MS")) {
    const long ms = std::strtol(bound, nullptr, 10);
    if (ms > 0) return static_cast<unsigned>(ms);
  }
  return kAnswerBoundMs;
}

DisplayAnswer OpenDisplayAnswering(Display** display) {
  *display = nullptr;
  if (StillSilent()) return DisplayAnswer::kSilent;
  auto opening = std::make_shared<Opening>();
  try {
    std::thread([opening] {
      Display* opened = XOpenDisplay(nullptr);
      // Its loss is the caller's to find, never the process's end through Xlib's exit.
      if (opened != nullptr) XSetIOErrorExitHandler(opened, [](Display*, void*) {}, nullptr);
      std::lock_guard<std::mutex> guard(opening->lock);
      opening->done = true;
      if (opening->givenUp) {
        if (opened != nullptr) XCloseDisplay(opened);
      } else {
        opening->display = opened;
      }
      opening->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the open is made here, unbounded, as Xlib makes it.
    *display = XOpenDisplay(nullptr);
    return *display != nullptr ? DisplayAnswer::kAnswered : DisplayAnswer::kNone;
  }
  std::unique_lock<std::mutex> guard(opening->lock);
  if (!opening->ended.wait_for(guard, std::chrono::milliseconds(DisplayAnswerBound()),
                               [&] { return opening->done; })) {
    opening->givenUp = true;
    guard.unlock();
    std::lock_guard<std::mutex> silent(g_silentLock);
    g_silent = opening;
    return DisplayAnswer::kSilent;
  }
  *display = opening->display;
  return *display != nullptr ? DisplayAnswer::kAnswered : DisplayAnswer::kNone;
}

DisplayAnswer ProbeDisplay() {
  Display* display = nullptr;
  const DisplayAnswer answer = OpenDisplayAnswering(&display);
  if (display != nullptr) XCloseDisplay(display);
  return answer;
}

bool AsksForNoPicture(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool NoPictureAsked() {
  const char* headless = std::getenv("VELMORA_HEADLESS");
  return (headless != nullptr && headless[0] != '\0') || AsksForNoPicture(std::getenv("SDL_VIDEODRIVER"));
}

}  // namespace platform::windowing
