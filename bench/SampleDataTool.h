// The sample data written by the generator's own program, its output silenced: linked in, the
// generator's movie encoder would bring FFmpeg's libraries into the benchmark's process, and
// what it times would no longer be the game alone. The program's path comes from the build
// (VELMORA_SAMPLE_DATA_PROGRAM).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace bench {

inline bool WriteSampleDataWithTool(const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = VELMORA_SAMPLE_DATA_PROGRAM;
  std::string target = folder;
  char* args[] = {program.data(), target.data(), nullptr};
  pid_t child = 0;
  int status = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
