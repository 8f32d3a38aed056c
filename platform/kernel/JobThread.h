// One thread of its own that runs the jobs queued to it in the order they were queued: work that
// takes longer than a frame (writing a file, waiting for another thread to end) handed over by
// the frame's thread, which goes on at once. The thread is made at the first job and ended,
// after every job queued has run, when the object is destroyed.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class JobThread {
 public:
  JobThread() = default;
  ~JobThread();
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;

  void Queue(std::function<void()> job);
  // Waits until every job queued so far has run; a hold is released first, so nothing is left
  // waiting on it.
  void Finish();
  // Test seam: while held, no queued job starts (one already running ends).
  void Hold(bool held);

 private:
  void _Work();

  std::mutex m_Lock;
  std::condition_variable m_Wake;
  std::condition_variable m_Idle;
  std::deque<std::function<void()>> m_Jobs;
  bool m_Running = false;
  bool m_Held = false;
  bool m_Quit = false;
  std::thread m_Thread;
};

}  // namespace platform
