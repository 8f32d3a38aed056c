// The window's one state, fed readings as the X server would give them under managers that each
// take their own way: what the game is told to follow, and when.
#include "platform/window/WindowState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::windowing::ServerReading;
using platform::windowing::WindowState;
using Phase = WindowState::Phase;
using Verdict = WindowState::Verdict;

constexpr ServerReading kCovering{true, false, true};
constexpr ServerReading kFramed{true, false, false};
constexpr ServerReading kIconic{false, true, false};
constexpr ServerReading kUnmapped{false, false, false};
// Viewable with the manager's stale iconic mark: still hidden by the manager's word.
constexpr ServerReading kViewableMarkedIconic{true, true, true};

constexpr uint32_t kBound = WindowState::kRequestBound;
constexpr uint32_t kSettle = WindowState::kSettle;

// One step of a run: a request of the program's, or a reading with what the game believes then,
// and the verdict expected of it.
struct Step {
  enum Kind { kAskFullScreen, kAskWindow, kAskMinimise, kRead } kind;
  uint32_t at;
  ServerReading reading{};
  bool fullScreen = false;
  bool minimised = false;
  Verdict expected = Verdict::kNone;
};

Step Read(uint32_t at, ServerReading reading, bool fullScreen, bool minimised, Verdict expected = Verdict::kNone) {
  return Step{Step::kRead, at, reading, fullScreen, minimised, expected};
}
Step Ask(Step::Kind kind, uint32_t at) { return Step{kind, at}; }

struct Run {
  const char* name;
  std::vector<Step> steps;
  Phase last;
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

class WindowStateRuns : public ::testing::TestWithParam<Run> {};

TEST_P(WindowStateRuns, TellTheGameOnlyWhatTheServerKeepsShowing) {
  WindowState state;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++) + " at " + std::to_string(step.at));
    switch (step.kind) {
      case Step::kAskFullScreen: state.AskFullScreen(step.at); break;
      case Step::kAskWindow: state.AskWindow(step.at); break;
      case Step::kAskMinimise: state.AskMinimise(step.at); break;
      case Step::kRead:
        EXPECT_EQ(state.Read(step.reading, step.fullScreen, step.minimised, step.at), step.expected);
        break;
    }
  }
  EXPECT_EQ(state.phase(), GetParam().last);
}

const Run kRuns[] = {
    // The manager covers the monitor, then takes the window back into a window of its own (xmonad
    // managing again the window the program placed): the game leaves, once the window has stayed.
    {"TakenBackAfterItWasGranted",
     {Ask(Step::kAskFullScreen, 1000), Read(1100, kCovering, true, false), Read(1400, kFramed, true, false),
      Read(1400 + kSettle - 1, kFramed, true, false), Read(1400 + kSettle, kFramed, true, false, Verdict::kTakeWindow)},
     Phase::kWindow},
    // The manager says full screen but leaves the window at a window's size (a full screen kept
    // through an iconic time): past the request's bound, the game is in a window.
    {"NeverCoveringPastTheBound",
     {Ask(Step::kAskFullScreen, 1000), Read(1100, kFramed, true, false), Read(1000 + kBound - 1, kFramed, true, false),
      Read(1000 + kBound, kFramed, true, false), Read(1000 + kBound + kSettle, kFramed, true, false, Verdict::kTakeWindow)},
     Phase::kWindow},
    // A slow manager, and one that unmaps and maps the window on its way (taking its frame off):
    // granted when it covers, whatever passed before.
    {"PassingStatesOnTheWayAreNoAnswer",
     {Ask(Step::kAskFullScreen, 1000), Read(1100, kUnmapped, true, false), Read(1300, kFramed, true, false),
      Read(1000 + kBound - 1, kCovering, true, false), Read(5000, kCovering, true, false),
      Read(9000, kCovering, true, false)},
     Phase::kGranted},
    // The game believes itself minimised while the manager shows the window (one that ignores an
    // iconify, or maps the window again by itself): it runs again.
    {"AMinimiseTheManagerNeverCarriedOut",
     {Ask(Step::kAskMinimise, 1000), Read(1100, kFramed, false, true), Read(1000 + kBound - 1, kFramed, false, true),
      Read(1000 + kBound, kFramed, false, true), Read(1000 + kBound + kSettle, kFramed, false, true, Verdict::kTakeShown),
      Read(1000 + kBound + kSettle + 1, kFramed, false, true),
      Read(1000 + kBound + 2 * kSettle + 1, kFramed, false, true, Verdict::kTakeShown)},
     Phase::kWindow},
    {"ShownAgainWhileTheGameStillBelievesItMinimised",
     {Ask(Step::kAskMinimise, 1000), Read(1100, kIconic, false, true), Read(9000, kIconic, false, true),
      Read(9100, kFramed, false, true), Read(9100 + kSettle, kFramed, false, true, Verdict::kTakeShown)},
     Phase::kWindow},
    // A minimise held, then a restore the game follows: nothing to tell.
    {"AMinimiseHeldAndRestored",
     {Ask(Step::kAskMinimise, 1000), Read(1100, kUnmapped, false, true), Read(1200, kIconic, false, true),
      Read(9000, kIconic, false, true), Read(9100, kCovering, false, false), Ask(Step::kAskFullScreen, 9150),
      Read(9200, kCovering, true, false), Read(20000, kCovering, true, false)},
     Phase::kGranted},
    // The manager's own full screen and its end, each followed by the game.
    {"TheManagersOwnFullScreenFollowed",
     {Read(1000, kFramed, false, false), Read(1100, kCovering, false, false), Ask(Step::kAskFullScreen, 1200),
      Read(1300, kCovering, true, false), Read(5000, kFramed, true, false), Ask(Step::kAskWindow, 5100),
      Read(5200, kFramed, false, false), Read(9000, kFramed, false, false)},
     Phase::kWindow},
    // A leave the manager has not carried out is no full screen for the game to take.
    {"ALeaveNotCarriedOut",
     {Ask(Step::kAskFullScreen, 1000), Read(1100, kCovering, true, false), Ask(Step::kAskWindow, 2000),
      Read(2100, kCovering, false, false), Read(2000 + kBound + kSettle, kCovering, false, false)},
     Phase::kGranted},
    // Left while iconic (the minimise in full screen): the restore shows what the manager gives.
    {"LeftWhileIconic",
     {Ask(Step::kAskFullScreen, 1000), Read(1100, kCovering, true, false), Read(3000, kIconic, true, false),
      Ask(Step::kAskWindow, 3100), Read(3200, kIconic, false, true), Read(3100 + kBound, kIconic, false, true)},
     Phase::kIconic},
    // The manager's iconic mark counts over the map state: not shown, nothing to tell.
    {"MarkedIconicIsNotShown",
     {Read(1000, kViewableMarkedIconic, false, true), Read(9000, kViewableMarkedIconic, false, true)},
     Phase::kIconic},
    // A window hidden by the program (on its way out of full screen) is no minimise of the game's.
    {"HiddenWhileTheGameBelievesFullScreen",
     {Ask(Step::kAskFullScreen, 1000), Read(1100, kCovering, true, false), Read(2000, kUnmapped, true, false),
      Read(9000, kUnmapped, true, false)},
     Phase::kIconic},
};

INSTANTIATE_TEST_SUITE_P(Managers, WindowStateRuns, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

TEST(WindowState, ShownAndFullScreenFollowThePhase) {
  WindowState state;
  EXPECT_TRUE(state.Shown());
  EXPECT_FALSE(state.FullScreen());
  state.AskFullScreen(100);
  EXPECT_FALSE(state.Shown()) << "asked, not yet seen";
  state.Read(kCovering, true, false, 200);
  EXPECT_TRUE(state.Shown());
  EXPECT_TRUE(state.FullScreen());
  state.Read(kIconic, false, true, 300);
  EXPECT_FALSE(state.Shown());
  EXPECT_FALSE(state.FullScreen());
}

}  // namespace
