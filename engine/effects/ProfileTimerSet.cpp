/*
 * Sums stopwatch times per phase and turns them into averages and a text overlay. The Begin and
 * End pairs fill the totals during the frame, and DrawDebugInfo closes the frame, averages on
 * every 16th call and draws the report. The frame's own watch is handled only here, not by a Begin
 * and End pair.
 */
#include "engine/effects/ProfileTimerSet.h"

#include <algorithm>
#include <cstdio>

#include "engine/effects/Font.h"
#include "engine/software/DirtyRectList.h"
#include "engine/software/Surface.h"

CProfileTimerSet::CProfileTimerSet() {
  // A stopwatch never started would count from the clock's zero and spoil the first averages.
  m_Watches[kFrame].Start();
}

// Adds to the total instead of replacing it, so several Begin and End pairs in one frame count
// together.
DWORD CProfileTimerSet::_End(Phase phase) {
  DWORD elapsed = m_Watches[phase].GetElapsed();
  m_Totals[phase] += static_cast<int>(elapsed);
  return elapsed;
}

void CProfileTimerSet::DrawDebugInfo(CSurface* surface) {
  if (!m_Enabled || surface == nullptr || m_FrameTimer == nullptr) return;
  m_Totals[kFrame] += static_cast<int>(m_Watches[kFrame].GetElapsed());
  m_Counter = (m_Counter + 1) % 16;
  if (m_Counter == 0) {
    for (int phase = 0; phase < kPhases; ++phase) {
      // A total of 267 ms gives 16, and so 1000 / 16 = 62 frames per second below. The mask keeps
      // 12 bits, so an average of 4096 would show as 0.
      m_Averages[phase] = (m_Totals[phase] / 16) & 0xFFF;
      m_Totals[phase] = 0;
    }
    const int fps = m_Averages[kFrame] != 0 ? 1000 / m_Averages[kFrame] : 0;
    m_Fps = std::min(fps, static_cast<int>(m_FrameTimer->GetFps()));
  }

  char buffer[2048];
  int length = std::snprintf(buffer, sizeof(buffer),
                             "FPS : %2d / %2d\nMSG   : %5dmSec\nMOVE  : %5dmSec\nDRAW  : %5dmSec\nSLEEP : "
                             "%5dmSec\nFRAME : %5dmSec",
                             m_Fps, static_cast<int>(m_FrameTimer->GetFps()), m_Averages[kMsg], m_Averages[kMove],
                             m_Averages[kDraw], m_Averages[kSleep], m_Averages[kFrame]);
  if (m_ShowDirtyRects && m_DirtyRects != nullptr) {
    for (int i = 0; i < 5; ++i) {
      RECT r{0, 0, 0, 0};
      if (i < m_DirtyRects->Count()) r = m_DirtyRects->GetRect(i);
      // snprintf returns the length it wanted, which can pass the buffer's end; the clamp then
      // leaves a size of 0 and nothing more is written.
      const size_t used = static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof(buffer))));
      length += std::snprintf(buffer + used, sizeof(buffer) - used,
                              "\nDIRTY_RECT : Left=%3d Top=%3d Right=%3d Botton=%3d", r.left, r.top, r.right,
                              r.bottom);
    }
  }
  m_Text = buffer;

  CFont font;
  font.SetSize(10, 0);
  font.SetColor(0xFFFFFF);
  font.SetBackColor(0x000000);
  font.SetTransparent(false);
  HDC dc = surface->GetDC();
  if (dc != nullptr) {
    font.DrawText(dc, 0, 0, m_Text);
    surface->ReleaseDC();
  }
  if (m_DirtyRects != nullptr) {
    int width = 0, height = 0;
    font.GetTextExtent(m_Text, &width, &height);
    m_DirtyRects->AddRect(0, 0, width, height);
  }
  // Restarted last, so the time spent building and drawing the overlay stays out of the frame
  // time.
  m_Watches[kFrame].Start();
}
