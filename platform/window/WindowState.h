// The window's one state, as the X server shows it: shown or not, covering its monitor or not. It
// is fed readings of the server and the program's own requests, each with a bound; where the game
// believes something the server has stopped showing, past every bound, it says what the game is to
// follow. Its phases and their changes are one table (WindowState.cpp). No SDL or X here: a
// reading is plain data, so the table runs on any host.
#pragma once

#include <cstdint>

namespace platform::windowing {

// One look at the window on the X server.
struct ServerReading {
  bool viewable = false;       // mapped, and so is every window it lies in (the manager's frame)
  bool iconic = false;         // WM_STATE Iconic, or _NET_WM_STATE_HIDDEN
  bool coversMonitor = false;  // its rectangle covers the whole of a monitor
};

class WindowState {
 public:
  enum class Phase {
    kWindow,     // shown, not covering its monitor
    kAsked,      // full screen asked, not yet seen
    kGranted,    // shown, covering its monitor
    kMinimising, // a minimise asked, not yet seen
    kIconic,     // iconic or unmapped on the server
    kGivenBack,  // full screen left by the program, not yet seen
  };
  // What the game is to follow: nothing; its window (display mode 0) where it believes it is in
  // full screen; its shown window where it believes it minimised.
  enum class Verdict { kNone, kTakeWindow, kTakeShown };

  // How long a request may take the manager before the server's state is what it answered, and
  // how long the game may disagree with a settled state before it is told (a manager remapping or
  // reframing the window shows passing states).
  static constexpr uint32_t kRequestBound = 2000;
  static constexpr uint32_t kSettle = 500;

  // The program's requests, at `now` (milliseconds, any clock that only grows).
  void AskFullScreen(uint32_t now) { Ask(Phase::kAsked, now); }
  void AskWindow(uint32_t now) { Ask(Phase::kGivenBack, now); }
  void AskMinimise(uint32_t now) { Ask(Phase::kMinimising, now); }

  // Takes a reading. `fullScreen` and `minimised` are what the game believes now.
  Verdict Read(const ServerReading& reading, bool fullScreen, bool minimised, uint32_t now);

  Phase phase() const { return phase_; }
  // While the game runs: the window viewable and not iconic.
  bool Shown() const { return phase_ == Phase::kWindow || phase_ == Phase::kGranted; }
  // Display mode 32: the window covers its monitor.
  bool FullScreen() const { return phase_ == Phase::kGranted; }

 private:
  void Ask(Phase phase, uint32_t now);

  Phase phase_ = Phase::kWindow;
  uint32_t askedAt_ = 0;
  // Since when the game has disagreed with the state (0: it agrees).
  uint32_t disagreeingSince_ = 0;
};

}  // namespace platform::windowing
