// An X server of the test's own (Xvfb) on a display number it picks itself (-displayfd), so a test
// can end it under the program while the display the test runs on lives on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class XServer {
 public:
  XServer() = default;
  ~XServer() { End(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // program: the Xvfb binary; args: further arguments for it (a "-screen" among them replaces the
  // 640x480 one). True once it takes clients.
  bool Start(const std::string& program, const std::vector<std::string>& args = {});
  // Ended by the signal (SIGKILL; SIGTERM as a session's end ends it) and reaped; a second call
  // does nothing.
  void End(int signal = 9);
  pid_t Pid() const { return m_Pid; }
  // ":N", empty until started.
  const std::string& Display() const { return m_Display; }

 private:
  pid_t m_Pid = -1;
  std::string m_Display;
};

}  // namespace testsupport
