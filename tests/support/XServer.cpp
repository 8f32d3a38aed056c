/*
 * Starts and ends a throwaway X server, and stands in for one that takes connections but never
 * replies. Start spawns the server and reads the display number it chose from a pipe; End signals
 * and reaps it. SilentDisplay binds a listener in its constructor and hands it to a thread running
 * Accept, which keeps each connection open until the destructor stops the thread through a second
 * pipe. The list of connections is shared between that thread and Taken, under m_Lock.
 */
#include "tests/support/XServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/WaitUntil.h"

extern char** environ;

namespace testsupport {

bool XServer::Start(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (m_Pid > 0 || pipe(fds) != 0) return false;
  // The write end is inherited by the server under the same descriptor number, so that number can
  // be passed on its command line.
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
  // With the parent's copy still open, the read end would never report the end of the pipe when
  // the server dies.
  close(fds[1]);
  if (!spawned) m_Pid = -1;
  // The server writes its number once it takes clients; the pipe ends without one if it fails.
  std::string number;
  bool ended = false;
  WaitUntil([&] {
    pollfd ready{fds[0], POLLIN, 0};
    // A failed spawn stops the wait at once with ended still false. The zero timeout leaves the
    // waiting to WaitUntil, whose deadline then holds for a silent server too.
    if (!spawned || poll(&ready, 1, 0) <= 0) return !spawned;
    char c;
    // One byte is taken per call: "99\n" gives ":99", while a closed pipe ends the wait with no
    // digits and so no display.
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
  // Forgetting the pid makes a second End harmless and lets Start run again.
  m_Pid = -1;
}

SilentDisplay::SilentDisplay(Way way) {
  if (pipe2(m_Stop, O_CLOEXEC) != 0) return;
  // Numbers far above those the tests' servers take; one another test holds is passed over.
  for (int number = 4100; number < 4400 && m_Listener < 0; ++number) {
    const std::string n = std::to_string(number);
    int fd = -1;
    if (way == Way::kUnixSocket) {
      const std::string path = "/tmp/.X11-unix/X" + n;
      if (access(path.c_str(), F_OK) == 0 || access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0) continue;
      mkdir("/tmp/.X11-unix", 01777);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The path must leave room for a terminating zero, which the cleared address supplies.
      if (path.size() >= sizeof address.sun_path) continue;
      path.copy(address.sun_path, path.size());
      fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        m_Path = path;
        m_Display = ":" + n;
      }
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        m_Display = "localhost:" + n;
    }
    if (!m_Display.empty() && listen(fd, 16) == 0) {
      m_Listener = fd;
    } else {
      // m_Path is set only after this object's own bind, so another server's socket file is never
      // removed here.
      if (!m_Path.empty()) unlink(m_Path.c_str());
      m_Path.clear();
      m_Display.clear();
      if (fd >= 0) close(fd);
    }
  }
  if (m_Listener >= 0) m_Thread = std::thread([this] { Accept(); });
}

SilentDisplay::~SilentDisplay() {
  if (m_Thread.joinable()) {
    const char byte = 0;
    if (write(m_Stop[1], &byte, 1) != 1) {
    }
    // Only after the join may m_Taken be read without the lock and the listener closed.
    m_Thread.join();
  }
  for (int fd : m_Taken) close(fd);
  if (m_Listener >= 0) close(m_Listener);
  if (!m_Path.empty()) unlink(m_Path.c_str());
  for (int fd : m_Stop)
    if (fd >= 0) close(fd);
}

int SilentDisplay::Taken() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return static_cast<int>(m_Taken.size());
}

void SilentDisplay::Accept() {
  for (;;) {
    pollfd fds[2] = {{m_Listener, POLLIN, 0}, {m_Stop[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // The stop pipe is looked at before the listener, so waiting clients cannot delay the end.
    if (fds[1].revents != 0) return;
    const int taken = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (taken < 0) continue;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Taken.push_back(taken);
  }
}

}  // namespace testsupport
