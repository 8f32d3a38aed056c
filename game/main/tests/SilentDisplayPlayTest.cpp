// A display that takes the connection and never answers, as a stopped X server or a forwarded
// connection whose link died: the game waits for it at most its bounds, given small here through
// the program's own settings for tests, and ends as it would without a display.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/MessageBox.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

namespace {

using testsupport::GameRun;
using testsupport::SilentDisplay;

constexpr int kSilentRunSeconds = 300;
constexpr const char* kSilentStartFailed = "CAppBase::ThreadProc() ウィンドウ作成に失敗しました";

class SilentDisplayPlayTest : public ::testing::Test {
 protected:
  // A player's start (no run without a picture asked for) on the silent display, in a folder of
  // its own; driver: SDL_VIDEODRIVER, or unset.
  std::unique_ptr<GameRun> Game(const std::string& name, const SilentDisplay& display, const char* driver) {
    EXPECT_FALSE(display.Display().empty()) << "the listener listens";
    const std::string folder = dir_.File(name);
    std::filesystem::create_directories(folder);
    auto game = std::make_unique<GameRun>(VELMORA_BINARY, folder);
    game->Env("VELMORA_HEADLESS=").Env("DISPLAY=" + display.Display());
    if (driver != nullptr) {
      game->Env(std::string("SDL_VIDEODRIVER=") + driver);
    } else {
      game->Unset("SDL_VIDEODRIVER");
    }
    return game;
  }
  testsupport::TempDir dir_;
};

// Over a Unix socket and over TCP, with SDL's X11 driver named or none: the start ends with
// status 1 and its line, as with no display, once the server's bound has passed.
TEST_F(SilentDisplayPlayTest, TheStartEndsWithALineAsWithoutADisplay) {
  SilentDisplay socket(SilentDisplay::Way::kUnixSocket);
  SilentDisplay tcp(SilentDisplay::Way::kTcp);
  const struct {
    const char* name;
    const SilentDisplay& display;
    const char* driver;
  } cases[] = {{"socket", socket, nullptr}, {"socket-x11", socket, "x11"}, {"tcp", tcp, nullptr}, {"tcp-x11", tcp, "x11"}};
  std::vector<std::unique_ptr<GameRun>> games;
  for (const auto& c : cases) {
    games.push_back(Game(c.name, c.display, c.driver));
    games.back()->Env("VELMORA_TEST_DISPLAY_BOUND_MS=300");
    ASSERT_TRUE(games.back()->Start());
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    GameRun& game = *games[i];
    EXPECT_EQ(game.Wait(kSilentRunSeconds), 1) << game.Stderr();
    EXPECT_NE(game.Stderr().find("velmora: no display to show the window on (the X server did not answer within 300 ms)"),
              std::string::npos)
        << game.Stderr();
    EXPECT_TRUE(game.Logged(kSilentStartFailed)) << game.LogText();
    EXPECT_EQ(game.SanitizerReport(), "");
  }
  EXPECT_GE(socket.Taken(), 1) << "the program reached the listener";
  EXPECT_GE(tcp.Taken(), 1) << "the program reached the listener";
}

// The window's making held past the start's bound (the server's bound set far longer): the start
// is given up with status 1 and a line, though the window's thread still waits.
TEST_F(SilentDisplayPlayTest, AStartPastItsBoundEndsWithALine) {
  SilentDisplay display(SilentDisplay::Way::kUnixSocket);
  auto game = Game("late", display, "x11");
  game->Env("VELMORA_TEST_DISPLAY_BOUND_MS=3600000").Env("VELMORA_TEST_WINDOW_BOUND_MS=300");
  ASSERT_TRUE(game->Start());
  EXPECT_EQ(game->Wait(kSilentRunSeconds), 1) << game->Stderr();
  EXPECT_NE(game->Stderr().find("velmora: no window within 300 ms of the start; the start is given up"),
            std::string::npos)
      << game->Stderr();
  EXPECT_TRUE(game->Logged("CAppBase::Run() m_CreateWndEventがタイムアウトした")) << game->LogText();
  EXPECT_EQ(game->SanitizerReport(), "");
}

// A run without a picture (SDL's dummy or offscreen driver) beside a DISPLAY that never answers,
// and exit saves that cannot be written: the close signal's exit records their box, which answers
// its default, and the exit fails. Nothing opens the silent display.
TEST_F(SilentDisplayPlayTest, TheExitSavesBoxWithoutAPictureIsRecorded) {
  SilentDisplay display(SilentDisplay::Way::kUnixSocket);
  const char* const drivers[] = {"dummy", "offscreen"};
  std::vector<std::unique_ptr<GameRun>> games;
  for (const char* driver : drivers) {
    games.push_back(Game(driver, display, driver));
    GameRun& game = *games.back();
    for (const char* name : {"save00.sav", "read.sav", "cfg.sav"})
      ASSERT_TRUE(std::filesystem::create_directories(game.Folder() + "/save/" + name));
    game.Env("VELMORA_MESSAGEBOX_LOG=" + game.File("boxes.txt"));
    ASSERT_TRUE(game.Start());
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(drivers[i]);
    GameRun& game = *games[i];
    ASSERT_TRUE(game.WaitForTrace("scene boot")) << game.LogText() << game.Stderr();
    ASSERT_EQ(kill(game.Pid(), SIGTERM), 0);
    EXPECT_EQ(game.Wait(kSilentRunSeconds), 1) << game.Stderr();
    const std::vector<platform::RecordedMessageBox> boxes = platform::ReadMessageBoxLog(game.File("boxes.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_TRUE(game.Logged("CGameMain::~CGameMain() 終了時の保存に失敗しました。<save\\cfg.sav>")) << game.LogText();
  }
  EXPECT_EQ(display.Taken(), 0) << "no picture was asked for: the display was never opened";
}

}  // namespace
