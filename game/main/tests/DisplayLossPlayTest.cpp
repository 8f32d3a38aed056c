// The display lost under the real program, on an X server of the test's own: the server ended (a
// logout or shutdown ends it, often before any signal comes) and the game's window destroyed from
// outside (as xdotool windowclose does). Each is the window's close, so the program leaves through
// its exit saves with a line saying why. Built only where the build found Xvfb and xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/scenario/script/ReadRangeTable.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/SettingsFile.h"
#include "platform/window/testing/ScreenCapture.h"
#include "platform/window/testing/SlowWindowManager.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XServer.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

extern char** environ;

namespace {

using platform::testing::SlowWindowManager;
using testsupport::GameRun;
using testsupport::InputScript;

constexpr int kLossRunSeconds = 300;

// An Xvfb of the test's own, on one 1024x768 head.
struct XServer : testsupport::XServer {
  bool Start() { return testsupport::XServer::Start(VELMORA_XVFB, {"-screen", "0", "1024x768x24"}); }
  // As a session's end ends it.
  void End() { testsupport::XServer::End(SIGTERM); }
};

// What an X tool printed on the test's display (its errors dropped).
std::string OnDisplay(const std::string& display, const std::string& command) {
  std::string out;
  FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// The sample game on an X server of its own, and the window manager there if it has one.
struct GameOnItsServer {
  XServer server;
  SlowWindowManager manager;
  std::unique_ptr<GameRun> game;
};

// To the title menu, the options, and their full screen.
InputScript ToFullScreen() {
  InputScript script;
  script.ToTitleMenu();
  script.At(150).Click(clicks::kTitleOptions).WaitFor("scene options").At(60).Click(clicks::kOptionsFullScreen);
  return script;
}

// The window's X id on the display (empty until it is there).
std::string GameWindow(const std::string& display) {
  std::string window = OnDisplay(display, std::string(VELMORA_XDOTOOL) + " search --name '^Velmora$'");
  return window.substr(0, window.find('\n'));
}

class DisplayLossPlayTest : public ::testing::Test {
 protected:
  // The sample game in a folder of its own (name), on its own server, started with the script.
  // slowManager: a manager that holds the window's map request until released; env: further
  // variables of the run.
  std::unique_ptr<GameOnItsServer> StartGame(const std::string& name, const InputScript& script,
                                             bool slowManager = false, const std::vector<std::string>& env = {}) {
    auto run = std::make_unique<GameOnItsServer>();
    run->game = std::make_unique<GameRun>(VELMORA_BINARY, dir_.File(name));
    GameRun& game = *run->game;
    std::filesystem::create_directories(game.Folder());
    EXPECT_TRUE(sampledata::WriteSampleGame(game.Folder()));
    EXPECT_TRUE(run->server.Start()) << "Xvfb starts";
    if (slowManager) {
      EXPECT_TRUE(run->manager.Start(run->server.Display())) << "the manager holds the display";
    }
    // Unpaced on the seeded clock: the title comes as soon as the frames can bring it.
    game.Env("SDL_VIDEODRIVER=x11").Env("DISPLAY=" + run->server.Display());
    game.Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1");
    // A player's start: a lost display is not the headless run the test program itself asks for.
    game.Env("VELMORA_HEADLESS=");
    for (const std::string& entry : env) game.Env(entry);
    game.Input(script);
    EXPECT_TRUE(game.Start());
    return run;
  }
  // The sample game on the test's X server, at its title menu.
  std::unique_ptr<GameRun> GameAtTheTitleMenu() {
    auto game = std::make_unique<GameRun>(VELMORA_BINARY, dir_.File("sample"));
    std::filesystem::create_directories(game->Folder());
    EXPECT_TRUE(sampledata::WriteSampleGame(game->Folder()));
    EXPECT_TRUE(server_.Start()) << "Xvfb starts";
    game->Env("SDL_VIDEODRIVER=x11").Env("DISPLAY=" + server_.Display());
    InputScript script;
    script.ToTitleMenu();
    game->Input(script);
    EXPECT_TRUE(game->Start());
    EXPECT_TRUE(game->WaitForTrace("scene title menu")) << game->LogText() << game->Stderr();
    return game;
  }
  // The run ended on its own, with at most a few lines on stderr.
  static int EndedOnItsOwn(GameRun& game, int seconds = kLossRunSeconds) {
    const int status = game.Wait(seconds);
    EXPECT_GE(status, 0) << "ended by a signal, or stopped as hung; stderr: " << game.Stderr().substr(0, 4000);
    EXPECT_LT(game.Stderr().size(), 64u * 1024u) << game.Stderr().substr(0, 4000);
    EXPECT_EQ(game.SanitizerReport(), "");
    return status;
  }
  // The program ended as closed: status 0, the line, and the three exit saves whole, read back
  // through the game's own readers.
  static void ExpectClosedThroughTheExitSaves(GameRun& game, const std::string& line) {
    EXPECT_EQ(EndedOnItsOwn(game), 0) << game.Stderr().substr(0, 4000);
    ExpectTheExitSaves(game, line);
  }
  // session: the session got as far as the notice, which the settings then record.
  static void ExpectTheExitSaves(GameRun& game, const std::string& line, bool session = true) {
    EXPECT_TRUE(game.Logged(line)) << game.LogText();
    for (const char* name : {"save00.sav", "read.sav", "cfg.sav"})
      EXPECT_TRUE(std::filesystem::exists(game.Folder() + "/save/" + name)) << name;
    char* previous = get_current_dir_name();
    ASSERT_EQ(chdir(game.Folder().c_str()), 0);
    CConfigData config;
    config.SetAutoSave(false);
    EXPECT_TRUE(config.Load()) << "save\\cfg.sav is whole";
    if (session) {
      EXPECT_EQ(config.m_NoticeSeen, 1) << "the session's settings";
    }
    CSaveData save;
    EXPECT_TRUE(save.Load("save\\save00.sav")) << "the suspended game is whole";
    CReadRangeTable read;
    EXPECT_TRUE(read.Load("save\\read.sav")) << "the read marks are whole";
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
  }
  testsupport::TempDir dir_;
  XServer server_;
};

TEST_F(DisplayLossPlayTest, TheXServerEndingUnderTheGameLeavesThroughTheExitSaves) {
  auto game = GameAtTheTitleMenu();
  ASSERT_TRUE(game->Running());
  server_.End();
  ExpectClosedThroughTheExitSaves(*game, "WinMain() 画面(Xサーバ)との接続が切れたため終了します。");
}

TEST_F(DisplayLossPlayTest, TheWindowDestroyedFromOutsideLeavesThroughTheExitSaves) {
  auto game = GameAtTheTitleMenu();
  ASSERT_TRUE(game->Running());
  std::string window;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        window = OnDisplay(server_.Display(), std::string(VELMORA_XDOTOOL) + " search --name '^Velmora$'");
        return !window.empty();
      },
      120));
  window = window.substr(0, window.find('\n'));
  OnDisplay(server_.Display(), std::string(VELMORA_XDOTOOL) + " windowclose " + window);
  ExpectClosedThroughTheExitSaves(*game, "WinMain() ウィンドウが外から破棄されたため終了します。");
}

constexpr const char* kConnectionLine = "WinMain() 画面(Xサーバ)との接続が切れたため終了します。";
constexpr const char* kWindowLine = "WinMain() ウィンドウが外から破棄されたため終了します。";

// Full screen from the options, the window destroyed as the manager's kill does: SDL asks after
// a window the server no longer has, and Xlib's own handler would end the program on the error.
TEST_F(DisplayLossPlayTest, TheWindowDestroyedFromOutsideInFullScreenLeavesThroughTheExitSaves) {
  auto run = StartGame("full", ToFullScreen());
  GameRun& game = *run->game;
  ASSERT_TRUE(game.WaitForTrace("display mode 32")) << game.LogText() << game.Stderr();
  const std::string window = GameWindow(run->server.Display());
  ASSERT_FALSE(window.empty());
  OnDisplay(run->server.Display(), std::string(VELMORA_XDOTOOL) + " windowclose " + window);
  ExpectClosedThroughTheExitSaves(game, kWindowLine);
}

// A window manager slow to map the window, as on a loaded machine. SDL's show would wait for the
// map without end, on the window's thread before its first pump, where a close signal is not yet
// a close. The game goes on to its title behind the held window; a close signal meanwhile leaves
// through the exit saves; once the manager maps the window it shows.
TEST_F(DisplayLossPlayTest, AManagerHoldingTheWindowBackHoldsUpNothing) {
  InputScript script;
  script.ToTitleMenu();
  auto held = StartGame("held", script, true);
  auto shown = StartGame("shown", script, true);
  for (GameOnItsServer* run : {held.get(), shown.get()}) {
    ASSERT_TRUE(run->game->WaitForTrace("scene title menu", 120))
        << "the start goes on behind the held window\n" << run->game->LogText() << run->game->Stderr();
    EXPECT_GE(run->manager.Held(), 1) << "the manager holds the window's map";
  }
  const std::string visible = std::string(VELMORA_XDOTOOL) + " search --onlyvisible --name '^Velmora$'";
  EXPECT_EQ(OnDisplay(held->server.Display(), visible), "") << "not on the screen while held";
  ASSERT_EQ(kill(held->game->Pid(), SIGTERM), 0);
  ExpectClosedThroughTheExitSaves(*held->game, "WinMain() SIGTERMを受けたため終了します。");

  shown->manager.Release();
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !OnDisplay(shown->server.Display(), visible).empty(); }, 120))
      << "the window shows once mapped";
  ASSERT_EQ(kill(shown->game->Pid(), SIGTERM), 0);
  ExpectClosedThroughTheExitSaves(*shown->game, "WinMain() SIGTERMを受けたため終了します。");
}

// The display lost inside a call into it, the call left with Xlib's display locked, as the GL
// library leaves it when it faults on the dead connection: the exit after it waits on nothing.
// The fault comes from a library preloaded into the program (platform/window/testing/preload),
// inside the first picture shown once the title menu is there.
TEST_F(DisplayLossPlayTest, TheExitAfterACallLeftWithTheDisplayLockedEnds) {
  InputScript script;
  script.ToTitleMenu();
  const std::string when = dir_.File("hang-up-now");
  // The sanitizers' runtime would refuse to start behind a library loaded before it.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = sanitizer != nullptr && *sanitizer != '\0' ? std::string(sanitizer) + ":" : "";
  auto run = StartGame("locked", script, false,
                       {std::string("LD_PRELOAD=") + VELMORA_HANG_UP_PRELOAD, "VELMORA_TEST_HANG_UP_WHEN=" + when,
                        "ASAN_OPTIONS=" + options + "verify_asan_link_order=0"});
  GameRun& game = *run->game;
  ASSERT_TRUE(game.WaitForTrace("scene title menu", 120)) << game.LogText() << game.Stderr();
  std::ofstream(when).put('\n');
  ExpectClosedThroughTheExitSaves(game, kConnectionLine);
  EXPECT_NE(game.Stderr().find("the display hung up inside a present"), std::string::npos)
      << "the loss came from the preloaded fault\n" << game.Stderr().substr(0, 4000);
}

// The program players run holds no way to lose its display on purpose: a script's `hangup` line,
// once the step that did so, is skipped as any line the scripts do not know, and the game plays
// on to the user's close.
TEST_F(DisplayLossPlayTest, TheProgramPlayersRunHasNoHangUpStep) {
  InputScript script;
  script.ToTitleMenu();
  script.Line("30 hangup");
  script.At(60).Close();
  auto run = StartGame("no-hangup", script);
  GameRun& game = *run->game;
  EXPECT_EQ(EndedOnItsOwn(game), 0) << game.Stderr().substr(0, 4000);
  EXPECT_FALSE(game.Logged(kConnectionLine)) << game.LogText();
  EXPECT_TRUE(game.Logged("scene title menu")) << "it got to the step";
}

// No display to show the window on, whichever driver SDL would fall back to, and no run without
// a picture asked for: one line on stderr, the failed start in the log, status 1. The runtime
// folder is left free: a start right after is not taken for a second copy.
TEST_F(DisplayLossPlayTest, WithoutADisplayTheStartEndsWithALine) {
  // A number far above those the servers of the other tests take, with no server's socket or lock.
  std::string noServer;
  for (int number = 4000; noServer.empty(); ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) && !std::filesystem::exists("/tmp/.X" + n + "-lock"))
      noServer = ":" + n;
  }
  // SDL's evdev driver, named, shows no picture either (it only reads the input devices): only
  // VELMORA_HEADLESS or the dummy or offscreen driver asks for that.
  const struct {
    const char* name;
    std::string display;  // "": unset
    const char* driver;   // SDL_VIDEODRIVER, or unset
  } cases[] = {{"unset", "", nullptr},           {"unset-x11", "", "x11"},
               {"noserver", noServer, nullptr},  {"noserver-x11", noServer, "x11"},
               {"unset-evdev", "", "evdev"},     {"noserver-evdev", noServer, "evdev"}};
  std::vector<std::unique_ptr<GameRun>> games;
  for (const auto& c : cases) {
    games.push_back(std::make_unique<GameRun>(VELMORA_BINARY, dir_.File(c.name)));
    GameRun& game = *games.back();
    std::filesystem::create_directories(game.Folder());
    ASSERT_EQ(mkdir(game.File("runtime").c_str(), 0700), 0);
    game.Runtime(game.File("runtime")).Env("VELMORA_HEADLESS=");
    if (c.driver != nullptr) {
      game.Env(std::string("SDL_VIDEODRIVER=") + c.driver);
    } else {
      game.Unset("SDL_VIDEODRIVER");
    }
    if (c.display.empty()) {
      game.Unset("DISPLAY");
    } else {
      game.Env("DISPLAY=" + c.display);
    }
    ASSERT_TRUE(game.Start());
  }
  for (int start = 1; start <= 2; ++start) {
    for (size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) + " start " + std::to_string(start));
      GameRun& game = *games[i];
      EXPECT_EQ(game.Wait(120), 1) << game.Stderr();
      EXPECT_NE(game.Stderr().find("velmora: no display to show the window on ("), std::string::npos)
          << game.Stderr();
      EXPECT_TRUE(game.Logged("CAppBase::ThreadProc() ウィンドウ作成に失敗しました")) << game.LogText();
      EXPECT_EQ(game.SanitizerReport(), "");
      if (start == 1) {
        EXPECT_TRUE(game.Start());
      }
    }
  }
}

// The moments a server is ended at: as the trace shows a line, then some milliseconds later.
struct Moment {
  const char* trace;
  int milliseconds;
};

// Each moment's run at once, each on its own server, and a thread of its own that ends the
// server at the moment; then each run waited for. VELMORA_DISPLAY_LOSS_SWEEP=1 adds the wider
// sweep's moments.
template <class Start, class Check>
void Sweep(const std::vector<Moment>& moments, const std::vector<Moment>& wider, Start start, Check check) {
  std::vector<Moment> all = moments;
  if (std::getenv("VELMORA_DISPLAY_LOSS_SWEEP") != nullptr) all.insert(all.end(), wider.begin(), wider.end());
  std::vector<std::unique_ptr<GameOnItsServer>> runs;
  for (size_t i = 0; i < all.size(); ++i) runs.push_back(start(static_cast<int>(i)));
  auto named = [&](size_t i) {
    return std::string("ended at \"") + all[i].trace + "\" + " + std::to_string(all[i].milliseconds) + " ms";
  };
  std::vector<std::thread> enders;
  for (size_t i = 0; i < all.size(); ++i)
    enders.emplace_back([&, i] {
      GameRun& game = *runs[i]->game;
      if (all[i].trace[0] != '\0') {
        EXPECT_TRUE(game.WaitForTrace(all[i].trace)) << named(i) << game.Stderr();
      }
      if (all[i].milliseconds > 0) usleep(static_cast<useconds_t>(all[i].milliseconds) * 1000);
      runs[i]->server.End();
    });
  for (std::thread& ender : enders) ender.join();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(named(i));
    check(*runs[i]->game);
  }
}

// The options' full screen asked for, and the server ended through the switch: SDL waits for a
// window made borderless to be viewable again, without end on a dead connection.
TEST_F(DisplayLossPlayTest, TheXServerEndingThroughTheOptionsSwitchLeavesThroughTheExitSaves) {
  Sweep(
      {{"display mode 32", 0}, {"display mode 32", 100}, {"display mode 32", 250}},
      {{"display mode 32", 30}, {"display mode 32", 60}, {"display mode 32", 130}, {"display mode 32", 160},
       {"display mode 32", 200}, {"display mode 32", 400}},
      [&](int i) { return StartGame("switch" + std::to_string(i), ToFullScreen()); },
      [](GameRun& game) {
        // Ended before the switch reached the server or during it, the window is the close.
        EXPECT_EQ(EndedOnItsOwn(game, 120), 0);
        ExpectTheExitSaves(game, kConnectionLine);
      });
}

// The server ended through the start: before the program opens it, while SDL opens it and
// while the window is made, or just after. Without a window there is nothing to save: one line
// and status 1. With it, the loss is its close.
TEST_F(DisplayLossPlayTest, TheXServerEndingThroughTheStartEndsWithALineAndNoCrash) {
  const std::string failed = "CAppBase::ThreadProc() ウィンドウ作成に失敗しました";
  Sweep(
      // Around +40 and +200 ms SDL is making the window's first renderer, where the GL library
      // faults on the dead connection beside Xlib.
      {{"", 0}, {"application thread", 0}, {"application thread", 40}, {"application thread", 200}},
      {{"application thread", 10}, {"application thread", 20}, {"application thread", 70},
       {"application thread", 120}, {"application thread", 400}},
      [&](int i) {
        InputScript script;
        script.ToTitleMenu();
        return StartGame("start" + std::to_string(i), script);
      },
      [&](GameRun& game) {
        const int status = EndedOnItsOwn(game, 120);
        if (status == 1) {
          EXPECT_TRUE(game.Logged(failed)) << game.LogText();
          EXPECT_FALSE(game.Logged(kConnectionLine)) << game.LogText();
        } else {
          EXPECT_EQ(status, 0);
          ExpectTheExitSaves(game, kConnectionLine, false);
        }
      });
}

// Started in full screen (save\cfg.sav says so), with no window manager to carry it out or one
// that holds the window's map a while and then leaves the display: the program fills the monitor
// with its picture itself, whatever the manager did meanwhile.
class FullScreenStartPlayTest : public DisplayLossPlayTest {
 protected:
  // As StartGame, with the settings of a full-screen player written before the start; look: what
  // the slow manager does with the window it holds.
  std::unique_ptr<GameOnItsServer> StartInFullScreen(
      const std::string& name, bool slowManager, SlowWindowManager::Look look = SlowWindowManager::Look::HoldsOnly) {
    auto run = std::make_unique<GameOnItsServer>();
    run->game = std::make_unique<GameRun>(VELMORA_BINARY, dir_.File(name));
    GameRun& game = *run->game;
    std::filesystem::create_directories(game.Folder() + "/save");
    EXPECT_TRUE(sampledata::WriteSampleGame(game.Folder()));
    EXPECT_TRUE(gametest::WriteScreenModeSettings(game.Folder(), 32));  // "full" in the options
    EXPECT_TRUE(run->server.Start()) << "Xvfb starts";
    if (slowManager) {
      EXPECT_TRUE(run->manager.Start(run->server.Display(), look)) << "the manager holds the display";
    }
    game.Env("SDL_VIDEODRIVER=x11").Env("DISPLAY=" + run->server.Display());
    game.Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1").Env("VELMORA_HEADLESS=");
    InputScript script;
    script.ToTitleMenu();
    game.Input(script);
    EXPECT_TRUE(game.Start());
    return run;
  }
  // Whether the game's window covers the whole 1024x768 screen and shows a picture over all of
  // it, read back from the screen (each quarter of it mostly not black).
  static bool FillsTheScreenWithAPicture(const std::string& display, std::string* seen) {
    const std::string window = GameWindow(display);
    *seen = window.empty() ? "no window" : OnDisplay(display, std::string(VELMORA_XDOTOOL) + " getwindowgeometry " + window);
    if (seen->find("Position: 0,0") == std::string::npos || seen->find("Geometry: 1024x768") == std::string::npos)
      return false;
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<uint32_t> screen;
    int width = 0, height = 0;
    const bool captured = platform::testing::CaptureScreen(&screen, &width, &height);
    unsetenv("DISPLAY");
    if (!captured || width != 1024 || height != 768) return false;
    for (int quarter = 0; quarter < 4; ++quarter) {
      int lit = 0, samples = 0;
      for (int y = (quarter / 2) * 384; y < (quarter / 2 + 1) * 384; y += 8)
        for (int x = (quarter % 2) * 512; x < (quarter % 2 + 1) * 512; x += 8) {
          ++samples;
          if ((screen[static_cast<size_t>(y) * width + x] & 0xF0F0F0) != 0) ++lit;
        }
      if (lit * 2 < samples) {
        *seen += " quarter " + std::to_string(quarter) + " black";
        return false;
      }
    }
    return true;
  }
  // The display modes the game switched to, in order.
  static std::vector<std::string> DisplayModes(const GameRun& game) {
    std::vector<std::string> modes;
    for (const std::string& line : game.TraceLines())
      if (line.rfind("display mode", 0) == 0) modes.push_back(line);
    return modes;
  }
  // The start's own switch: the desktop's mode, then full screen.
  static std::vector<std::string> StartsModes() { return {"display mode 0", "display mode 32"}; }
  static void ExpectFullScreenWithItsPicture(GameOnItsServer& run) {
    std::string seen;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return FillsTheScreenWithAPicture(run.server.Display(), &seen); }, 60))
        << seen << "\n" << run.game->LogText();
    EXPECT_EQ(DisplayModes(*run.game), StartsModes()) << "full screen was never left";
    ASSERT_EQ(kill(run.game->Pid(), SIGTERM), 0);
    ExpectClosedThroughTheExitSaves(*run.game, "WinMain() SIGTERMを受けたため終了します。");
  }
};

TEST_F(FullScreenStartPlayTest, WithNoWindowManager) {
  auto run = StartInFullScreen("nomanager", false);
  ASSERT_TRUE(run->game->WaitForTrace("scene title menu", 120)) << run->game->LogText() << run->game->Stderr();
  ExpectFullScreenWithItsPicture(*run);
}

// The manager holds the window's map through the start, then maps it and leaves.
TEST_F(FullScreenStartPlayTest, BehindAManagerHoldingTheMap) {
  auto run = StartInFullScreen("held", true);
  ASSERT_TRUE(run->game->WaitForTrace("scene title menu", 120))
      << "the start goes on behind the held window\n" << run->game->LogText() << run->game->Stderr();
  EXPECT_GE(run->manager.Held(), 1) << "the manager holds the window's map";
  run->manager.Release();
  ExpectFullScreenWithItsPicture(*run);
}

// The manager takes the window up while it still holds its map, as one held up by a load does once
// it runs again: SDL takes the change of state of a window not yet mapped for a minimise, which
// is not the user's.
TEST_F(FullScreenStartPlayTest, BehindAManagerTakingTheWindowUpBeforeItsMap) {
  auto run = StartInFullScreen("takenup", true, SlowWindowManager::Look::TakesUpState);
  GameRun& game = *run->game;
  // A minimise taken for the user's ends full screen, and the game does not go on while its window
  // is iconified: the wait ends at either.
  std::vector<std::string> modes;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        modes = DisplayModes(game);
        return modes.size() > StartsModes().size() || game.Logged("scene title menu") || !game.Running();
      },
      120))
      << "the start goes on behind the held window\n" << game.LogText() << game.Stderr();
  EXPECT_EQ(modes, StartsModes()) << "full screen was never left";
  EXPECT_GE(run->manager.Held(), 1) << "the manager holds the window's map";
  run->manager.Release();
  ExpectFullScreenWithItsPicture(*run);
}

}  // namespace
