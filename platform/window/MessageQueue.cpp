// Per-thread message queues: posting, sending across threads, peeking, waiting and
// dispatching. A thread's pump delivers sent messages first, then input, then its posted
// queue, and a pending paint last.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/kernel/Debug.h"
#include "platform/kernel/Time.h"
#include "platform/text/Cp932.h"
#include "platform/window/CloseSignals.h"
#include "platform/window/server/DisplayLoss.h"
#include "platform/window/FrameDump.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {

void PushPosted(DWORD thread, const MSG& msg) {
  State& s = S();
  s.queues[thread].posted.push_back(msg);
  s.changed.notify_all();
}

MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = timeGetTime();
  m.pt = S().cursor;
  return m;
}

namespace {

void ProcessRaw(DWORD thread) {
  State& s = S();
  for (;;) {
    RawEvent e;
    {
      Lock guard(s.lock);
      auto& raw = s.queues[thread].raw;
      if (raw.empty()) return;
      e = raw.front();
      raw.pop_front();
    }
    TranslateRaw(e);
  }
}

void ProcessSent(DWORD thread) {
  State& s = S();
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      Lock guard(s.lock);
      auto& sent = s.queues[thread].sent;
      if (sent.empty()) return;
      item = sent.front();
      sent.pop_front();
    }
    LRESULT result = SendMessageA(item->msg.hwnd, item->msg.message, item->msg.wParam, item->msg.lParam);
    Lock guard(s.lock);
    item->result = result;
    item->done = true;
    s.changed.notify_all();
  }
}

bool Matches(const MSG& m, HWND window, UINT low, UINT high) {
  if (window != nullptr && m.hwnd != window) return false;
  if (low == 0 && high == 0) return true;
  return m.message >= low && m.message <= high;
}

// One pass over what the thread has to deliver: sent messages, input, then the posted queue
// and last a pending paint. Answers whether a message was found.
bool TakeMessage(LPMSG out, HWND window, UINT low, UINT high, bool remove) {
  State& s = S();
  DWORD thread = CurrentThreadId();
  ProcessSent(thread);
  PumpSdl();
  TakeCloseSignal(thread);
  TakeDisplayLoss(thread);
  ProcessRaw(thread);
  RunPumpHooks();
  Lock guard(s.lock);
  auto& posted = s.queues[thread].posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!Matches(*it, window, low, high)) continue;
    *out = *it;
    if (remove) posted.erase(it);
    return true;
  }
  if (low == 0 && high == 0) {
    for (auto& [handle, w] : s.windows) {
      if (w->thread != thread || !w->paintPending) continue;
      if (window != nullptr && handle != window) continue;
      *out = MakeMsg(handle, WM_PAINT, 0, 0);
      if (remove) w->paintPending = false;
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// The log lines a waiting script has not looked at yet (Shift-JIS, as logged).
std::mutex g_logLock;
std::deque<std::string> g_logLines;
constexpr size_t kMaxLogLines = 4096;

void KeepLogLine(LPCSTR text) {
  std::lock_guard<std::mutex> guard(g_logLock);
  if (g_logLines.size() >= kMaxLogLines) g_logLines.pop_front();
  g_logLines.emplace_back(text);
}

// Whether a line holding needle was logged since the last wait was met; the lines up to it are
// used up, the ones after it wait for the next.
bool TakeLogLine(const std::string& needle) {
  std::lock_guard<std::mutex> guard(g_logLock);
  while (!g_logLines.empty()) {
    const bool found = g_logLines.front().find(needle) != std::string::npos;
    g_logLines.pop_front();
    if (found) return true;
  }
  return false;
}

// Lines "frame key vk down", "frame move x y", "frame button b down x y", "frame wheel notches",
// "frame dump path", "frame close", "frame every n key vk...", "frame every n click x y..." and
// "wait text" (UTF-8: the rest of the line); anything else is skipped. The steps between two
// waits run in frame order; dumps turn frame capture on.
std::vector<ScriptStep> ReadScript(const char* path) {
  std::vector<ScriptStep> steps;
  std::ifstream in(path);
  std::string line;
  size_t blockStart = 0;
  auto sortBlock = [&] {
    std::stable_sort(steps.begin() + static_cast<std::ptrdiff_t>(blockStart), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("wait ", 0) == 0 && line.size() > 5) {
      sortBlock();
      ScriptStep step;
      step.kind = ScriptStep::kWait;
      step.text = Utf8ToCp932(line.substr(5));
      steps.push_back(step);
      blockStart = steps.size();
      continue;
    }
    std::istringstream words(line);
    ScriptStep step;
    std::string kind;
    if (!(words >> step.frame >> kind)) continue;
    int down = 0;
    if (kind == "key" && words >> step.event.key >> down) {
      step.event.kind = RawEvent::kKey;
    } else if (kind == "move" && words >> step.event.x >> step.event.y) {
      step.event.kind = RawEvent::kMove;
    } else if (kind == "button" && words >> step.event.button >> down >> step.event.x >> step.event.y) {
      step.event.kind = RawEvent::kButton;
    } else if (kind == "wheel" && words >> step.event.wheel) {
      step.event.kind = RawEvent::kWheel;
    } else if (kind == "dump" && words >> step.text) {
      step.kind = ScriptStep::kDump;
    } else if (kind == "close") {
      step.kind = ScriptStep::kClose;
    } else if (kind == "every" && line.size() >= 4 && line.compare(line.size() - 4, 4, " off") == 0) {
      step.kind = ScriptStep::kEvery;  // period 0: the repeated tap stops here
    } else if (std::string what; kind == "every" && words >> step.period >> what && step.period >= 4 &&
                                 (what == "key" || what == "click")) {
      step.kind = ScriptStep::kEvery;
      step.event.kind = what == "key" ? RawEvent::kKey : RawEvent::kButton;
      POINT p{};
      while (words >> p.x && (what == "key" || words >> p.y)) step.cycle.push_back(p);
      if (step.cycle.empty()) continue;
    } else {
      continue;
    }
    step.event.down = down != 0;
    steps.push_back(step);
  }
  sortBlock();
  return steps;
}

void DumpFrame(const std::string& path) {
  PresentedFrame frame = GetLastPresentedFrame();
  if (!WriteFrameDump(path, frame.pixels, frame.width, frame.height))
    std::fprintf(stderr, "velmora: the frame dump %s was not written\n", path.c_str());
}

// The repeated tap's events of this frame: down (a click moves first) at the start of each
// period, up two frames later, each period the next key or point of its cycle; finished, the
// up alone, so nothing stays held.
void RunEvery(State& s, DWORD thread, HWND target, bool finished) {
  ScriptStep& every = s.scriptEvery;
  if (every.period == 0) return;
  const int phase = (s.scriptFrames - s.scriptEveryStart) % every.period;
  if (!finished && phase != 0 && phase != 2) return;
  const bool down = !finished && phase == 0;
  if (down && s.scriptFrames != s.scriptEveryStart) ++s.scriptEveryTurn;
  const POINT at = every.cycle[s.scriptEveryTurn % every.cycle.size()];
  RawEvent e = every.event;
  e.window = target;
  e.down = down;
  if (e.kind == RawEvent::kKey) {
    e.key = at.x;
  } else {
    e.x = at.x;
    e.y = at.y;
  }
  if (e.kind == RawEvent::kButton && e.down) {
    RawEvent move = e;
    move.kind = RawEvent::kMove;
    s.queues[thread].raw.push_back(move);
  }
  s.queues[thread].raw.push_back(e);
  if (finished) every.period = 0;
}

void RunScript(State& s, DWORD thread, HWND target) {
  if (!s.scriptRead) {
    s.scriptRead = true;
    if (const char* path = std::getenv("VELMORA_TEST_INPUT")) s.script = ReadScript(path);
    if (std::any_of(s.script.begin(), s.script.end(), [](const ScriptStep& step) { return step.kind == ScriptStep::kDump; }))
      CapturePresentedFrames(true);
    if (std::any_of(s.script.begin(), s.script.end(), [](const ScriptStep& step) { return step.kind == ScriptStep::kWait; }))
      SetDebugOutputHook(KeepLogLine);
  }
  if (s.scriptNext >= s.script.size()) return;
  ++s.scriptFrames;
  while (s.scriptNext < s.script.size()) {
    ScriptStep& step = s.script[s.scriptNext];
    if (step.kind == ScriptStep::kWait) {
      if (!TakeLogLine(step.text)) break;
      s.scriptBase = s.scriptFrames;
      ++s.scriptNext;
      continue;
    }
    if (s.scriptBase + step.frame > s.scriptFrames) break;
    ++s.scriptNext;
    if (step.kind == ScriptStep::kDump) {
      DumpFrame(step.text);
      continue;
    }
    if (step.kind == ScriptStep::kEvery) {
      RunEvery(s, thread, target, true);
      s.scriptEvery = step;
      s.scriptEveryStart = s.scriptFrames;
      s.scriptEveryTurn = 0;
      continue;
    }
    step.event.window = target;
    if (step.kind == ScriptStep::kClose) step.event.kind = RawEvent::kClose;
    s.queues[thread].raw.push_back(step.event);
  }
  RunEvery(s, thread, target, s.scriptNext >= s.script.size());
  if (s.scriptNext >= s.script.size()) SetDebugOutputHook(nullptr);
}

}  // namespace

void CheckQuitHook(DWORD thread) {
  State& s = S();
  HWND target = nullptr;
  {
    Lock guard(s.lock);
    if (!s.scriptRead || s.scriptNext < s.script.size()) {
      HWND window = nullptr;
      for (auto& [handle, w] : s.windows)
        if (w->thread == thread && w->sdl != nullptr) {
          window = handle;
          break;
        }
      if (window != nullptr) RunScript(s, thread, window);
    }
    if (s.quitAfterFrames == -1) {
      const char* env = std::getenv("VELMORA_TEST_QUIT_AFTER_FRAMES");
      s.quitAfterFrames = env != nullptr ? std::max(0, std::atoi(env)) : -2;
    }
    if (s.quitAfterFrames < 0) return;
    for (auto& [handle, w] : s.windows)
      if (w->thread == thread && w->sdl != nullptr) {
        target = handle;
        break;
      }
    if (target == nullptr) return;
    if (++s.framesSeen != s.quitAfterFrames) return;
    RawEvent e{};
    e.kind = RawEvent::kClose;
    e.window = target;
    s.queues[thread].raw.push_back(e);
  }
}

}  // namespace platform::windowing

namespace platform {

void PostRawEvent(const RawEvent& event) {
  auto w = windowing::Find(event.window);
  if (!w) return;
  windowing::State& s = windowing::S();
  windowing::Lock guard(s.lock);
  s.queues[w->thread].raw.push_back(event);
  s.changed.notify_all();
}

}  // namespace platform

using namespace platform;
using namespace platform::windowing;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  if (window == nullptr) return PostThreadMessageA(CurrentThreadId(), message, wParam, lParam);
  auto w = Find(window);
  if (!w) {
    SetLastError(1400);
    return FALSE;
  }
  Lock guard(s.lock);
  PushPosted(w->thread, MakeMsg(window, message, wParam, lParam));
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  Lock guard(s.lock);
  PushPosted(threadId, MakeMsg(nullptr, message, wParam, lParam));
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = S();
  std::shared_ptr<Wnd> w = Find(window);
  if (!w) {
    SetLastError(1400);
    return 0;
  }
  DWORD self = CurrentThreadId();
  if (w->thread == self) {
    WNDPROC proc;
    {
      Lock guard(s.lock);
      proc = w->proc;
    }
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
  }
  // Another thread's window: its thread runs the procedure at its next pump while we wait.
  auto item = std::make_shared<SentItem>();
  item->msg = MakeMsg(window, message, wParam, lParam);
  std::unique_lock<std::recursive_mutex> guard(s.lock);
  s.queues[w->thread].sent.push_back(item);
  s.changed.notify_all();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!item->done) {
    if (s.windows.count(window) == 0) break;  // gone before it could answer
    if (s.changed.wait_until(guard, deadline) == std::cv_status::timeout) break;
  }
  return item->done ? item->result : 0;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (msg == nullptr) return FALSE;
  if (TakeMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0)) return TRUE;
  CheckQuitHook(CurrentThreadId());
  return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  State& s = S();
  for (;;) {
    if (TakeMessage(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    CheckQuitHook(CurrentThreadId());
    std::unique_lock<std::recursive_mutex> guard(s.lock);
    // SDL has no wake-up of its own here, so the SDL thread looks again every few ms.
    s.changed.wait_for(guard, std::chrono::milliseconds(OnSdlThread() ? 5 : 50));
  }
}

BOOL TranslateMessage(const MSG* msg) { return msg != nullptr && msg->message == WM_KEYDOWN ? FALSE : FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  std::shared_ptr<Wnd> w = Find(msg->hwnd);
  if (!w) return 0;
  if (msg->message == WM_PAINT) {
    bool erase;
    {
      Lock guard(S().lock);
      erase = w->erasePending;
      w->erasePending = false;
    }
    if (erase) SendMessageA(msg->hwnd, WM_ERASEBKGND, 0, 0);
  }
  WNDPROC proc;
  {
    Lock guard(S().lock);
    proc = w->proc;
  }
  return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  PostThreadMessageA(CurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}
