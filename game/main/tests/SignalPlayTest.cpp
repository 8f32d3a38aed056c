// The signals that end a player's session, sent to the real program from outside: a logout or
// shutdown (SIGTERM), the terminal going (SIGHUP), Ctrl+C (SIGINT). Each is the window's close, so
// the program leaves through its exit saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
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
#include "platform/window/MessageBox.h"
#include "tests/support/ForkSafety.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XServer.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::GameRun;
using testsupport::InputScript;

const std::vector<std::string> kExitSaves = {"save00.sav", "read.sav", "cfg.sav"};

// The CPU-seconds a run may use before it is given up on: the way to the title menu under the
// sanitizers, with room to spare.
constexpr int kRunSeconds = 300;

// Runs body with the game folder as the working folder (the game's files name themselves from it).
template <class Body>
void InGameFolder(const std::string& folder, Body body) {
  char* previous = get_current_dir_name();
  ASSERT_EQ(chdir(folder.c_str()), 0);
  body();
  ASSERT_NE(previous, nullptr);
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Sends the signal to the run's own process, never to a pid of -1 (every process of the user).
void Send(const GameRun& run, int number) {
  ASSERT_GT(run.Pid(), 0);
  ASSERT_EQ(kill(run.Pid(), number), 0);
}

class SignalPlayTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameRun> Game(const std::string& name) {
    const std::string folder = dir_.File(name);
    std::filesystem::create_directories(folder);
    return std::make_unique<GameRun>(VELMORA_BINARY, folder);
  }
  // The three exit saves are there and read back whole through the game's own readers; a
  // noticeSeen of -1 is not looked at.
  static void ExpectExitSavesWhole(const std::string& folder, int noticeSeen) {
    for (const std::string& name : kExitSaves) EXPECT_TRUE(Exists(folder + "/save/" + name)) << name;
    InGameFolder(folder, [&] {
      CConfigData config;
      config.SetAutoSave(false);
      EXPECT_TRUE(config.Load()) << "save\\cfg.sav is whole";
      if (noticeSeen >= 0) {
        EXPECT_EQ(config.m_NoticeSeen, noticeSeen) << "the session's settings";
      }
      CSaveData save;
      EXPECT_TRUE(save.Load("save\\save00.sav")) << "the suspended game is whole";
      CReadRangeTable read;
      EXPECT_TRUE(read.Load("save\\read.sav")) << "the read marks are whole";
    });
  }
  testsupport::TempDir dir_;
};

// The sample game at its title menu, the notice shown whole on this first run: SIGTERM, and a
// second one once the first is logged, as a session's end repeats it while the saves are written.
// The program ends as closed: status 0, the settings with the notice seen, every save whole.
TEST_F(SignalPlayTest, ALogoutAtTheTitleMenuLeavesThroughTheExitSaves) {
  auto game = Game("sample");
  ASSERT_TRUE(sampledata::WriteSampleGame(game->Folder()));
  for (const std::string& name : kExitSaves) ASSERT_FALSE(Exists(game->Folder() + "/save/" + name)) << "the first run";
  InputScript script;
  script.ToTitleMenu();
  game->Input(script);
  ASSERT_TRUE(game->Start());
  ASSERT_TRUE(game->WaitForTrace("scene title menu")) << game->LogText();

  Send(*game, SIGTERM);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return game->Logged("WinMain() SIGTERMを受けたため終了します。") || !game->Running(); },
                                     600));
  if (game->Running()) Send(*game, SIGTERM);
  EXPECT_EQ(game->Wait(kRunSeconds), 0) << game->Stderr();

  EXPECT_TRUE(game->Logged("WinMain() SIGTERMを受けたため終了します。")) << game->LogText();
  EXPECT_EQ(game->FailureLines({"CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。"}),
            std::vector<std::string>{})
      << "a first run's settings are the defaults, and nothing else went wrong";
  EXPECT_EQ(game->SanitizerReport(), "");
  ExpectExitSavesWhole(game->Folder(), 1);
}

// Each signal of a session's end, in a folder without game data (the frame loop runs all the
// same): the one line naming it, then the normal exit.
TEST_F(SignalPlayTest, EachSignalOfASessionsEndIsTheWindowsClose) {
  const struct {
    int number;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
  std::vector<std::unique_ptr<GameRun>> games;
  for (const auto& c : cases) {
    games.push_back(Game(c.name));
    ASSERT_TRUE(games.back()->Start());
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    GameRun& game = *games[i];
    ASSERT_TRUE(game.WaitForTrace("scene boot")) << "the frame loop runs";
    Send(game, cases[i].number);
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    GameRun& game = *games[i];
    EXPECT_EQ(game.Wait(kRunSeconds), 0) << game.Stderr();
    EXPECT_TRUE(game.Logged(std::string("WinMain() ") + cases[i].name + "を受けたため終了します。")) << game.LogText();
    ExpectExitSavesWhole(game.Folder(), -1);
  }
}

// The exit saves cannot be written (a folder stands in each file's place): after a signal the
// player is told as after a click on the close button, and the exit status says it failed.
TEST_F(SignalPlayTest, ExitSavesThatCannotBeWrittenAfterASignalAreShownAndFailTheExit) {
  auto game = Game("unwritable");
  for (const std::string& name : kExitSaves)
    ASSERT_TRUE(std::filesystem::create_directories(game->Folder() + "/save/" + name));
  const std::string boxes = dir_.File("boxes.txt");
  game->Env("VELMORA_MESSAGEBOX_LOG=" + boxes);
  ASSERT_TRUE(game->Start());
  ASSERT_TRUE(game->WaitForTrace("scene boot"));
  Send(*game, SIGTERM);
  EXPECT_EQ(game->Wait(kRunSeconds), 1);
  const std::vector<platform::RecordedMessageBox> shown = platform::ReadMessageBoxLog(boxes);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
  for (const std::string& name : kExitSaves) {
    EXPECT_NE(shown[0].text.find("save\\" + name), std::string::npos) << name << " in " << shown[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(game->Folder() + "/save/" + name)) << name;
  }
  EXPECT_TRUE(game->Logged("CGameMain::~CGameMain() 終了時の保存に失敗しました。<save\\cfg.sav>"));
}

// A FIFO in the settings' or the suspended game's place: opened for a read, it would hold the
// start until a writer came, where no signal ends the wait. It is named in the log and never
// opened; the game starts on its defaults as it does without the file, a logout still closes it,
// and the FIFO is left as it is, that save counted as failed.
TEST_F(SignalPlayTest, AFifoInASavesPlaceHoldsNeitherTheStartNorTheExit) {
  const std::string why = "ファイルの場所にファイルでないもの(FIFOや装置)があります";
  const struct {
    const char* name;
    std::string loaded;
  } cases[] = {
      {"cfg.sav", "CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<save\\cfg.sav> " + why},
      {"save00.sav", "CSaveData::Load() セーブデータが読み込めないため初期化します。<save\\save00.sav> " + why},
  };
  std::vector<std::unique_ptr<GameRun>> games;
  for (const auto& c : cases) {
    games.push_back(Game(c.name));
    GameRun& game = *games.back();
    ASSERT_TRUE(std::filesystem::create_directories(game.Folder() + "/save"));
    ASSERT_EQ(mkfifo((game.Folder() + "/save/" + c.name).c_str(), 0600), 0);
    game.Env("VELMORA_MESSAGEBOX_LOG=" + game.File("boxes.txt"));
    ASSERT_TRUE(game.Start());
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    GameRun& game = *games[i];
    ASSERT_TRUE(game.WaitForTrace("scene boot")) << "the start went on\n" << game.LogText();
    EXPECT_TRUE(game.Logged(cases[i].loaded)) << game.LogText();
    Send(game, SIGTERM);
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    GameRun& game = *games[i];
    EXPECT_EQ(game.Wait(kRunSeconds), 1) << game.Stderr();
    EXPECT_TRUE(game.Logged("WinMain() SIGTERMを受けたため終了します。")) << game.LogText();
    EXPECT_TRUE(game.Logged(std::string("CGameMain::~CGameMain() 終了時の保存に失敗しました。<save\\") + cases[i].name + ">"))
        << game.LogText();
    EXPECT_TRUE(std::filesystem::is_fifo(game.Folder() + "/save/" + cases[i].name));
    for (const std::string& name : kExitSaves) {
      if (name == cases[i].name) continue;
      EXPECT_TRUE(Exists(game.Folder() + "/save/" + name)) << name;
    }
    EXPECT_EQ(platform::ReadMessageBoxLog(game.File("boxes.txt")).size(), 1u);
    EXPECT_EQ(game.SanitizerReport(), "");
  }
}

// The settings cannot be written at the end (a FIFO in their place) and the game is closed by its
// user: the error box is up, on a real display (the suite runs again under a virtual X server;
// elsewhere it skips itself). A session's end then answers the box as its OK and the program
// ends, its box's process with it; SIGKILL of the program takes the box's process along too.
class SignalWithABoxUpTest : public SignalPlayTest {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::string(driver) != "x11" || std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "a box needs a real display";
    // The game is built as this test is: its box's process is a fork of it.
    if (!testsupport::AllocatorSafeAcrossFork()) GTEST_SKIP() << testsupport::kAllocatorNotForkSafe;
  }
  void TearDown() override {
    // Whatever failed, no box is left on the display.
    for (const testsupport::ProcessInfo& box : boxes_)
      if (testsupport::StillRuns(box)) kill(box.pid, SIGKILL);
  }
  // display: the X server it runs on, when not the test's own.
  std::unique_ptr<GameRun> GameClosedByItsUser(const std::string& name, const std::string& display = "") {
    auto game = Game(name);
    EXPECT_TRUE(std::filesystem::create_directories(game->Folder() + "/save"));
    EXPECT_EQ(mkfifo((game->Folder() + "/save/cfg.sav").c_str(), 0600), 0);
    game->Env("SDL_VIDEODRIVER=x11").Env("VELMORA_HEADLESS=");
    if (!display.empty()) game->Env("DISPLAY=" + display);
    game->Env("VELMORA_MESSAGEBOX_LOG=" + game->Folder() + "/boxes.log");
    InputScript script;
    script.At(10).Close();
    game->Input(script);
    EXPECT_TRUE(game->Start());
    return game;
  }
  // The box's process, once the program has shown it: the program's only child.
  testsupport::ProcessInfo BoxOf(GameRun& game) {
    std::vector<testsupport::ProcessInfo> children;
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
          if (!game.Running()) return true;
          if (!game.Logged("CGameMain::~CGameMain() 終了時の保存に失敗しました。<save\\cfg.sav>")) return false;
          children = testsupport::ChildrenOf(game.Pid());
          return !children.empty();
        },
        kRunSeconds))
        << game.LogText();
    EXPECT_EQ(children.size(), 1u) << game.LogText() << game.Stderr();
    if (children.empty()) return {};
    boxes_.push_back(children[0]);
    return children[0];
  }
  std::vector<testsupport::ProcessInfo> boxes_;
};

TEST_F(SignalWithABoxUpTest, ACloseSignalAnswersTheBoxAndTheProgramEndsWithIt) {
  const struct {
    int number;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGKILL, "SIGKILL"}};
  std::vector<std::unique_ptr<GameRun>> games;
  for (const auto& c : cases) games.push_back(GameClosedByItsUser(c.name));
  std::vector<testsupport::ProcessInfo> boxes;
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    boxes.push_back(BoxOf(*games[i]));
    ASSERT_GT(boxes.back().pid, 0);
    Send(*games[i], cases[i].number);
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    GameRun& game = *games[i];
    if (cases[i].number == SIGKILL) {
      EXPECT_EQ(game.Wait(kRunSeconds), -1);
    } else {
      EXPECT_EQ(game.Wait(kRunSeconds), 1) << "the save that failed is told in the status\n" << game.Stderr();
      EXPECT_EQ(game.SanitizerReport(), "");
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::StillRuns(boxes[i]); })) << "the box went with it";
  }
}

#if defined(VELMORA_XVFB)
// How many windows of this name the display shows; tree: what xwininfo printed.
int WindowsNamed(const std::string& display, const std::string& name, std::string& tree) {
  std::string& out = tree;
  out.clear();
  FILE* pipe = popen(("xwininfo -display " + display + " -root -tree 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return 0;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  int count = 0;
  for (size_t at = 0; (at = out.find("\"" + name + "\"", at)) != std::string::npos; ++at) ++count;
  return count;
}

// The X server ending while the error box is up (a logout that ends the server first): the box's
// process, a copy of the game, ends at once without the game's exit code, the box is recorded as
// answered OK, and the game ends with status 1. Several games on the one server, ended together.
TEST_F(SignalWithABoxUpTest, TheXServerEndingUnderTheBoxEndsItAndTheGame) {
  testsupport::XServer server;
  ASSERT_TRUE(server.Start(VELMORA_XVFB)) << "Xvfb starts";
  std::vector<std::unique_ptr<GameRun>> games;
  for (int i = 0; i < 4; ++i) games.push_back(GameClosedByItsUser("lost" + std::to_string(i), server.Display()));
  for (auto& game : games) {
    ASSERT_GT(BoxOf(*game).pid, 0);
  }
  // Each box's window is there: its process is past its start and waits on the server.
  // The error box's caption as the display names it, in UTF-8 (this file's strings are Shift-JIS).
  const char* kBoxCaption = reinterpret_cast<const char*>(u8"保存エラー");
  std::string tree;
  EXPECT_TRUE(testsupport::WaitUntil([&] { return WindowsNamed(server.Display(), kBoxCaption, tree) == 4; }))
      << tree;
  server.End();
  for (size_t i = 0; i < games.size(); ++i) {
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::StillRuns(boxes_[i]); }))
        << "the box's process of game " << i << " ended with its server";
    // Else it is ended here, so the game's wait for it ends.
    if (testsupport::StillRuns(boxes_[i])) kill(boxes_[i].pid, SIGKILL);
  }
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    GameRun& game = *games[i];
    EXPECT_EQ(game.Wait(kRunSeconds), 1) << "the save that failed is told in the status\n" << game.Stderr();
    EXPECT_EQ(game.SanitizerReport(), "");
    auto recorded = platform::ReadMessageBoxLog(game.Folder() + "/boxes.log");
    EXPECT_EQ(recorded.size(), 1u);
    if (!recorded.empty()) {
      EXPECT_EQ(recorded[0].answer, IDOK);
    }
  }
}
#endif

}  // namespace
