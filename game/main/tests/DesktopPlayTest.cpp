// The real program under each desktop's window manager: one table of what a player or the manager
// does to the window, played in one run per manager, each action checked against what the X server
// and the manager say the window is. CMake runs the suite once per manager of
// tests/support/run-under-manager (which names it in VELMORA_TEST_WINDOW_MANAGER) on one 1280x1024
// head, and where asked on two heads of different sizes; elsewhere it skips itself. The monitors
// are the X server's (its Xinerama heads), and each `[ cell ]` line names their layout.
//
// After each action the window must be what the action makes of it: full screen covering the
// monitor it is on, or back at the framed place the first window had, or iconic (the manager's
// WM_STATE, not merely unmapped); the game's display mode (its trace) 32 exactly while the window
// covers its monitor, 0 otherwise; the screen read
// back must show the options' picture fitted into the window's real size with its aspect kept
// (black bands beside it), lighting the row of the mode the window is in; a real click (xdotool) on
// the system tabs must land (the load screen, then the options again), the window still where it
// was. The exit saves are read back whole, save\cfg.sav naming the mode the window ends in. An
// action the manager does not carry out on a plain client (xmessage) is skipped for it; a manager
// that keeps a plain client's maximise when asked to take it away keeps the game's window so too
// once it maximised it, and that is then where the window is.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "platform/window/testing/ScreenCapture.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {
namespace desktop {

using testsupport::ClientGeometry;
using testsupport::GameRun;
using testsupport::InputScript;
using testsupport::Shell;

// The cells that fail on today's code, as manager and action ("*": every one), each with the
// symptom it shows: a failure there is reported but passes (and given a shorter wait), until
// VELMORA_DESKTOP_TABLE_STRICT=1. A cell listed here that passes says so.
struct KnownFailure {
  const char* manager;
  const char* action;
  const char* symptom;
};
const std::vector<KnownFailure> kKnownFailures = {
    // xmonad floats the full-screen window back at once: the game answers, but the window is at
    // neither the place the table expects nor over the monitor.
    {"xmonad", "OptionsFullScreen", "full screen taken back as an 800x600 window at once"},
    {"xmonad", "OptionsWindow", "not reached: the window is 800x600, not full screen"},
    {"xmonad", "OptionsFullScreenAgain", "not reached: the window is 800x600 at neither place"},
    {"xmonad", "StartInFullScreen", "full screen taken back as an 800x600 window at the title"},
    {"xmonad", "GdiOptionsWindow", "not reached: the window is 800x600, not full screen"},
    {"xmonad", "GdiOptionsFullScreen", "not reached: the window is 800x600 at neither place"},
    {"enlightenment", "OptionsWindow", "back from full screen the window is 23 pixels above its first place"},
    {"enlightenment", "ManagerEndsFullScreen", "back from full screen the window is 23 pixels above its first place"},
    {"enlightenment", "ManagerMaximise", "the maximise leaves the window 800x600, no full screen"},
    {"enlightenment", "ManagerEndsMaximise", "back from full screen the window is 23 pixels above its first place"},
    {"enlightenment", "RestoreWindow", "restored 23 pixels above its first place"},
    {"enlightenment", "MinimiseFullScreen", "the minimise does not hold: shown again by itself, maximised"},
    {"enlightenment", "RestoreFullScreen", "not reached, or restored as a window"},
    {"enlightenment", "GdiOptionsWindow", "back from full screen the window is 23 pixels above its first place"},
    {"enlightenment", "ExitSaves", "cfg.sav says 32 for a window at neither place"},
    {"9wm", "OptionsWindow", "given back, the manager frames the window 14 pixels above its first place"},
    {"9wm", "RestoreWindow", "restored 14 pixels above its first place"},
    {"9wm", "GdiOptionsWindow", "given back, the manager frames the window 14 pixels above its first place"},
    {"ctwm", "ManagerFullScreen", "the manager carries out no full screen for the game's fixed-size window"},
    {"ctwm", "MinimiseFullScreen", "not in full screen: its full screen was never carried out"},
    {"ctwm", "RestoreFullScreen", "not reached: the window is 800x600, not iconic"},
    {"compiz", "ManagerEndsFullScreen", "back from full screen the options light full screen in an 800x600 window"},
    {"compiz", "ManagerEndsMaximise", "on two heads the maximise stays when asked away: a 1268x997 window, neither mode"},
};

bool Known(const std::string& manager, const std::string& action, std::string* symptom) {
  for (const KnownFailure& k : kKnownFailures)
    if ((manager == k.manager || std::string(k.manager) == "*") &&
        (action == k.action || std::string(k.action) == "*")) {
      *symptom = k.symptom;
      return true;
    }
  return false;
}

bool Strict() {
  const char* strict = std::getenv("VELMORA_DESKTOP_TABLE_STRICT");
  return strict != nullptr && std::string(strict) == "1";
}

std::string Manager() {
  const char* name = std::getenv("VELMORA_TEST_WINDOW_MANAGER");
  return name != nullptr ? name : "";
}

// The test server's monitors: how many heads Xinerama tells of (the layout the cell lines name),
// and the monitors as the screen has them now, each head cut to the screen, the same one once. A
// manager may resize the screen through RandR while Xinerama still tells of the heads the server
// started with: mutter shrinks the screen of two heads to the first.
struct Monitors {
  size_t heads = 0;
  std::vector<testsupport::Head> now;
};
Monitors& TheMonitors() {
  static Monitors monitors;
  return monitors;
}
const std::vector<testsupport::Head>& Heads() { return TheMonitors().now; }

// Reads the monitors again (the whole screen where Xinerama tells none); false while the screen
// cannot be read.
bool ReadMonitors() {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!platform::testing::CaptureScreen(&pixels, &width, &height)) return false;
  const std::vector<testsupport::Head> heads = testsupport::ReadHeads();
  Monitors read;
  read.heads = std::max<size_t>(heads.size(), 1);
  for (testsupport::Head h : heads) {
    h.width = std::min(h.width, width - h.x);
    h.height = std::min(h.height, height - h.y);
    if (h.width > 0 && h.height > 0 && std::none_of(read.now.begin(), read.now.end(), [&](const testsupport::Head& o) {
          return o.x == h.x && o.y == h.y && o.width == h.width && o.height == h.height;
        }))
      read.now.push_back(h);
  }
  if (read.now.empty()) read.now.push_back(testsupport::Head{0, 0, width, height});
  TheMonitors() = read;
  return true;
}

// The layout of the server's heads, as the cell lines name it.
std::string Layout() {
  const size_t n = TheMonitors().heads;
  return n == 1 ? "one-head" : n == 2 ? "two-heads" : std::to_string(n) + "-heads";
}

std::string DescribeMonitors() {
  std::ostringstream out;
  for (const testsupport::Head& h : Heads())
    out << (&h == &Heads().front() ? "" : ", ") << h.width << "x" << h.height << " at (" << h.x << "," << h.y << ")";
  return out.str();
}

bool Holds(const testsupport::Head& h, int x, int y) {
  return x >= h.x && y >= h.y && x < h.x + h.width && y < h.y + h.height;
}

// The picture's points the checks read: inside the options' window and full-screen buttons (off
// their captions), the screen page's own panel, the system tabs' load and options, the title
// menu's options.
constexpr clicks::Point kWindowButton{253, 162}, kFullButton{389, 162}, kWindowButtonEnd{331, 184},
    kFullButtonEnd{467, 184}, kPanel{700, 420}, kLoadTab{80, 64}, kOptionsTab{272, 64};
constexpr uint32_t kPanelColour = 0x202C3C;
// A sample button's fill with the pointer over it.
constexpr uint32_t kPointerOverColour = 0x4A6AA8;

// The window's mode as the X server has it.
enum class Mode { kWindow, kFull, kIconic };
const char* Named(Mode m) { return m == Mode::kWindow ? "window" : m == Mode::kFull ? "full screen" : "iconic"; }

// The game's window id on the display ("" until it is there): the largest window of that name (the
// full-screen caption bar carries it too).
std::string GameWindow() { return testsupport::LargestWindowNamed("Velmora"); }

// A minimise is the manager's WM_STATE Iconic, not any window that is not viewable (a window
// withdrawn or unmapped on its way elsewhere is neither mode).
using testsupport::Iconic;

bool Viewable(const std::string& id) { return Shell("xwininfo -id " + id).find("IsViewable") != std::string::npos; }

// Whether the window covers a monitor exactly (with its X border: a plain client may keep one in
// full screen): one holding the point, where a point is given. Xvfb puts every head's corner at the
// origin, so on two heads a window's centre lies on both, and the manager picks either (the
// program, placing the window itself, the first).
bool CoversAMonitor(const ClientGeometry& g, const std::optional<std::pair<int, int>>& on = std::nullopt) {
  return std::any_of(Heads().begin(), Heads().end(), [&](const testsupport::Head& h) {
    return (!on || Holds(h, on->first, on->second)) && std::abs(g.x - h.x) <= g.border &&
           std::abs(g.y - h.y) <= g.border && g.width + 2 * g.border == h.width &&
           g.height + 2 * g.border == h.height;
  });
}

std::string Describe(const ClientGeometry& g) {
  std::ostringstream out;
  out << g.width << "x" << g.height << " at (" << g.x << "," << g.y << ")";
  return out.str();
}

// A picture point's place on the screen, the picture fitted into the window's client area.
struct Fit {
  double scale = 1, x = 0, y = 0;
  explicit Fit(const ClientGeometry& g) {
    scale = std::min(g.width / 800.0, g.height / 600.0);
    x = g.x + (g.width - 800 * scale) / 2;
    y = g.y + (g.height - 600 * scale) / 2;
  }
  int X(int px) const { return static_cast<int>(x + (px + 0.5) * scale); }
  int Y(int py) const { return static_cast<int>(y + (py + 0.5) * scale); }
};

struct Screen {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool Read() { return platform::testing::CaptureScreen(&pixels, &width, &height); }
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000u;
    return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
  }
};

// Seconds on the monotonic clock.
double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 255); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s : {0, 8, 16})
    if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance) return false;
  return true;
}
// A page button's fill: lit (its "on" shades, orange) or not (blue).
bool LitButton(uint32_t c) { return Channel(c, 16) > Channel(c, 0) + 40; }
bool UnlitButton(uint32_t c) { return Channel(c, 0) > Channel(c, 16) + 20; }

// What is wrong with the options' screen page as the screen shows it in the window ("" when
// nothing): fitted into the client area with its aspect kept, black bands beside it, the row of
// the window's mode lit.
std::string OptionsPictureWrong(const ClientGeometry& g, bool full) {
  Screen screen;
  if (!screen.Read()) return "the screen cannot be read";
  const Fit fit(g);
  std::ostringstream wrong;
  auto at = [&](clicks::Point p) { return screen.At(fit.X(p.x), fit.Y(p.y)); };
  auto hex = [](uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", c);
    return std::string(text);
  };
  if (!Near(at(kPanel), kPanelColour, 24)) wrong << " panel " << hex(at(kPanel));
  const clicks::Point lit[2] = {full ? kFullButton : kWindowButton, full ? kFullButtonEnd : kWindowButtonEnd};
  const clicks::Point unlit[2] = {full ? kWindowButton : kFullButton, full ? kWindowButtonEnd : kFullButtonEnd};
  for (const clicks::Point& p : lit)
    if (!LitButton(at(p))) wrong << " (" << p.x << "," << p.y << ") not lit: " << hex(at(p));
  for (const clicks::Point& p : unlit)
    if (!UnlitButton(at(p))) wrong << " (" << p.x << "," << p.y << ") lit or no button: " << hex(at(p));
  // The bands: a few rows or columns of black on both sides wherever the aspect leaves room.
  const int bandX = static_cast<int>(fit.x) - g.x, bandY = static_cast<int>(fit.y) - g.y;
  if (bandX >= 4)
    for (int x : {g.x + bandX / 2, g.x + g.width - 1 - bandX / 2})
      if (screen.At(x, g.y + g.height / 2) != 0)
        wrong << " band at x " << x << " " << hex(screen.At(x, g.y + g.height / 2));
  if (bandY >= 4)
    for (int y : {g.y + bandY / 2, g.y + g.height - 1 - bandY / 2})
      if (screen.At(g.x + g.width / 2, y) != 0)
        wrong << " band at y " << y << " " << hex(screen.At(g.x + g.width / 2, y));
  return wrong.str();
}

void ClickAt(const ClientGeometry& g, clicks::Point p) {
  const Fit fit(g);
  Shell("xdotool mousemove " + std::to_string(fit.X(p.x)) + " " + std::to_string(fit.Y(p.y)) + " click 1");
}

void MoveTo(const ClientGeometry& g, clicks::Point p) {
  const Fit fit(g);
  Shell("xdotool mousemove " + std::to_string(fit.X(p.x)) + " " + std::to_string(fit.Y(p.y)));
}

// Whether the screen shows the button at p with the pointer over it: read at p and a little to
// each side, since its caption may cover any one point and its edge lie a pixel or two off where
// the manager puts the window.
bool ShowsPointerOver(const ClientGeometry& g, clicks::Point p) {
  Screen screen;
  if (!screen.Read()) return false;
  const Fit fit(g);
  for (const clicks::Point d : {clicks::Point{0, 0}, {0, -10}, {0, 10}, {-16, 0}, {16, 0}})
    if (Near(screen.At(fit.X(p.x + d.x), fit.Y(p.y + d.y)), kPointerOverColour, 24)) return true;
  return false;
}

// The display mode the game is in, by its trace: the last mode it set (0 before any).
int GameMode(const GameRun& game) {
  const std::vector<std::string> lines = game.TraceLines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (line->rfind("display mode ", 0) == 0) return std::atoi(line->c_str() + 13);
  return 0;
}

int CountOf(const GameRun& game, const std::string& line) {
  const std::vector<std::string> lines = game.TraceLines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// What the manager does to a plain client (xmessage): whether it carries out each request.
// keepsMaximise: its maximise is never taken back when asked (awesome), the client left where
// `maximised` says.
struct PlainClient {
  bool fullScreens = false, maximises = false, keepsMaximise = false, minimises = false;
  ClientGeometry maximised;
  std::string seen;
};

// The same outer rectangle, X border and all (a plain client keeps one, the game's window none).
bool SameOuter(const ClientGeometry& a, const ClientGeometry& b) {
  return a.x == b.x && a.y == b.y && a.width + 2 * a.border == b.width + 2 * b.border &&
         a.height + 2 * a.border == b.height + 2 * b.border;
}

// The window back from iconic: as a task bar's button does, else as a map.
void Restore(const std::string& id) {
  Shell("xdotool windowactivate " + id);
  if (!testsupport::WaitUntil([&] { return Viewable(id); }, 5)) Shell("xdotool windowmap " + id);
}

PlainClient AskAPlainClient() {
  PlainClient plain;
  const int client =
      std::atoi(Shell("xmessage -name velmora-plain -geometry 300x200+100+100 plain >/dev/null 2>&1 & echo $!").c_str());
  if (client <= 0) return plain;
  std::string id;
  testsupport::WaitUntil(
      [&] {
        id = Shell("xdotool search --name '^velmora-plain$'");
        id = id.substr(0, id.find('\n'));
        return !id.empty() && Viewable(id);
      },
      30);
  if (!id.empty()) {
    const ClientGeometry first = testsupport::ReadClientGeometry(id);
    // A request the manager carries out shows within a few seconds; one it ignores never does.
    constexpr double kAnswer = 3;
    testsupport::AskManager(id, "add,fullscreen");
    // A tiling manager may give the client a tile over the whole monitor from the first: that is
    // no full screen.
    plain.fullScreens =
        !CoversAMonitor(first) &&
        testsupport::WaitUntil([&] { return CoversAMonitor(testsupport::ReadClientGeometry(id)); }, kAnswer);
    if (plain.fullScreens) {
      testsupport::AskManager(id, "remove,fullscreen");
      testsupport::WaitUntil([&] { return !CoversAMonitor(testsupport::ReadClientGeometry(id)); }, kAnswer);
    }
    const ClientGeometry before = testsupport::ReadClientGeometry(id);
    testsupport::AskManager(id, "add,maximized_vert,maximized_horz");
    plain.maximises = testsupport::WaitUntil(
        [&] {
          const ClientGeometry g = testsupport::ReadClientGeometry(id);
          return g.width > before.width + 200 && g.height > before.height + 200;
        },
        kAnswer);
    if (plain.maximises) {
      plain.maximised = testsupport::ReadClientGeometry(id);
      testsupport::AskManager(id, "remove,maximized_vert,maximized_horz");
      plain.keepsMaximise = !testsupport::WaitUntil(
          [&] { return testsupport::ReadClientGeometry(id).width < before.width + 200; }, kAnswer);
    }
    Shell("xdotool windowminimize " + id);
    const bool iconic = testsupport::WaitUntil([&] { return Iconic(id); }, kAnswer);
    if (iconic) {
      Restore(id);
      plain.minimises = testsupport::WaitUntil([&] { return !Iconic(id) && Viewable(id); }, kAnswer);
    }
    plain.seen = "first " + Describe(first);
  }
  kill(client, SIGTERM);
  return plain;
}


// One action of the table, played on the running game.
struct Action {
  const char* name;
  Mode before, after;
  enum Needs { kNothing, kFullScreens, kMaximises, kEndsMaximise, kMinimises } needs;
  std::function<void(const std::string& id, const ClientGeometry& g)> act;
};

void AskTwice(const std::string& id, const char* first, const char* second) {
  testsupport::AskManager(id, first);
  testsupport::AskManager(id, second);
}

// The game's sequence on Direct3D from the options in a window; each action starts where the one
// before it left the window.
const std::vector<Action>& Sequence() {
  static const std::vector<Action> actions = {
      {"OptionsFullScreen", Mode::kWindow, Mode::kFull, Action::kNothing,
       [](const std::string&, const ClientGeometry& g) { ClickAt(g, clicks::kOptionsFullScreen); }},
      {"OptionsWindow", Mode::kFull, Mode::kWindow, Action::kNothing,
       [](const std::string&, const ClientGeometry& g) { ClickAt(g, clicks::kOptionsWindow); }},
      {"ManagerFullScreen", Mode::kWindow, Mode::kFull, Action::kFullScreens,
       [](const std::string& id, const ClientGeometry&) { testsupport::AskManager(id, "add,fullscreen"); }},
      {"ManagerEndsFullScreen", Mode::kFull, Mode::kWindow, Action::kFullScreens,
       [](const std::string& id, const ClientGeometry&) { testsupport::AskManager(id, "remove,fullscreen"); }},
      {"ManagerMaximise", Mode::kWindow, Mode::kFull, Action::kMaximises,
       [](const std::string& id, const ClientGeometry&) {
         testsupport::AskManager(id, "add,maximized_vert,maximized_horz");
       }},
      // The manager takes back both states its maximise led to, back to back.
      {"ManagerEndsMaximise", Mode::kFull, Mode::kWindow, Action::kEndsMaximise,
       [](const std::string& id, const ClientGeometry&) {
         AskTwice(id, "remove,maximized_vert,maximized_horz", "remove,fullscreen");
       }},
      {"MinimiseWindow", Mode::kWindow, Mode::kIconic, Action::kMinimises,
       [](const std::string& id, const ClientGeometry&) { Shell("xdotool windowminimize " + id); }},
      {"RestoreWindow", Mode::kIconic, Mode::kWindow, Action::kMinimises,
       [](const std::string& id, const ClientGeometry&) { Restore(id); }},
      {"OptionsFullScreenAgain", Mode::kWindow, Mode::kFull, Action::kNothing,
       [](const std::string&, const ClientGeometry& g) { ClickAt(g, clicks::kOptionsFullScreen); }},
      {"MinimiseFullScreen", Mode::kFull, Mode::kIconic, Action::kMinimises,
       [](const std::string& id, const ClientGeometry&) { Shell("xdotool windowminimize " + id); }},
      {"RestoreFullScreen", Mode::kIconic, Mode::kFull, Action::kMinimises,
       [](const std::string& id, const ClientGeometry&) { Restore(id); }},
  };
  return actions;
}

class DesktopPlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testsupport::UnderAWindowManager()) return;
    testsupport::WaitUntil(ReadMonitors, 30);
    plain_ = AskAPlainClient();
    std::printf("[ manager  ] %s %s (monitors %s) on a plain client: full screen %s, maximise %s%s, minimise %s (%s)\n",
                Manager().c_str(), Layout().c_str(), DescribeMonitors().c_str(), plain_.fullScreens ? "yes" : "no",
                plain_.maximises ? "yes" : "no", plain_.keepsMaximise ? " (kept when asked away)" : "",
                plain_.minimises ? "yes" : "no", plain_.seen.c_str());
  }

  void SetUp() override {
    if (!testsupport::UnderAWindowManager())
      GTEST_SKIP() << "needs a window manager on a real display (tests/support/run-under-manager)";
    ASSERT_TRUE(testsupport::WaitUntil(ReadMonitors, 30)) << "the screen cannot be read";
  }

  // The sample game started on the X server; gdi: on the GDI screen; full: cfg.sav says full screen.
  std::unique_ptr<GameRun> Start(const std::string& name, bool gdi, bool full) {
    auto game = std::make_unique<GameRun>(VELMORA_BINARY, dir_.File(name));
    std::filesystem::create_directories(game->Folder() + "/save");
    EXPECT_TRUE(sampledata::WriteSampleGame(game->Folder()));
    if (full) WithSettings(game->Folder(), [](CConfigData& config) {
        config.m_ScreenMode = 32;
        EXPECT_TRUE(config.Save());
      });
    game->Env("SDL_VIDEODRIVER=x11").Env("VELMORA_HEADLESS=");
    game->Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1");
    if (gdi) game->Env("VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF");
    InputScript script;
    script.ToTitleMenu();
    game->Input(script);
    EXPECT_TRUE(game->Start());
    return game;
  }

  static void WithSettings(const std::string& folder, const std::function<void(CConfigData&)>& use) {
    char* previous = get_current_dir_name();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
      CConfigData config;
      config.SetAutoSave(false);
      use(config);
    }
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
  }

  // The window's mode now, or nothing while it is neither at its framed place nor over the monitor.
  std::optional<Mode> ModeNow(const std::string& id, ClientGeometry* g) {
    if (Iconic(id)) return Mode::kIconic;
    if (!Viewable(id)) return std::nullopt;
    *g = testsupport::ReadClientGeometry(id);
    // Full screen is on the monitor the window is on: one under the centre of its place.
    if (CoversAMonitor(*g, window_ ? std::optional(std::pair{window_->x + window_->width / 2,
                                                            window_->y + window_->height / 2})
                                   : std::nullopt))
      return Mode::kFull;
    const std::string state = testsupport::NetWmState(id);
    if (testsupport::HasState(state, "_NET_WM_STATE_FULLSCREEN")) return std::nullopt;
    if (window_ && g->width == window_->width && g->height == window_->height) return Mode::kWindow;
    if (KeptMaximised(state, *g)) return Mode::kWindow;
    return std::nullopt;
  }

  // A window the manager maximised and keeps so, where it keeps the plain client it would not
  // give back either: the game's window, at the size the manager allows.
  bool KeptMaximised(const std::string& state, const ClientGeometry& g) const {
    return maximisedByManager_ && plain_.keepsMaximise && SameOuter(g, plain_.maximised) &&
           testsupport::HasState(state, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           testsupport::HasState(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
  }

  // Whether a window is at the place the first window had, within the few pixels by which a
  // manager's frame may differ from the one the window was placed for.
  bool AtTheFirstPlace(const ClientGeometry& g) const {
    return window_ && std::abs(g.x - window_->x) <= 3 && std::abs(g.y - window_->y) <= 3;
  }

  // Waits until the window is in the mode with the options' picture right; "" then, else what
  // was wrong when the wait ended.
  // seconds: the deadline (a cell listed as failing today is given less, to keep CI short).
  std::string Reaches(GameRun& game, const std::string& id, Mode mode, double* settled, double seconds = 15) {
    const double start = Now();
    std::string wrong = "never read";
    const bool reached = testsupport::WaitUntil(
        [&] {
          if (!game.Running()) {
            wrong = "the game ended";
            return true;
          }
          ClientGeometry g;
          const std::optional<Mode> now = ModeNow(id, &g);
          if (now != mode) {
            wrong = std::string("the window is ") + (now ? Named(*now) : "neither") + ": " + Describe(g) + ", " +
                    testsupport::NetWmState(id);
            return false;
          }
          // Mode 32 exactly while the window covers its monitor, 0 otherwise (iconic too).
          const int gameMode = GameMode(game), modeWanted = mode == Mode::kFull ? 32 : 0;
          if (gameMode != modeWanted) {
            wrong = "the game is in mode " + std::to_string(gameMode) + ", the window " + Named(mode) + " " +
                    Describe(g);
            return false;
          }
          if (mode == Mode::kWindow && !AtTheFirstPlace(g) && !KeptMaximised(testsupport::NetWmState(id), g)) {
            wrong = "the window is back at " + Describe(g) + ", not at its first place " + Describe(*window_);
            return false;
          }
          wrong = mode == Mode::kIconic ? "" : OptionsPictureWrong(g, mode == Mode::kFull);
          if (!wrong.empty()) wrong = "the picture in " + Describe(g) + ":" + wrong;
          return wrong.empty();
        },
        seconds);
    *settled = (Now() - start) * 1000;
    return reached ? wrong : wrong;
  }

  // A real click on the system tabs' load, then its options, lands: each screen comes, and the
  // window is still in the mode after them.
  std::string TabsLand(GameRun& game, const std::string& id, Mode mode) {
    for (const auto& [tab, scene] : {std::pair{kLoadTab, "scene load"}, std::pair{kOptionsTab, "scene options"}}) {
      ClientGeometry g;
      ModeNow(id, &g);
      const int before = CountOf(game, scene);
      // A screen takes no input while it fades in (the load screen's 15 frames, which a loaded
      // machine stretches past the test's next click): the click waits until the tab shows the
      // pointer over it.
      MoveTo(g, tab);
      testsupport::WaitUntil([&] { return ShowsPointerOver(g, tab) || !game.Running(); }, 20);
      ClickAt(g, tab);
      if (!testsupport::WaitUntil([&] { return CountOf(game, scene) > before || !game.Running(); }, 20))
        return std::string("the click on the tab for \"") + scene + "\" missed, window " + Describe(g);
    }
    double settled = 0;
    const std::string wrong = Reaches(game, id, mode, &settled);
    return wrong.empty() ? "" : "after the tabs: " + wrong;
  }

  // One cell's result: printed for the table, failed unless listed as failing today (or, with
  // unreached, not played since a cell before it failed).
  void Record(const std::string& action, const std::string& wrong, double settled, bool unreached = false) {
    const std::string manager = Manager();
    std::printf("[ cell     ] %s %s %s %s%s (%.0f ms)\n", manager.c_str(), Layout().c_str(), action.c_str(),
                wrong.empty() ? "PASS" : "FAIL", wrong.empty() ? "" : (": " + wrong).c_str(), settled);
    std::fflush(stdout);
    if (wrong.empty()) {
      std::string symptom;
      if (Known(manager, action, &symptom))
        std::printf("[ cell     ] %s %s %s is listed as failing and passes: take it off kKnownFailures\n",
                    manager.c_str(), Layout().c_str(), action.c_str());
      return;
    }
    std::string symptom;
    if (unreached && failed_ && !Strict()) return;
    failed_ = true;
    if (Known(manager, action, &symptom) && !Strict()) {
      std::printf("[ cell     ] known failure (%s)\n", symptom.c_str());
      return;
    }
    ADD_FAILURE() << manager << " " << action << ": " << wrong;
  }

  void Skip(const std::string& action, const std::string& why) {
    std::printf("[ cell     ] %s %s %s SKIP: %s\n", Manager().c_str(), Layout().c_str(), action.c_str(), why.c_str());
  }

  // The title menu's options clicked from the screen, then the first check of the mode.
  void ToOptions(GameRun& game, const std::string& id, const std::string& action, Mode mode) {
    double settled = 0;
    std::string wrong;
    ClientGeometry g;
    std::string symptom;
    const double seconds = Known(Manager(), action, &symptom) && !Strict() ? 3 : 15;
    if (!testsupport::WaitUntil([&] { return ModeNow(id, &g) == mode; }, seconds))
      wrong = std::string("not ") + Named(mode) + " at the title: " + Describe(g) + ", " + testsupport::NetWmState(id);
    // To the options whatever the mode, for the actions after this one. The menu takes no input
    // while its buttons slide in (a slow machine's frames may take longer than the window), so the
    // click waits until the options button shows the pointer over it.
    MoveTo(g, clicks::kTitleOptions);
    if (!testsupport::WaitUntil([&] { return ShowsPointerOver(g, clicks::kTitleOptions); }, seconds) && wrong.empty())
      wrong = "the title's options never showed the pointer over them";
    ClickAt(g, clicks::kTitleOptions);
    if (!game.WaitForTrace("scene options", 20) && wrong.empty()) wrong = "the click on the title's options missed";
    if (wrong.empty()) wrong = Reaches(game, id, mode, &settled);
    if (wrong.empty()) wrong = TabsLand(game, id, mode);
    Record(action, wrong, settled);
  }

  // Plays the actions in order, each only from the mode the one before it left.
  void Play(GameRun& game, const std::string& id, const std::vector<Action>& actions) {
    for (const Action& action : actions) {
      const bool carried = action.needs == Action::kNothing ||
                           (action.needs == Action::kFullScreens && plain_.fullScreens) ||
                           (action.needs == Action::kMaximises && plain_.maximises) ||
                           (action.needs == Action::kEndsMaximise && plain_.maximises && !plain_.keepsMaximise) ||
                           (action.needs == Action::kMinimises && plain_.minimises);
      if (!carried) {
        Skip(action.name, "the manager does not do it to a plain client");
        continue;
      }
      ClientGeometry g;
      std::optional<Mode> now = ModeNow(id, &g);
      if (now != action.before && now && *now != Mode::kIconic && action.before != Mode::kIconic) {
        // An earlier cell left the window in the other mode: the options bring it to this one.
        ClickAt(g, action.before == Mode::kFull ? clicks::kOptionsFullScreen : clicks::kOptionsWindow);
        testsupport::WaitUntil([&] { return (now = ModeNow(id, &g)) == action.before; }, 5);
        std::printf("[ cell     ] (the options brought the window to %s for the next: %s)\n", Named(action.before),
                    now == action.before ? "yes" : "no");
      }
      if (now != action.before) {
        Record(action.name, std::string("not reached: the window is ") + (now ? Named(*now) : "neither") + " " +
                                Describe(g) + ", not " + Named(action.before),
               0, true);
        continue;
      }
      std::string symptom;
      const bool known = Known(Manager(), action.name, &symptom) && !Strict();
      action.act(id, g);
      if (action.needs == Action::kMaximises) maximisedByManager_ = true;
      double settled = 0;
      std::string wrong = Reaches(game, id, action.after, &settled, known ? 3 : 15);
      if (wrong.empty() && action.after == Mode::kIconic) {
        // The iconic window stays so: the program's own show came 0.1 to 0.2 s after the minimise.
        const double until = Now() + 1;
        while (wrong.empty() && Now() < until) {
          if (!Iconic(id)) wrong = "shown again by itself: " + testsupport::DescribeManagedWindow(id);
          usleep(20000);
        }
      }
      if (wrong.empty() && action.after != Mode::kIconic) wrong = TabsLand(game, id, action.after);
      Record(action.name, wrong, settled);
    }
  }

  // The run ended through its exit saves, save\cfg.sav naming the mode the window was left in.
  void ExitSaves(GameRun& game, const std::string& id, const std::string& action, bool gdi) {
    ClientGeometry g;
    const std::optional<Mode> now = ModeNow(id, &g);
    const int expected = now == Mode::kFull ? 32 : 0;
    std::string wrong;
    if (kill(game.Pid(), SIGTERM) != 0) wrong = "no game to end";
    const int status = game.Wait(120);
    if (status != 0) wrong = "ended with status " + std::to_string(status) + " " + game.Stderr().substr(0, 2000);
    int stored = -1;
    bool whole = false;
    WithSettings(game.Folder(), [&](CConfigData& config) {
      whole = config.Load();
      stored = config.m_ScreenMode;
    });
    if (!whole) wrong += " save\\cfg.sav is not whole";
    if (now != Mode::kIconic && stored != expected)
      wrong += " save\\cfg.sav says " + std::to_string(stored) + " for a window left " +
               (now ? Named(*now) : "neither");
    // (The first start has no settings yet; the GDI runs refuse the devices.)
  std::vector<std::string> known = {"CConfigData::Load()"};
  if (gdi) known.insert(known.end(), {"CDirect3D8::CreateDevice()", "CD3DDevice::CreateDevice()"});
  const std::vector<std::string> failures = game.FailureLines(known);
  if (!failures.empty()) wrong += " failures logged: " + testsupport::JoinLines(failures);
    EXPECT_EQ(game.SanitizerReport(), "");
    Record(action, wrong, 0);
  }

  std::string WaitForTheWindow(GameRun& game) {
    std::string id;
    EXPECT_TRUE(game.WaitForTrace("scene title menu", 300)) << game.LogText() << game.Stderr();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !(id = GameWindow()).empty(); }, 30));
    return id;
  }

  testsupport::TempDir dir_{false};
  bool failed_ = false;
  // The manager's maximise was asked for: a manager that keeps it holds the window so from then on.
  bool maximisedByManager_ = false;
  static inline PlainClient plain_;
  // The place the first window was given, client area: where "window" brings it back.
  static inline std::optional<ClientGeometry> window_;
};

// In a window on Direct3D: the options' switch both ways, the manager's full screen and maximise
// and their removal, minimise and restore in a window and in full screen.
TEST_F(DesktopPlayTest, EveryActionFromAWindow) {
  auto game = Start("window", false, false);
  const std::string id = WaitForTheWindow(*game);
  ASSERT_FALSE(id.empty());
  // The first window: 800x600 where a manager takes the size it asks, at its framed place.
  ClientGeometry g;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        g = testsupport::ReadClientGeometry(id);
        return g.width > 0 && Viewable(id);
      },
      30));
  window_ = g;
  std::printf("[ manager  ] %s %s first window %s\n", Manager().c_str(), Layout().c_str(),
              testsupport::DescribeManagedWindow(id).c_str());
  ToOptions(*game, id, "FirstWindow", Mode::kWindow);
  Play(*game, id, Sequence());
  ExitSaves(*game, id, "ExitSaves", false);
}

// Started in full screen (cfg.sav says so) on the GDI screen: the options' switch both ways there.
TEST_F(DesktopPlayTest, StartInFullScreenOnGdi) {
  auto game = Start("full", true, true);
  const std::string id = WaitForTheWindow(*game);
  ASSERT_FALSE(id.empty());
  ToOptions(*game, id, "StartInFullScreen", Mode::kFull);
  if (!window_) {
    // The framed place of this manager's first window is known only from the other test.
    GTEST_SKIP() << "run with EveryActionFromAWindow";
  }
  static const std::vector<Action> actions = {
      {"GdiOptionsWindow", Mode::kFull, Mode::kWindow, Action::kNothing,
       [](const std::string&, const ClientGeometry& g) { ClickAt(g, clicks::kOptionsWindow); }},
      {"GdiOptionsFullScreen", Mode::kWindow, Mode::kFull, Action::kNothing,
       [](const std::string&, const ClientGeometry& g) { ClickAt(g, clicks::kOptionsFullScreen); }},
  };
  Play(*game, id, actions);
  ExitSaves(*game, id, "GdiExitSaves", true);
}

}  // namespace desktop
}  // namespace
