/*
 * Runs delayed and periodic callbacks from one polling loop over m_Entries. Add, Kill, Pause and
 * Resume only edit entries under m_TimerLock; ThreadProc decides what is due, calls it and erases
 * the dead. Kill only marks an entry, because a callback may call it while the loop is walking the
 * list by index.
 */
#include "engine/foundation/app/TimerThread.h"

#include <algorithm>

#include "platform/kernel/Time.h"

CTimerThread::CTimerThread() {
  Start(0);
  SetPriority(THREAD_PRIORITY_HIGHEST);
}

CTimerThread::~CTimerThread() {
  KillAll();
  {
    CCriticalLock lock(&m_TimerLock);
    _RemoveDead();
  }
  Stop();
}

DWORD CTimerThread::Add(callback_base* callback, DWORD firstDelay, DWORD period, DWORD count) {
  CCriticalLock lock(&m_TimerLock);
  if (callback == nullptr) return 0;
  DWORD id = m_LastId + 1;
  // Ids wrap to 1, so 0 stays free as the answer for a null callback.
  if (id >= 0xFFFFFFFEu) id = 1;
  m_LastId = id;
  Entry entry;
  entry.id = id;
  entry.callback = callback_ref(new callback_holder(callback));
  entry.firstDelay = firstDelay;
  entry.period = period;
  entry.count = count;
  entry.lastTime = timeGetTime();
  m_Entries.push_back(std::move(entry));
  return id;
}

void CTimerThread::Kill(DWORD id) {
  CCriticalLock lock(&m_TimerLock);
  for (Entry& e : m_Entries)
    if (e.id == id) {
      e.alive = false;
      return;
    }
}

void CTimerThread::KillAll() {
  CCriticalLock lock(&m_TimerLock);
  for (Entry& e : m_Entries) e.alive = false;
}

void CTimerThread::Pause(DWORD id) {
  CCriticalLock lock(&m_TimerLock);
  for (Entry& e : m_Entries)
    if (e.id == id && !e.paused) {
      e.paused = true;
      e.pauseStart = timeGetTime();
      return;
    }
}

void CTimerThread::Resume(DWORD id) {
  CCriticalLock lock(&m_TimerLock);
  DWORD now = timeGetTime();
  for (Entry& e : m_Entries)
    if (e.id == id && e.paused) {
      e.paused = false;
      // Shifts the start by the length of the pause: last 1000, paused at 1300, resumed at 5000
      // gives 4700, so the 300 ms already waited still count.
      e.lastTime += now - e.pauseStart;
    }
}

size_t CTimerThread::GetEntryCount() {
  CCriticalLock lock(&m_TimerLock);
  return m_Entries.size();
}

void CTimerThread::_RemoveDead() {
  m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return !e.alive; }),
                  m_Entries.end());
}

void CTimerThread::ThreadProc() {
  while (IsRunning()) {
    DWORD wait = 50;
    {
      CCriticalLock lock(&m_TimerLock);
      _RemoveDead();
      // Callbacks may Add while we walk: index the list, never hold references across calls.
      for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].paused || !m_Entries[i].alive) continue;
        DWORD now = timeGetTime();
        DWORD elapsed = now - m_Entries[i].lastTime;
        DWORD due = m_Entries[i].calls == 0 ? m_Entries[i].firstDelay : m_Entries[i].period;
        if (due > elapsed) {
          // With 40 ms left the next pass comes after 1 ms instead of 50, so the due time is not
          // overslept.
          if (due - elapsed <= wait) wait = 1;
          continue;
        }
        // Set before the call, so the period runs from start to start and includes the callback's
        // own time.
        m_Entries[i].lastTime = now;
        callback_ref callback = m_Entries[i].callback;
        if (callback) callback->invoke();
        // Taken only after the call, since an Add inside it may have moved the entries.
        Entry& e = m_Entries[i];
        ++e.calls;
        // Kill takes m_TimerLock again, so the lock has to be re-enterable by the thread that
        // holds it.
        if (e.count != 0 && e.calls >= e.count)
          Kill(e.id);
        else
          wait = 1;
      }
      _RemoveDead();
    }
    Wait(wait);
  }
}
