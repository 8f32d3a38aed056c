#include "platform/window/WindowState.h"

namespace platform::windowing {
namespace {

using Phase = WindowState::Phase;

// What one reading shows of the window.
enum class Seen { kCovering, kFramed, kHidden };

Seen SeenIn(const ServerReading& reading) {
  if (!reading.viewable || reading.iconic) return Seen::kHidden;
  return reading.coversMonitor ? Seen::kCovering : Seen::kFramed;
}

// The whole behaviour: from a phase, what the server shows leads to the next phase, at once or only
// once the request that led to the phase has had its bound (a manager takes its time, and passes
// through other states on its way). A phase and sight not listed stays.
struct Change {
  Phase from;
  Seen seen;
  bool afterBound;
  Phase to;
};

constexpr Change kChanges[] = {
    // Full screen asked: granted once the window covers its monitor; otherwise, past the bound,
    // the manager gave none (or took it back before we saw it).
    {Phase::kAsked, Seen::kCovering, false, Phase::kGranted},
    {Phase::kAsked, Seen::kFramed, true, Phase::kWindow},
    {Phase::kAsked, Seen::kHidden, true, Phase::kIconic},
    // Full screen left: a window once it no longer covers; a leave not carried out stays granted.
    {Phase::kGivenBack, Seen::kFramed, false, Phase::kWindow},
    {Phase::kGivenBack, Seen::kCovering, true, Phase::kGranted},
    {Phase::kGivenBack, Seen::kHidden, true, Phase::kIconic},
    // A minimise asked: iconic once hidden; a manager that never iconifies leaves it shown.
    {Phase::kMinimising, Seen::kHidden, false, Phase::kIconic},
    {Phase::kMinimising, Seen::kFramed, true, Phase::kWindow},
    {Phase::kMinimising, Seen::kCovering, true, Phase::kGranted},
    // Settled phases follow the server as it is: the manager's own full screen, its taking it
    // back, its minimise and restore.
    {Phase::kWindow, Seen::kCovering, false, Phase::kGranted},
    {Phase::kWindow, Seen::kHidden, false, Phase::kIconic},
    {Phase::kGranted, Seen::kFramed, false, Phase::kWindow},
    {Phase::kGranted, Seen::kHidden, false, Phase::kIconic},
    {Phase::kIconic, Seen::kFramed, false, Phase::kWindow},
    {Phase::kIconic, Seen::kCovering, false, Phase::kGranted},
};

bool Settled(Phase phase) { return phase == Phase::kWindow || phase == Phase::kGranted || phase == Phase::kIconic; }

}  // namespace

void WindowState::Ask(Phase phase, uint32_t now) {
  phase_ = phase;
  askedAt_ = now;
  disagreeingSince_ = 0;
}

WindowState::Verdict WindowState::Read(const ServerReading& reading, bool fullScreen, bool minimised, uint32_t now) {
  const Seen seen = SeenIn(reading);
  const bool boundPassed = now - askedAt_ >= kRequestBound;
  for (const Change& change : kChanges) {
    if (change.from != phase_ || change.seen != seen || (change.afterBound && !boundPassed)) continue;
    phase_ = change.to;
    break;
  }
  // The game keeps a state the server no longer shows: full screen in a window, or a minimise
  // while the window is viewable (it would stand still there). A manager's iconic window is what
  // the game's minimise asked, and the minimise path follows it.
  Verdict verdict = Verdict::kNone;
  if (Settled(phase_)) {
    if (fullScreen && phase_ == Phase::kWindow) verdict = Verdict::kTakeWindow;
    else if (minimised && Shown()) verdict = Verdict::kTakeShown;
  }
  if (verdict == Verdict::kNone) {
    disagreeingSince_ = 0;
    return verdict;
  }
  if (disagreeingSince_ == 0) disagreeingSince_ = now != 0 ? now : 1;
  if (now - disagreeingSince_ < kSettle) return Verdict::kNone;
  // Told once per settle time: the game's answer is a request of its own, which restarts the count.
  disagreeingSince_ = 0;
  return verdict;
}

}  // namespace platform::windowing
