/*
 * Callers and one worker thread share a job queue and its flags under m_Lock: m_Wake tells the
 * worker to look again, m_Idle tells Finish that a job has ended.
 */
#include "platform/kernel/JobThread.h"

#include <utility>

namespace platform {

JobThread::~JobThread() {
  Finish();
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Quit = true;
  }
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
}

void JobThread::Queue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Jobs.push_back(std::move(job));
    // Started under the lock, so two callers can't both make it; its first wait needs that lock
    // too.
    if (!m_Thread.joinable()) m_Thread = std::thread([this] { _Work(); });
  }
  m_Wake.notify_all();
}

void JobThread::Finish() {
  std::unique_lock<std::mutex> lock(m_Lock);
  m_Held = false;
  m_Wake.notify_all();
  // A job leaves the queue before it runs, so an empty queue alone doesn't mean it is done.
  m_Idle.wait(lock, [this] { return m_Jobs.empty() && !m_Running; });
}

void JobThread::Hold(bool held) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Held = held;
  }
  m_Wake.notify_all();
}

void JobThread::_Work() {
  std::unique_lock<std::mutex> lock(m_Lock);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_Quit || (!m_Held && !m_Jobs.empty()); });
    // Quitting comes after a Finish: nothing is left to run.
    if (m_Jobs.empty() || m_Held) return;
    std::function<void()> job = std::move(m_Jobs.front());
    m_Jobs.pop_front();
    m_Running = true;
    // Lets others queue jobs while this one runs.
    lock.unlock();
    job();
    job = nullptr;  // what the job holds goes on this thread too
    lock.lock();
    m_Running = false;
    m_Idle.notify_all();
  }
}

}  // namespace platform
