// An X server of the test's own (Xvfb) on a display number it picks itself (-displayfd), so a test
// can end it under the program while the display the test runs on lives on.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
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

// A display that takes connections and never answers, as a stopped X server or a forwarded
// connection whose link died: a listener on a free display number, which accepts each connection
// and writes nothing. Its end closes them.
class SilentDisplay {
 public:
  enum class Way {
    kUnixSocket,  // /tmp/.X11-unix/XN, DISPLAY ":N"
    kTcp,         // port 6000+N on the loopback, DISPLAY "localhost:N"
  };
  explicit SilentDisplay(Way way);
  ~SilentDisplay();
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  // Empty when nothing could listen.
  const std::string& Display() const { return m_Display; }
  // The connections it took so far.
  int Taken() const;

 private:
  void Accept();
  int m_Listener = -1;
  int m_Stop[2] = {-1, -1};
  std::string m_Path;
  std::string m_Display;
  mutable std::mutex m_Lock;
  std::vector<int> m_Taken;
  std::thread m_Thread;
};

}  // namespace testsupport
