/*
 * Runs the life of a quake and works out its offsets, leaving the capture itself to the derived
 * engine. Start creates the capture, each Step moves the offsets by the rule of the mode, and Stop
 * clears the state and releases the capture. m_Counter is the phase within a mode, and 0 marks the
 * start of a cycle.
 */
#include "engine/effects/ScreenQuakeEngine.h"

#include <algorithm>

#include "engine/foundation/SinTable.h"

bool CScreenQuakeEngine::Start(int mode) {
  m_Mode = mode;
  m_Running = true;
  m_StopAtCycleEnd = false;
  m_Counter = 0;
  m_OffsetX = m_OffsetY = 0;
  if (_CreateCapture()) return true;
  // Without a picture to shift, a running quake would only blank the screen.
  Stop(false);
  return false;
}

void CScreenQuakeEngine::Stop(bool atCycleEnd) {
  if (atCycleEnd) {
    m_StopAtCycleEnd = true;
    return;
  }
  m_Running = false;
  m_StopAtCycleEnd = false;
  m_Mode = 0;
  m_Counter = 0;
  m_OffsetX = m_OffsetY = 0;
  _ReleaseCapture();
}

void CScreenQuakeEngine::Step() {
  if (!m_Running) return;
  // Modes 6 and 7 hold the counter at 0, so they stop at the next step; modes 4, 5 and 8 never
  // return to 0 and run to their own end.
  if (m_StopAtCycleEnd && m_Counter == 0) {
    Stop(false);
    return;
  }
  if (!_StepMode()) Stop(false);
}

bool CScreenQuakeEngine::_StepMode() {
  auto random = [this](int n) { return static_cast<int>(m_Random.NextBelow(static_cast<uint32_t>(n))); };
  switch (m_Mode) {
    case 0:
    case 1: {
      int offset = m_Counter == 0 ? 2 : -2;
      (m_Mode == 0 ? m_OffsetX : m_OffsetY) = offset;
      m_Counter = (m_Counter + 1) % 2;
      return true;
    }
    case 2:
    case 3: {
      // A 512-step turn in steps of 32: one sway every 16 steps, 32 pixels either way.
      int offset = (FixedSin(m_Counter) * 32) >> 16;
      (m_Mode == 2 ? m_OffsetX : m_OffsetY) = offset;
      m_Counter = (m_Counter + 32) & 0x1FF;
      return true;
    }
    case 4:
    case 5: {
      // The swing dies away: amplitudes go 29, 27, 24 and so on down to 3, and the eleventh step
      // finds 0 and ends the quake. Quarter turns make the offsets about 29, 0, -24, 0, 18.
      int amplitude = std::max(30 - std::max(3 * m_Counter, 1), 0);
      if (amplitude == 0) return false;
      int offset = (FixedSin((m_Counter + 1) * 128) * amplitude) >> 16;
      m_OffsetX = m_Mode == 4 ? offset : 0;
      m_OffsetY = m_Mode == 5 ? offset : 0;
      ++m_Counter;
      return true;
    }
    case 6:
      m_OffsetX = random(6) - 3;
      m_OffsetY = random(6) - 3;
      m_Counter = 0;
      return true;
    case 7:
      m_OffsetX = random(60) - 30;
      m_OffsetY = random(60) - 30;
      m_Counter = 0;
      return true;
    case 8: {
      int range = std::max(60 - m_Counter, 0);
      if (range == 0) return false;
      // Half follows range / 2, keeping the jitter centred as it shrinks from 60 by 4 a step; the
      // sixteenth step ends it.
      int half = std::max(30 - m_Counter / 2, 0);
      m_OffsetX = random(range) - half;
      m_OffsetY = random(range) - half;
      m_Counter += 4;
      return true;
    }
    default:
      // An unknown mode keeps running still until it is stopped.
      return true;
  }
}
