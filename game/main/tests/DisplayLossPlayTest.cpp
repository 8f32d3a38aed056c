// The display lost under the real program, on an X server of the test's own: the server ended (a
// logout or shutdown ends it, often before any signal comes) and the game's window destroyed from
// outside (as xdotool windowclose does). Each is the window's close, so the program leaves through
// its exit saves with a line saying why. Built only where the build found Xvfb and xdotool.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/scenario/script/ReadRangeTable.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

extern char** environ;

namespace {

using testsupport::GameRun;
using testsupport::InputScript;

constexpr int kLossRunSeconds = 300;

// An Xvfb of the test's own on a display number it picks itself (-displayfd), ended by the test.
class XServer {
 public:
  ~XServer() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
  }
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {VELMORA_XVFB, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&m_Pid, VELMORA_XVFB, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned) {
      m_Pid = -1;
      close(fds[0]);
      return false;
    }
    // The server writes its number once it accepts clients.
    std::string number;
    testsupport::WaitUntil(
        [&] {
          pollfd ready{fds[0], POLLIN, 0};
          if (poll(&ready, 1, 0) <= 0) return false;
          char c;
          const ssize_t got = read(fds[0], &c, 1);
          if (got <= 0) return true;
          if (c == '\n') return true;
          number += c;
          return false;
        },
        120);
    close(fds[0]);
    m_Display = number.empty() ? "" : ":" + number;
    return !m_Display.empty();
  }
  // As a session's end ends it.
  void End() {
    if (m_Pid <= 0) return;
    kill(m_Pid, SIGTERM);
    waitpid(m_Pid, nullptr, 0);
    m_Pid = -1;
  }
  const std::string& Display() const { return m_Display; }

 private:
  pid_t m_Pid = -1;
  std::string m_Display;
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

class DisplayLossPlayTest : public ::testing::Test {
 protected:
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
  // The program ended as closed: status 0, the line, and the three exit saves whole, read back
  // through the game's own readers.
  static void ExpectClosedThroughTheExitSaves(GameRun& game, const std::string& line) {
    EXPECT_EQ(game.Wait(kLossRunSeconds), 0) << game.Stderr();
    EXPECT_TRUE(game.Logged(line)) << game.LogText();
    EXPECT_EQ(game.SanitizerReport(), "");
    for (const char* name : {"save00.sav", "read.sav", "cfg.sav"})
      EXPECT_TRUE(std::filesystem::exists(game.Folder() + "/save/" + name)) << name;
    char* previous = get_current_dir_name();
    ASSERT_EQ(chdir(game.Folder().c_str()), 0);
    CConfigData config;
    config.SetAutoSave(false);
    EXPECT_TRUE(config.Load()) << "save\\cfg.sav is whole";
    EXPECT_EQ(config.m_NoticeSeen, 1) << "the session's settings";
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

}  // namespace
