#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/WaitUntil.h"

extern char** environ;

namespace testsupport {

bool XServer::Start(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (m_Pid > 0 || pipe(fds) != 0) return false;
  std::vector<std::string> all = {program, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"};
  if (std::find(args.begin(), args.end(), "-screen") == args.end())
    all.insert(all.end(), {"-screen", "0", "640x480x24"});
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const bool spawned = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (!spawned) m_Pid = -1;
  // The server writes its number once it takes clients; the pipe ends without one if it fails.
  std::string number;
  bool ended = false;
  WaitUntil([&] {
    pollfd ready{fds[0], POLLIN, 0};
    if (!spawned || poll(&ready, 1, 0) <= 0) return !spawned;
    char c;
    ended = read(fds[0], &c, 1) != 1 || c == '\n';
    if (!ended) number += c;
    return ended;
  });
  close(fds[0]);
  m_Display = ended && !number.empty() ? ":" + number : "";
  return !m_Display.empty();
}

void XServer::End(int signal) {
  if (m_Pid <= 0) return;
  kill(m_Pid, signal);
  waitpid(m_Pid, nullptr, 0);
  m_Pid = -1;
}

}  // namespace testsupport
