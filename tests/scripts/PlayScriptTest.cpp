// The play script refuses, before it installs or builds anything, a folder that is not there or
// holds none of the game's data, and says which.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"

namespace {

struct ScriptRun {
  int status = -1;
  std::string output;
};

// The command under bash with the repository's scripts, stderr with stdout.
ScriptRun RunScript(const std::string& command) {
  ScriptRun run;
  const std::string line = "cd '" VELMORA_SOURCE_DIR "' && " + command + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ScriptRun CheckFolder(const std::string& folder) {
  return RunScript("bash -c 'source scripts/common.sh && check_game_folder \"$1\"' check '" + folder + "'");
}

TEST(PlayScript, AFolderThatIsNotThereIsNamedBeforeAnythingIsBuilt) {
  testsupport::TempDir dir;
  const std::string missing = dir.File("no such game");
  ScriptRun run = RunScript("bash scripts/play '" + missing + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "scripts/play: there is no folder " + missing + "\n");
}

TEST(PlayScript, OnlyAFolderHoldingADataFolderOrItsArchiveCounts) {
  struct Case {
    const char* entry;  // made in an otherwise empty folder; a trailing '/' makes a folder
    bool accepted;
  } cases[] = {
      {"", false},           {"readme.txt", false}, {"save/", false},   {"cfg/", true},  {"Scr/", true},
      {"BG.PAK", true},      {"voice.pak", true},   {"obj.bak", false}, {"sys", false},   {"bgmusic/", false},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir(false);
    std::string entry = c.entry;
    if (!entry.empty() && entry.back() == '/')
      mkdir(dir.File(entry).c_str(), 0700);
    else if (!entry.empty())
      testsupport::WriteFileBytes(dir.File(entry), "");
    ScriptRun run = CheckFolder(dir.Path());
    EXPECT_EQ(run.status, c.accepted ? 0 : 1) << c.entry;
    if (c.accepted)
      EXPECT_EQ(run.output, "") << c.entry;
    else
      EXPECT_EQ(run.output, "scripts/play: " + dir.Path() +
                                " holds none of the game's data folders (cfg scr bg obj sys bgm se voice hint_voice, "
                                "or their .pak archives)\n")
          << c.entry;
  }
}

}  // namespace
