#include "platform/window/MessageBox.h"

// Xlib's macros stay in this file: it is compiled alone.
#include <SDL.h>
#include <X11/Xlib.h>
#include <clocale>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/text/Cp932.h"
#include "platform/window/server/DisplayAnswer.h"
#include "platform/window/server/DisplayLoss.h"

namespace platform {
namespace {

std::mutex g_recordedLock;
std::vector<RecordedMessageBox> g_recorded;
thread_local bool g_lastShown = false;

struct Button {
  int id;
  const char* label;  // UTF-8
};

// The buttons of a box type, left to right, with the one that dismisses it.
std::vector<Button> ButtonsOf(UINT type, int& cancelId) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      cancelId = IDCANCEL;
      return {{IDOK, u8"OK"}, {IDCANCEL, u8"キャンセル"}};
    case MB_ABORTRETRYIGNORE:
      cancelId = IDABORT;
      return {{IDABORT, u8"中止"}, {IDRETRY, u8"再試行"}, {IDIGNORE, u8"無視"}};
    case MB_YESNOCANCEL:
      cancelId = IDCANCEL;
      return {{IDYES, u8"はい"}, {IDNO, u8"いいえ"}, {IDCANCEL, u8"キャンセル"}};
    case MB_YESNO:
      cancelId = IDNO;
      return {{IDYES, u8"はい"}, {IDNO, u8"いいえ"}};
    case MB_RETRYCANCEL:
      cancelId = IDCANCEL;
      return {{IDRETRY, u8"再試行"}, {IDCANCEL, u8"キャンセル"}};
    default:
      cancelId = IDOK;
      return {{IDOK, u8"OK"}};
  }
}

int DefaultAnswer(const std::vector<Button>& buttons, UINT type) {
  size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0].id;
}

std::string Escape(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One write a line, appended: boxes of several processes never interleave within a line.
void AppendToLog(const RecordedMessageBox& box) {
  const char* path = std::getenv("VELMORA_MESSAGEBOX_LOG");
  if (!path || !path[0]) return;
  char head[32];
  std::snprintf(head, sizeof head, "%08x\t%d\t", box.type, box.answer);
  std::string line = head + Escape(Cp932ToUtf8(box.caption)) + "\t" + Escape(Cp932ToUtf8(box.text)) + "\n";
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  close(fd);
}

// A dialog on the desktop runs in a process of its own that SDL forks for it, while the calling
// thread waits for that process to end. The process is bound to the program at the fork: it dies
// with the program however the program ends, SIGKILL included, and a close signal the program
// takes while the box is up ends it, through a byte on a pipe that raises SIGIO in it (the pipe's
// owner is the process itself, so the byte can never reach another process that reused its pid).
struct DialogBond {
  std::atomic<bool> up{false};
  std::atomic<bool> closed{false};  // a close signal came while it was up
  std::atomic<bool> lost{false};    // the X server went while it was up
  pthread_t thread{};               // the thread that shows it, whose fork makes its process
  pid_t program = 0;
  int wake[2] = {-1, -1};  // for the program's life: a handler may write to it at any moment
};
DialogBond g_bond;
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler reads the bond");
// One dialog at a time: the bond holds one.
std::mutex g_dialogLock;

// The box's process is a copy of the program taken at any moment, its locks as other threads held
// them: it ends without the program's exit code or the libraries' (exit would run them and wait on
// a lock no thread of it will give back). Xlib's own handlers end a process through exit.
extern "C" int EndDialogProcessOnLoss(Display*) { _exit(1); }
extern "C" int EndDialogProcessOnError(Display*, XErrorEvent*) { _exit(1); }

// In the child of every fork, before fork returns there; acts only for the fork that makes the
// dialog's process.
extern "C" void BindDialogProcess() {
  if (!g_bond.up.load() || !pthread_equal(pthread_self(), g_bond.thread)) return;
  // A process SDL starts after the display went (another way to show the box) has nowhere to go.
  if (g_bond.lost.load()) _exit(1);
  XSetIOErrorHandler(EndDialogProcessOnLoss);
  XSetErrorHandler(EndDialogProcessOnError);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have ended before the request above took hold.
  if (getppid() != g_bond.program) _exit(1);
  // The session's signals sent to the box itself end it at their default, as they would any
  // program; one the program ignores stays ignored. SIGIO is the program's close below.
  sigset_t endings;
  sigemptyset(&endings);
  for (int number : {SIGTERM, SIGHUP, SIGINT, SIGIO}) {
    struct sigaction now{};
    if (number != SIGIO && sigaction(number, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 &&
        now.sa_handler == SIG_IGN)
      continue;
    signal(number, SIG_DFL);
    sigaddset(&endings, number);
  }
  pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
  const int wake = g_bond.wake[0];
  if (wake < 0) return;
  fcntl(wake, F_SETOWN, getpid());
  fcntl(wake, F_SETFL, O_NONBLOCK | O_ASYNC);
  // A close taken between the arming and the line above left its byte without a signal.
  pollfd pending{wake, POLLIN, 0};
  if (poll(&pending, 1, 0) > 0) _exit(1);
}

void PrepareDialogBond() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(g_bond.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      std::fprintf(stderr, "velmora: no pipe for the message boxes (%s); a close signal leaves a box up\n",
                   std::strerror(errno));
      g_bond.wake[0] = g_bond.wake[1] = -1;
    }
    pthread_atfork(nullptr, nullptr, BindDialogProcess);
  });
}

// Holds the bond armed for the calling thread while it shows a dialog.
class BoundDialog {
 public:
  BoundDialog() {
    PrepareDialogBond();
    char drained[64];
    if (g_bond.wake[0] >= 0)
      while (read(g_bond.wake[0], drained, sizeof drained) > 0) {
      }
    g_bond.thread = pthread_self();
    g_bond.program = getpid();
    g_bond.closed.store(false);
    g_bond.lost.store(false);
    g_bond.up.store(true);
  }
  ~BoundDialog() { g_bond.up.store(false); }
  BoundDialog(const BoundDialog&) = delete;
  BoundDialog& operator=(const BoundDialog&) = delete;
  bool Closed() const { return g_bond.closed.load(); }
  bool Lost() const { return g_bond.lost.load(); }
};

// Ends the box's process by the bond's pipe (SIGIO) once the X server hangs up: a box's process
// may wait on anything once its display is gone, and the program waits for it. The server is
// watched on a connection of the box's own, which nothing else uses.
class DisplayWatch {
 public:
  explicit DisplayWatch(Display* display) : m_Display(display) {
    if (pipe2(m_Stop, O_CLOEXEC) != 0) {
      m_Stop[0] = m_Stop[1] = -1;
      return;
    }
    m_Thread = std::thread([this] { Watch(); });
    // The box's process is forked next: the thread is past its start by then (the allocator's
    // and the thread library's locks it takes there), waiting in poll with nothing held, so the
    // copy holds no lock of its.
    std::unique_lock<std::mutex> lock(m_ReadyLock);
    m_ReadyWake.wait(lock, [this] { return m_Ready; });
  }
  ~DisplayWatch() {
    if (m_Thread.joinable()) {
      const char byte = 0;
      if (write(m_Stop[1], &byte, 1) < 0) {
      }
      m_Thread.join();
    }
    for (int fd : m_Stop)
      if (fd >= 0) close(fd);
    // A dead connection is not closed through Xlib, which would take its loss as the program's.
    if (g_bond.lost.load())
      close(ConnectionNumber(m_Display));
    else
      XCloseDisplay(m_Display);
  }
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

 private:
  void Watch() {
    pollfd fds[2] = {{ConnectionNumber(m_Display), POLLRDHUP, 0}, {m_Stop[0], POLLIN, 0}};
    {
      std::lock_guard<std::mutex> lock(m_ReadyLock);
      m_Ready = true;
    }
    m_ReadyWake.notify_one();
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if ((fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) return;
    g_bond.lost.store(true);
    const char byte = 0;
    if (g_bond.wake[1] >= 0 && write(g_bond.wake[1], &byte, 1) < 0) {
      // Full: bytes are already waiting, which is all the box needs.
    }
  }
  Display* m_Display;
  int m_Stop[2] = {-1, -1};
  std::mutex m_ReadyLock;
  std::condition_variable m_ReadyWake;
  bool m_Ready = false;
  std::thread m_Thread;
};

// A connection to the X server the box would show on, or null where none takes one (no DISPLAY,
// or a server gone) or none answers within the bound (a server stopped, a forwarded link dead):
// then nothing shows it, whatever other dialog programs the machine has.
Display* OpenDialogDisplay() {
  Display* display = nullptr;
  if (windowing::OpenDisplayAnswering(&display) == windowing::DisplayAnswer::kSilent) {
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      std::fprintf(stderr, "%s: the X server did not answer within %u ms; message boxes are not shown\n",
                   program_invocation_short_name, windowing::DisplayAnswerBound());
  }
  // Its loss is the box's to take (the watch above), never the program's end: the open set no exit.
  return display;
}

// Answers 0 when no dialog could be shown or the X server went while it was up; a close signal
// taken while it is up answers its default button.
int ShowDialog(Display* display, const std::string& caption, const std::string& text, UINT type,
               const std::vector<Button>& buttons, int defaultId, int cancelId) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (const Button& button : buttons) {
    Uint32 flags = 0;
    if (button.id == defaultId) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (button.id == cancelId) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, button.id, button.label});
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONEXCLAMATION: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
#if SDL_VERSION_ATLEAST(2, 0, 12)
  flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
  SDL_MessageBoxData box{};
  box.flags = flags;
  box.window = nullptr;
  box.title = caption.c_str();
  box.message = text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int chosen = -1;
  std::lock_guard<std::mutex> one(g_dialogLock);
  BoundDialog bound;
  bool answered;
  {
    DisplayWatch watch(display);
    answered = SDL_ShowMessageBox(&box, &chosen) == 0;
  }
  // However SDL reports the end of a box whose display went, nobody chose.
  if (bound.Lost()) return 0;
  // Ended by a close signal, the box chose nothing, however SDL reports its end.
  if (bound.Closed() && (!answered || chosen < 0)) return defaultId;
  if (!answered) return 0;
  return chosen < 0 ? cancelId : chosen;
}

}  // namespace

std::vector<RecordedMessageBox> GetRecordedMessageBoxes() {
  std::lock_guard<std::mutex> guard(g_recordedLock);
  return g_recorded;
}

void ClearRecordedMessageBoxes() {
  std::lock_guard<std::mutex> guard(g_recordedLock);
  g_recorded.clear();
}

std::vector<RecordedMessageBox> ReadMessageBoxLog(const std::string& path) {
  std::vector<RecordedMessageBox> boxes;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() != 4) continue;
    RecordedMessageBox box;
    box.type = static_cast<UINT>(std::strtoul(fields[0].c_str(), nullptr, 16));
    box.answer = std::atoi(fields[1].c_str());
    box.caption = Utf8ToCp932(Unescape(fields[2]));
    box.text = Utf8ToCp932(Unescape(fields[3]));
    boxes.push_back(std::move(box));
  }
  return boxes;
}

bool LastMessageBoxWasShown() { return g_lastShown; }

namespace windowing {

void AnswerShownMessageBox() {
  if (!g_bond.up.load()) return;
  g_bond.closed.store(true);
  if (g_bond.wake[1] < 0) return;
  const int saved = errno;
  const char byte = 0;
  if (write(g_bond.wake[1], &byte, 1) < 0) {
    // Full: bytes are already waiting, which is all the box needs.
  }
  errno = saved;
}

}  // namespace windowing

}  // namespace platform

int MessageBoxA(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT type) {
  using namespace platform;
  RecordedMessageBox box;
  box.text = text ? text : "";
  // What the system shows for a missing caption: "エラー" in the callers' Shift-JIS.
  box.caption = caption ? caption : "\x83\x47\x83\x89\x81\x5B";
  box.type = type;
  int cancelId = IDOK;
  std::vector<Button> buttons = ButtonsOf(type, cancelId);
  int defaultId = DefaultAnswer(buttons, type);
  // Where no picture was asked for, or no X server takes it (none named, gone, or silent), there is
  // nowhere to show it: it is recorded as a headless one is.
  Display* display = windowing::NoPictureAsked() || windowing::DisplayLost() ? nullptr : OpenDialogDisplay();
  if (display != nullptr) {
    int answer = ShowDialog(display, Cp932ToUtf8(box.caption), Cp932ToUtf8(box.text), type, buttons,
                            defaultId, cancelId);
    if (answer != 0) {
      g_lastShown = true;
      return answer;
    }
  }
  g_lastShown = false;
  box.answer = defaultId;
  {
    std::lock_guard<std::mutex> guard(g_recordedLock);
    g_recorded.push_back(box);
  }
  AppendToLog(box);
  return box.answer;
}
