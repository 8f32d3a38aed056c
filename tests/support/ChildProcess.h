// Runs this test program again as a second process for tests of cross-process behaviour: the
// child runs one named test, which finds its role with ChildRole and talks to the parent through
// two pipes (its stdin from the parent, fd 3 to the parent).
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program with --gtest_filter=test and VELMORA_TEST_CHILD=role in its environment.
  bool Start(const std::string& test, const std::string& role);
  // One line the child sent with ChildSend ("" when it ended first).
  std::string ReadLine();
  // The child's ChildWaitForParent returns.
  void Release();
  // Kills the child at once (SIGKILL), as a crash would end it.
  void Kill();
  // The child's exit code, or -1 when a signal ended it.
  int Wait();

 private:
  pid_t m_Pid = -1;
  int m_ToChild = -1;
  int m_FromChild = -1;
};

// The role of this process, or null in the parent.
const char* ChildRole();
void ChildSend(const std::string& line);
// Blocks until the parent calls Release (or ends).
void ChildWaitForParent();

}  // namespace testsupport
