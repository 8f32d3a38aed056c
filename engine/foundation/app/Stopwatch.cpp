/*
 * Measures elapsed milliseconds by adding the span since m_Start to m_Total whenever a run is
 * stopped. CStopwatch forwards to one of two clocks, chosen by whether CTimeSource managed to
 * raise the timer resolution; each clock supplies its own Now.
 */
#include "engine/foundation/app/Stopwatch.h"

#include "engine/foundation/Singleton.h"
#include "platform/kernel/Time.h"

CTimeSource::CTimeSource() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && caps.wPeriodMin < 8) {
    m_Period = caps.wPeriodMin;
    m_PeriodSet = timeBeginPeriod(m_Period) == TIMERR_NOERROR;
  }
}

CTimeSource::~CTimeSource() {
  // timeEndPeriod has to match a successful timeBeginPeriod with the same value.
  if (m_PeriodSet) timeEndPeriod(m_Period);
}

CTimeSource& GetTimeSource() { return EngineSingleton<CTimeSource>(); }

void CClockStopwatch::Reset() {
  m_Total = 0;
  m_Start = 0;
}

void CClockStopwatch::Start() {
  m_Total = 0;
  m_Start = Now();
}

DWORD CClockStopwatch::Stop() {
  // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
  DWORD added = Now() - m_Start;
  m_Total += added;
  m_Start = 0;
  return added;
}

DWORD CClockStopwatch::Pause() { return Stop(); }

void CClockStopwatch::Resume() { m_Start = Now(); }

DWORD CClockStopwatch::GetElapsed() {
  // Banks the running span in m_Total, then begins a new span at the current reading.
  Pause();
  Resume();
  return m_Total;
}

void CClockStopwatch::SetElapsed(DWORD ms) {
  m_Total = ms;
  m_Start = Now();
}

// Makes sure the period has been requested before the first reading.
CMultimediaStopwatch::CMultimediaStopwatch() { GetTimeSource(); }

DWORD CMultimediaStopwatch::Now() { return timeGetTime(); }

DWORD CTickStopwatch::Now() { return GetTickCount(); }

CStopwatch::CStopwatch() {
  if (GetTimeSource().IsPeriodSet())
    m_Impl = std::make_unique<CMultimediaStopwatch>();
  else
    m_Impl = std::make_unique<CTickStopwatch>();
}

CStopwatch::~CStopwatch() = default;

void CStopwatch::Reset() {
  if (m_Impl) m_Impl->Reset();
}
void CStopwatch::Start() {
  if (m_Impl) m_Impl->Start();
}
DWORD CStopwatch::Stop() { return m_Impl ? m_Impl->Stop() : 0; }
DWORD CStopwatch::Pause() { return m_Impl ? m_Impl->Pause() : 0; }
void CStopwatch::Resume() {
  if (m_Impl) m_Impl->Resume();
}
DWORD CStopwatch::GetElapsed() { return m_Impl ? m_Impl->GetElapsed() : 0; }
void CStopwatch::SetElapsed(DWORD ms) {
  if (m_Impl) m_Impl->SetElapsed(ms);
}
