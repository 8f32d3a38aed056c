// A development aid the game does not use: five stopwatches over the phases of a frame and an
// overlay, drawn into a CPU surface, that reports the frame rate and the phases' 16-frame
// averages, and optionally the back buffer's changed rectangles.
#pragma once

#include <string>

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/Stopwatch.h"

class CDirtyRectList;
class CSurface;

class CProfileTimerSet {
 public:
  CProfileTimerSet();
  virtual ~CProfileTimerSet() = default;
  CProfileTimerSet(const CProfileTimerSet&) = delete;
  CProfileTimerSet& operator=(const CProfileTimerSet&) = delete;

  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  bool IsEnabled() const { return m_Enabled; }
  void SetShowDirtyRects(bool show) { m_ShowDirtyRects = show; }
  bool IsShowDirtyRects() const { return m_ShowDirtyRects; }
  // Neither is owned; the overlay draws nothing without a frame timer.
  void SetFrameTimer(IFrameTimer* timer) { m_FrameTimer = timer; }
  void SetDirtyRectList(CDirtyRectList* list) { m_DirtyRects = list; }

  void BeginMsgTime() { m_Watches[kMsg].Start(); }
  void BeginMoveTime() { m_Watches[kMove].Start(); }
  void BeginDrawTime() { m_Watches[kDraw].Start(); }
  void BeginSleepTime() { m_Watches[kSleep].Start(); }
  // Each answers the phase's time and adds it to the phase's running total.
  DWORD EndMsgTime() { return _End(kMsg); }
  DWORD EndMoveTime() { return _End(kMove); }
  DWORD EndDrawTime() { return _End(kDraw); }
  DWORD EndSleepTime() { return _End(kSleep); }

  // Called once per frame: the time between calls is the frame's. Every 16th call takes new
  // averages; every call draws the report at (0, 0) of the surface.
  void DrawDebugInfo(CSurface* surface);

  // The report as last drawn (tests).
  const std::string& GetDebugText() const { return m_Text; }

 private:
  enum Phase { kFrame, kMsg, kMove, kDraw, kSleep, kPhases };

  DWORD _End(Phase phase);

  bool m_Enabled = true;
  bool m_ShowDirtyRects = false;
  IFrameTimer* m_FrameTimer = nullptr;
  CDirtyRectList* m_DirtyRects = nullptr;
  CStopwatch m_Watches[kPhases];
  int m_Totals[kPhases] = {};
  int m_Fps = 0;
  int m_Averages[kPhases] = {};
  int m_Counter = 0;
  std::string m_Text;
};
