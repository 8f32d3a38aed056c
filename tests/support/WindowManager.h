// A test's view of its window under a real window manager (on a virtual X server, started by
// tests/support/run-under-manager, which names it in VELMORA_TEST_WINDOW_MANAGER): the manager is
// asked through its own _NET_WM_STATE requests (wmctrl) and the window is read back from the X
// server with the standard X tools (xprop, xwininfo), never from the program's own bookkeeping.
#pragma once

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

// Whether the test runs under the window manager on a real display.
inline bool UnderAWindowManager() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return std::getenv("VELMORA_TEST_WINDOW_MANAGER") != nullptr && driver != nullptr &&
         std::strcmp(driver, "dummy") != 0;
}

// What the command printed (its errors dropped).
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// The X window with this title, as the manager lists its clients ("" while it manages none).
inline std::string ManagedWindowId(const std::string& title) {
  std::istringstream lines(Shell("wmctrl -l"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > title.size() + 1 && line.compare(line.size() - title.size(), std::string::npos, title) == 0 &&
        line[line.size() - title.size() - 1] == ' ')
      return line.substr(0, line.find(' '));
  }
  return "";
}

// Asks the manager to change the window's state ("add,fullscreen", "remove,above"...).
inline void AskManager(const std::string& id, const std::string& states) {
  Shell("wmctrl -i -r " + id + " -b " + states);
}

// Whether the manager names the hint among those it supports (_NET_SUPPORTED on the root).
inline bool ManagerSupports(const std::string& atom) {
  const std::string supported = Shell("xprop -root _NET_SUPPORTED");
  for (size_t at = supported.find(atom); at != std::string::npos; at = supported.find(atom, at + 1)) {
    const size_t end = at + atom.size();
    if (end == supported.size() || supported[end] == ',' || supported[end] == '\n') return true;
  }
  return false;
}

// Whether the manager holds the window iconified (its WM_STATE).
inline bool Iconic(const std::string& id) {
  return Shell("xprop -id " + id + " WM_STATE").find("window state: Iconic") != std::string::npos;
}

inline std::string NetWmState(const std::string& id) { return Shell("xprop -id " + id + " _NET_WM_STATE"); }
inline bool HasState(const std::string& state, const char* atom) { return state.find(atom) != std::string::npos; }

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool Any() const { return left > 0 || right > 0 || top > 0 || bottom > 0; }
};

inline FrameExtents ReadFrameExtents(const std::string& id) {
  FrameExtents e;
  const std::string out = Shell("xprop -id " + id + " _NET_FRAME_EXTENTS");
  const size_t eq = out.find('=');
  if (eq != std::string::npos)
    std::sscanf(out.c_str() + eq + 1, " %d , %d , %d , %d", &e.left, &e.right, &e.top, &e.bottom);
  return e;
}

// The client window's rectangle on the screen.
struct ClientGeometry {
  int x = -100000, y = -100000, width = 0, height = 0;
  int border = 0;  // the X border around it, which a client may keep in full screen
};

inline ClientGeometry ReadClientGeometry(const std::string& id) {
  ClientGeometry g;
  std::istringstream lines(Shell("xwininfo -id " + id));
  std::string line;
  while (std::getline(lines, line)) {
    std::sscanf(line.c_str(), " Absolute upper-left X: %d", &g.x);
    std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &g.y);
    std::sscanf(line.c_str(), " Width: %d", &g.width);
    std::sscanf(line.c_str(), " Height: %d", &g.height);
    std::sscanf(line.c_str(), " Border width: %d", &g.border);
  }
  return g;
}

// The largest X window with exactly this title ("" while there is none): a program's full-screen
// caption bar may carry its title too.
inline std::string LargestWindowNamed(const std::string& title) {
  std::istringstream ids(Shell("xdotool search --name '^" + title + "$'"));
  std::string id, best;
  int area = -1;
  while (std::getline(ids, id)) {
    const ClientGeometry g = ReadClientGeometry(id);
    if (g.width * g.height > area) {
      area = g.width * g.height;
      best = id;
    }
  }
  return best;
}

// The monitors of the screen as the server's Xinerama tells them (one, the whole screen, without).
struct Head {
  int x = 0, y = 0, width = 0, height = 0;
};

inline std::vector<Head> ReadHeads() {
  std::vector<Head> heads;
  std::istringstream lines(Shell("xdpyinfo -ext XINERAMA"));
  std::string line;
  while (std::getline(lines, line)) {
    Head h;
    int index = 0;
    if (std::sscanf(line.c_str(), " head #%d: %dx%d @ %d,%d", &index, &h.width, &h.height, &h.x, &h.y) == 5)
      heads.push_back(h);
  }
  return heads;
}

// The windows of other clients (a manager's frames among them) viewable above the window and
// within the rectangle (root coordinates), as the server stacks the root's children, one line
// each ("" when none).
inline std::string WindowsOver(const std::string& id, int rx, int ry, int rw, int rh) {
  const unsigned long ours = std::stoul(id, nullptr, 0);
  // A client's windows share the high bits of their ids.
  constexpr unsigned long kClientBits = ~0x1FFFFFul;
  std::istringstream lines(Shell("xwininfo -root -children"));
  std::string line, over;
  while (std::getline(lines, line)) {
    unsigned long window = 0;
    int w = 0, h = 0, x = 0, y = 0;
    const size_t size = line.find("  ", line.find(')'));
    if (std::sscanf(line.c_str(), " 0x%lx", &window) != 1 || size == std::string::npos ||
        std::sscanf(line.c_str() + size, " %dx%d+%d+%d", &w, &h, &x, &y) != 4)
      continue;
    // Listed from the top down: the window itself ends the search.
    if (window == ours) break;
    if ((window & kClientBits) == (ours & kClientBits)) continue;
    if (x >= rx + rw || y >= ry + rh || x + w <= rx || y + h <= ry) continue;
    if (Shell("xwininfo -id " + std::to_string(window)).find("IsViewable") != std::string::npos) over += line + "\n";
  }
  return over;
}

inline std::string DescribeManagedWindow(const std::string& id) {
  const ClientGeometry g = ReadClientGeometry(id);
  const FrameExtents e = ReadFrameExtents(id);
  std::ostringstream out;
  out << "client " << g.width << "x" << g.height << " at (" << g.x << "," << g.y << "), frame " << e.left << ","
      << e.right << "," << e.top << "," << e.bottom << ", " << NetWmState(id);
  return out.str();
}

// The window's structure and property notices as the server sends them (xev), read up to a mark: a
// property set on the window, after which every notice sent before it is in the file.
class NoticeWatch {
 public:
  explicit NoticeWatch(const std::string& id) : id_(id), dir_(false), seen_(dir_.File("notices")) {
    pid_ = std::atoi(Shell("xev -id " + id + " -event structure -event property >" + seen_ + " & echo $!").c_str());
  }
  ~NoticeWatch() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  NoticeWatch(const NoticeWatch&) = delete;
  NoticeWatch& operator=(const NoticeWatch&) = delete;

  // False when the watch never answered.
  bool Mark() {
    if (pid_ <= 0) return false;
    const std::string name = "VELMORA_MARK" + std::to_string(++marks_);
    const std::string set = "xprop -id " + id_ + " -f " + name + " 8s -set " + name + " x";
    Shell(set);
    return WaitUntil([&] {
      // The watch may not have been listening yet at the first mark.
      if (Notices().find(name) != std::string::npos) return true;
      Shell(set);
      return false;
    });
  }
  std::string Notices() const { return ReadFileBytes(seen_); }
  // Whether the window was withdrawn (the manager deletes its WM_STATE).
  bool Withdrawn() const {
    std::istringstream lines(Notices());
    for (std::string line; std::getline(lines, line);)
      if (line.find("(WM_STATE)") != std::string::npos && line.find("PropertyDelete") != std::string::npos)
        return true;
    return false;
  }

 private:
  std::string id_;
  TempDir dir_;
  std::string seen_;
  int pid_ = 0;
  int marks_ = 0;
};

}  // namespace testsupport
