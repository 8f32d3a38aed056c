// The frame pacer: holds the frame rate with a 16.16 fixed-point period, sleeps away the rest
// of each frame and tells the loop when to skip drawing to catch up.
#pragma once

#include "engine/foundation/app/Stopwatch.h"

class IFrameTimer {
 public:
  // Before the frame's updates.
  virtual void StartUpdate() = 0;
  // After the updates: an update that alone took two periods restarts the pacer.
  virtual void CheckUpdateTime() = 0;
  // At the end of the frame: sleeps until the next one is due and decides on skipping.
  virtual void Wait() = 0;
  virtual bool IsSkipFrame() = 0;
  virtual void Reset() = 0;
  virtual void SetFps(DWORD fps) = 0;
  virtual DWORD GetFps() = 0;
  virtual ~IFrameTimer() = default;
};

class CFrameTimerBase : public IFrameTimer {
 public:
  void StartUpdate() override;
  void CheckUpdateTime() override;
  bool IsSkipFrame() override;
  void Reset() override;
  void SetFps(DWORD fps) override;
  DWORD GetFps() override;

 protected:
  explicit CFrameTimerBase(DWORD fps);
  // Adds one period to the carried fraction; answers the whole milliseconds of this frame.
  DWORD NextFrameLength();
  // On time: sleeps the rest of the frame and moves the schedule on by it.
  void SleepOutFrame(DWORD now, DWORD frame);
  // Further behind than the variant forgives: keeps the backlog (forgotten beyond 250 ms),
  // skips drawing while it is skipFrames frames or more, and only yields.
  void CatchUp(DWORD now, DWORD late, DWORD frame, DWORD skipFrames);
  // The play tests' unpaced frames: no wait and no skipping; the test clock, when on, moves by
  // the frame's length. False when pacing is on.
  bool RunUnpaced();

  DWORD m_Fps = 0;
  DWORD m_Schedule = 0;
  DWORD m_Period = 0;
  DWORD m_Fraction = 0;
  bool m_Skip = false;
  CStopwatch m_UpdateWatch;
};

// The pacer the game uses: a frame one to two periods late skips the next drawing; further
// behind, drawing is skipped while the backlog is six frames or more; over 250 ms is dropped.
class CFrameSkipTimer : public CFrameTimerBase {
 public:
  CFrameSkipTimer() : CFrameTimerBase(60) {}
  explicit CFrameSkipTimer(DWORD fps) : CFrameTimerBase(fps) {}
  void Wait() override;
};

// The simpler variant: late frames skip while the backlog is three frames or more.
class CFrameWaitTimer : public CFrameTimerBase {
 public:
  CFrameWaitTimer() : CFrameTimerBase(60) {}
  explicit CFrameWaitTimer(DWORD fps) : CFrameTimerBase(fps) {}
  void Wait() override;
};
