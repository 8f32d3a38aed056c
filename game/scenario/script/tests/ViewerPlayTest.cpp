// The real program in its viewer mode on the sample data, headless: the listed scripts play to
// their end, what ran is kept in save\read.sav, and the program ends by itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/scenario/script/ReadRangeTable.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

// The program in folder with its arguments and environment; one runtime folder for every run,
// so a second copy meets the first one's instance lock.
std::unique_ptr<testsupport::GameRun> Game(const std::string& folder, const std::vector<std::string>& args,
                                           const std::vector<std::string>& env) {
  auto run = std::make_unique<testsupport::GameRun>(VELMORA_BINARY, folder);
  for (const std::string& arg : args) run->Arg(arg);
  for (const std::string& entry : env) run->Env(entry);
  return run;
}

int RunGame(const std::string& folder, std::vector<std::string> args, const std::vector<std::string>& env,
            int seconds) {
  return Game(folder, args, env)->Run(seconds);
}

// The log after its header line, made UTF-8-free of any doubt: the raw Shift-JIS bytes.
std::string LogBody(const std::string& folder) {
  std::string log = testsupport::ReadFileBytes(folder + "/log.txt");
  return log.size() > 53 ? log.substr(53) : "";
}

class ViewerPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Game = m_Dir.File("game");
    ASSERT_TRUE(sampledata::WriteSampleGame(m_Game));
    mkdir(m_Dir.File("runtime").c_str(), 0700);
  }
  std::vector<std::string> Env() {
    return {"SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
            "VELMORA_HEADLESS=1",
            "XDG_RUNTIME_DIR=" + m_Dir.File("runtime"),
            "XDG_DATA_HOME=" + m_Dir.File("data"),
            "XDG_CONFIG_HOME=" + m_Dir.File("config")};
  }
  std::unique_ptr<CReadRangeTable> ReadRanges() {
    auto table = std::make_unique<CReadRangeTable>();
    char* previous = get_current_dir_name();
    EXPECT_EQ(chdir(m_Game.c_str()), 0);
    EXPECT_TRUE(table->Load("save\\read.sav"));
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
    return table;
  }
  testsupport::TempDir m_Dir{false};
  std::string m_Game;
};

// A first run has no settings yet; a suspended game that was never saved is no error.
const std::string kFirstRunLines =
    "CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<save\\cfg.sav>\r\n";

// The main game screen names each script it plays.
std::string PlayLine(const std::string& script) { return "スクリプト再生:" + script + "\r\n"; }

TEST_F(ViewerPlayTest, TwoListedScriptsPlayToTheirEndAndTheProgramEnds) {
  // A comment, a blank line, one script loose and one from scr.pak; the list ends in a line
  // break, so the text's terminating zero stands on a line of its own.
  const std::string list = m_Dir.File("list.txt");
  testsupport::WriteFileBytes(list, std::string("// two scripts\r\n") + sampledata::kForwardLinkScript + "\r\n\r\n" +
                                        sampledata::kFlowScript + "\r\n");
  EXPECT_EQ(RunGame(m_Game, {"--viewer", list}, Env(), 120), 0);
  EXPECT_EQ(LogBody(m_Game),
            kFirstRunLines + PlayLine(sampledata::kForwardLinkScript) + PlayLine(sampledata::kFlowScript))
      << "nothing failed";
  std::unique_ptr<CReadRangeTable> ranges = ReadRanges();
  EXPECT_TRUE(ranges->IsScriptRead(sampledata::kForwardLinkScript));
  EXPECT_TRUE(ranges->IsScriptRead(sampledata::kFlowScript));
  EXPECT_TRUE(ranges->IsRead(sampledata::kFlowScript, 3));
  EXPECT_EQ(ranges->GetEntries().size(), 2u);

  // Read ranges outlive the run: a second run with an empty list keeps them.
  testsupport::WriteFileBytes(list, "");
  EXPECT_EQ(RunGame(m_Game, {"--viewer", list}, Env(), 120), 0);
  EXPECT_EQ(ReadRanges()->GetEntries().size(), 2u);
}

// Every picture, effect, sound, wait and flow command of the samples has its handler in the
// program: both scripts run from their first command to their last with nothing logged.
TEST_F(ViewerPlayTest, TheCommandSamplesPlayFromTheirFirstToTheirLastCommand) {
  const std::string list = m_Dir.File("list.txt");
  testsupport::WriteFileBytes(list, std::string(sampledata::kPictureCommandScript) + "\r\n" +
                                        sampledata::kSoundCommandScript + "\r\n");
  EXPECT_EQ(RunGame(m_Game, {"--viewer", list}, Env(), 120), 0);
  EXPECT_EQ(LogBody(m_Game), kFirstRunLines + PlayLine(sampledata::kPictureCommandScript) +
                                PlayLine(sampledata::kSoundCommandScript))
      << "no command failed";
  std::unique_ptr<CReadRangeTable> ranges = ReadRanges();
  for (const char* script : {sampledata::kPictureCommandScript, sampledata::kSoundCommandScript}) {
    EXPECT_TRUE(ranges->IsScriptRead(script)) << script;
    EXPECT_TRUE(ranges->IsRead(script, 3)) << script << ": the first command after the start";
  }
  EXPECT_TRUE(ranges->IsRead(sampledata::kPictureCommandScript, sampledata::PictureCommandMarks().back().id));
  EXPECT_TRUE(ranges->IsRead(sampledata::kSoundCommandScript, sampledata::SoundCommandMarks().back().id + 2))
      << "the last command";
}

TEST_F(ViewerPlayTest, WithoutAnyoneToAnswerTheDialogTheProgramEnds) {
  EXPECT_EQ(RunGame(m_Game, {"viewer"}, Env(), 120), 0);
  EXPECT_EQ(LogBody(m_Game), kFirstRunLines);
  EXPECT_TRUE(ReadRanges()->GetEntries().empty()) << "read.sav is still written";
  struct stat st {};
  EXPECT_EQ(stat((m_Game + "/save/cfg.sav").c_str(), &st), 0);
}

TEST_F(ViewerPlayTest, AListThatCannotBeReadEndsTheProgramWithALine) {
  EXPECT_EQ(RunGame(m_Game, {"--viewer", m_Dir.File("missing.txt")}, Env(), 120), 0);
  EXPECT_NE(LogBody(m_Game).find("CGameMain::Main() 再生リストを開けません。"), std::string::npos);
}

TEST_F(ViewerPlayTest, StartedByTheScriptToolTheProgramPlaysTheNamedScriptsAndEnds) {
  EXPECT_EQ(
      RunGame(m_Game, {"SCRIPT_TOOL_EXECUTE", sampledata::kFlowScript, "", sampledata::kForwardLinkScript}, Env(), 120),
      0);
  EXPECT_EQ(LogBody(m_Game), kFirstRunLines + PlayLine(sampledata::kFlowScript));
  std::unique_ptr<CReadRangeTable> ranges = ReadRanges();
  EXPECT_TRUE(ranges->IsScriptRead(sampledata::kFlowScript));
  EXPECT_FALSE(ranges->HasEntry(sampledata::kForwardLinkScript)) << "the scripts end at the empty argument";
}

TEST_F(ViewerPlayTest, ARefusedSecondCopyLeavesTheRunningGamesPresenceInTheBlock) {
  const std::string second = m_Dir.File("second");
  mkdir(second.c_str(), 0700);
  std::vector<std::string> env = Env();
  // Long enough for a slow start of the second copy on a busy machine.
  env.emplace_back("VELMORA_TEST_QUIT_AFTER_FRAMES=1800");
  auto first = Game(m_Game, {}, env);
  ASSERT_TRUE(first->Start());
  // The block lives in the games' runtime folder; the test opens it as the tool would.
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", m_Dir.File("runtime").c_str(), 1);
  CSharedMemory block;
  bool present = false;
  // The game flags itself before its first scene, holding the block's mutex for at most a short
  // wait: the block is read once the game is past that, so the test never holds it then.
  testsupport::WaitUntil([&] { return first->Logged("scene boot") || !first->Running(); }, 60);
  testsupport::WaitUntil([&] {
    if (block.Open(scripttool::kMappingName)) {
      auto* view = static_cast<const uint8_t*>(block.Map());
      present = view != nullptr && view[scripttool::kGamePresent] == 1;
      block.Unmap();
    }
    return present || !first->Running();
  }, 60);
  EXPECT_TRUE(present) << "the running game flags itself";
  EXPECT_EQ(RunGame(second, {"SCRIPT_TOOL_EXECUTE"}, Env(), 60), 0) << "the second copy is refused";
  auto* view = static_cast<const uint8_t*>(block.Map());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[scripttool::kGamePresent], 1) << "and has not cleared the first one's presence";
  EXPECT_EQ(view[scripttool::kToolModeAck], 0);
  EXPECT_EQ(view[scripttool::kGameEnded], 0);
  block.Unmap();
  block.Close();
  if (saved != nullptr)
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(first->Wait(120), 0);
}

}  // namespace
