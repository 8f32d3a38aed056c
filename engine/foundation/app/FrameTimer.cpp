/*
 * Paces frames against m_Schedule, the clock time at which the current frame began by plan. Wait
 * compares that time with the clock, then either sleeps until the frame is over or moves the
 * schedule and decides whether the next drawing is skipped.
 */
#include "engine/foundation/app/FrameTimer.h"

#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

CFrameTimerBase::CFrameTimerBase(DWORD fps) { SetFps(fps); }  // a new rate always resets

void CFrameTimerBase::StartUpdate() { m_UpdateWatch.Start(); }

void CFrameTimerBase::CheckUpdateTime() {
  // Whole milliseconds are doubled: at 60 frames a second the limit is 2 * 16 = 32 ms.
  if (m_UpdateWatch.GetElapsed() >= 2 * (m_Period / 65536u)) Reset();
}

bool CFrameTimerBase::IsSkipFrame() { return m_Skip; }

void CFrameTimerBase::Reset() {
  m_UpdateWatch.Start();
  m_Schedule = timeGetTime();
  m_Period = 65536000u / m_Fps;
  m_Fraction = 0;
  m_Skip = false;
}

void CFrameTimerBase::SetFps(DWORD fps) {
  // A rate of 0 would divide by zero in the period; the slowest pace is one frame a second.
  if (fps == 0) fps = 1;
  if (fps == m_Fps) return;
  m_Fps = fps;
  Reset();
}

DWORD CFrameTimerBase::GetFps() { return m_Fps; }

DWORD CFrameTimerBase::NextFrameLength() {
  // At 60 frames a second the period is 1092266, so the carry makes the first frames last 16, 17,
  // 16 and 17 ms.
  m_Fraction = (m_Fraction & 0xFFFFu) + m_Period;
  return m_Fraction >> 16;
}

void CFrameTimerBase::SleepOutFrame(DWORD now, DWORD frame) {
  // Callers make sure the frame's end is not behind now; otherwise the unsigned difference would
  // wrap to a huge sleep.
  Sleep(m_Schedule + frame - now);
  m_Schedule += frame;
  m_Skip = false;
}

void CFrameTimerBase::CatchUp(DWORD now, DWORD late, DWORD frame, DWORD skipFrames) {
  DWORD lag = late - frame;
  if (lag > 250) lag = 0;
  // With late 120, frame 16 and skipFrames 6 the lag is 104, at least 96, so drawing is skipped.
  m_Skip = lag >= skipFrames * frame;
  m_Schedule = now - lag;
  Sleep(0);
}

bool CFrameTimerBase::RunUnpaced() {
  if (!platform::IsFramePacingOff()) return false;
  const DWORD frame = NextFrameLength();
  platform::AdvanceTestClock(frame);
  m_Schedule = timeGetTime();
  m_Skip = false;
  return true;
}

void CFrameSkipTimer::Wait() {
  if (RunUnpaced()) return;
  DWORD now = timeGetTime();
  DWORD acc = (m_Fraction & 0xFFFFu) + m_Period;
  DWORD frame = NextFrameLength();
  // Unsigned differences keep the comparisons right across the clock's wrap.
  if (static_cast<int32_t>(m_Schedule - now) > 0 || now - m_Schedule <= frame) return SleepOutFrame(now, frame);
  DWORD late = now - m_Schedule;
  // This frame and the next together: with frame 16 this is 33, so being 17 to 33 ms late skips
  // one drawing and moves the schedule on by 17.
  DWORD twoFrames = (acc + m_Period) >> 16;
  if (late <= twoFrames) {
    m_Skip = true;
    m_Schedule += twoFrames - frame;
    Sleep(0);
    return;
  }
  CatchUp(now, late, frame, 6);
}

void CFrameWaitTimer::Wait() {
  if (RunUnpaced()) return;
  DWORD now = timeGetTime();
  DWORD late = now - m_Schedule;  // a schedule ahead of now gives a huge value
  DWORD frame = NextFrameLength();
  if (late < frame) return SleepOutFrame(now, frame);
  CatchUp(now, late, frame, 3);
}
