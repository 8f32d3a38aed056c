/*
 * Starts a program with its output redirected into files, waits for its end and compares its
 * answer and the files around it with what a test expects. Each case gets a new current folder,
 * which the child inherits, so a file the tool writes by a relative path shows up as a difference
 * between the snapshots taken before and after the run.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

extern char** environ;

namespace testsupport {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramRun run;
  // The streams go to files outside the current folder, so they never count as what it wrote.
  TempDir streams(false);
  const std::string outPath = streams.File("out");
  const std::string errPath = streams.File("err");
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // argv points into the strings of words, so words must not grow or change until the spawn is
  // done; the list ends in a null pointer.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  // posix_spawn does not search PATH, and a relative program is looked up from the current folder,
  // which ExpectArgumentsAnswered has changed by then.
  const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return run;
  int status = 0;
  pid_t waited = 0;
  // A signal can interrupt the wait with EINTR while the child still runs, so it is taken up
  // again.
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == child && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.out = ReadFileBytes(outPath);
  run.err = ReadFileBytes(errPath);
  return run;
}

std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty map instead of an
  // exception. A file b in folder a gives "a/" with "" and "a/b" with its bytes.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    const std::string name = std::filesystem::relative(entry.path(), folder, error).string();
    if (entry.is_directory(error))
      contents[name + "/"] = "";
    else
      contents[name] = ReadFileBytes(entry.path().string());
  }
  return contents;
}

void ExpectArgumentsAnswered(const std::string& program, const std::string& usage,
                             const std::vector<ArgumentCase>& cases, const std::string& also,
                             const std::function<void()>& arrange) {
  const std::string name = std::filesystem::path(program).filename().string();
  for (const ArgumentCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(name + shown);
    // Made before arrange runs, so that arrange's relative paths land in it and the first snapshot
    // includes them.
    TempDir current;
    if (arrange) arrange();
    const std::map<std::string, std::string> before = FolderSnapshot(current.Path());
    const std::map<std::string, std::string> alsoBefore = also.empty() ? before : FolderSnapshot(also);
    const ProgramRun run = RunProgram(program, c.arguments);
    EXPECT_EQ(run.exitStatus, c.status);
    if (c.refusal == nullptr) {
      // rfind from position 0 can match only at the start: 0 means the output begins with usage,
      // and more text may follow it.
      EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind(c.refusal + usage, 0), 0u) << run.err;
    }
    EXPECT_EQ(FolderSnapshot(current.Path()), before);
    if (!also.empty()) {
      EXPECT_EQ(FolderSnapshot(also), alsoBefore);
    }
  }
}

}  // namespace testsupport
