/*
 * Runs the test binary a second time and holds the child's process id and the parent's ends of two
 * pipes. The parent calls Start, reads lines with ReadLine, lets the child go on with Release and
 * collects it with Wait. The free functions at the end are the child's half and use descriptors 0
 * and 3 directly. Release signals by closing a pipe; no byte is written towards the child.
 */
#include "tests/support/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace testsupport {

ChildProcess::~ChildProcess() {
  if (m_Pid > 0) {
    Kill();
    Wait();
  }
  if (m_ToChild >= 0) close(m_ToChild);
  if (m_FromChild >= 0) close(m_FromChild);
}

bool ChildProcess::Start(const std::string& test, const std::string& role) {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  self[length] = '\0';
  int toChild[2];
  int fromChild[2];
  // O_CLOEXEC keeps the parent's ends out of the child, which would otherwise hold its own stdin
  // open and miss Release. The copies made at 0 and 3 lose the flag.
  if (pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 3);

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  environment.push_back("VELMORA_TEST_CHILD=" + role);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  char* argv[] = {self, filter.data(), nullptr};
  int error = posix_spawn(&m_Pid, self, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With this copy of the write end left open, ReadLine would not see end of file when the child
  // exits.
  close(toChild[0]);
  close(fromChild[1]);
  m_ToChild = toChild[1];
  m_FromChild = fromChild[0];
  if (error != 0) m_Pid = -1;
  return error == 0;
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c;
  while (read(m_FromChild, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void ChildProcess::Release() {
  if (m_ToChild >= 0) {
    close(m_ToChild);
    m_ToChild = -1;
  }
}

void ChildProcess::Kill() {
  if (m_Pid > 0) kill(m_Pid, SIGKILL);
}

int ChildProcess::Wait() {
  if (m_Pid <= 0) return -1;
  int status = 0;
  while (waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Forgetting the id makes a second Wait return -1 and keeps Kill from signalling a reused id.
  m_Pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* ChildRole() { return std::getenv("VELMORA_TEST_CHILD"); }

void ChildSend(const std::string& line) {
  std::string record = line + "\n";
  if (write(3, record.data(), record.size()) < 0) {
    // The parent is gone; the child ends on its own.
  }
}

void ChildWaitForParent() {
  char c;
  while (read(0, &c, 1) > 0) {
  }
}

}  // namespace testsupport
