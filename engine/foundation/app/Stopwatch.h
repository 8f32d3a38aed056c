// Millisecond stopwatches over the multimedia timer (when its resolution could be raised to the
// finest period) or the tick count, and the process-wide owner of that timer resolution.
#pragma once

#include <memory>

#include "platform/kernel/Types.h"

class CTimeSource {
 public:
  CTimeSource();
  virtual ~CTimeSource();
  CTimeSource(const CTimeSource&) = delete;
  CTimeSource& operator=(const CTimeSource&) = delete;

  bool IsPeriodSet() const { return m_PeriodSet; }
  UINT GetPeriod() const { return m_Period; }

 private:
  bool m_PeriodSet = false;
  UINT m_Period = 0;
};

CTimeSource& GetTimeSource();

class IStopwatch {
 public:
  virtual void Reset() = 0;
  virtual void Start() = 0;
  // Stop and Pause are one operation: the time since the run began is added to the total and
  // answered.
  virtual DWORD Stop() = 0;
  virtual DWORD Pause() = 0;
  virtual void Resume() = 0;
  // The total so far; the stopwatch keeps running.
  virtual DWORD GetElapsed() = 0;
  virtual void SetElapsed(DWORD ms) = 0;
  virtual ~IStopwatch() = default;
};

// Both clocks count in unsigned 32-bit milliseconds and wrap with the clock.
class CClockStopwatch : public IStopwatch {
 public:
  void Reset() override;
  void Start() override;
  DWORD Stop() override;
  DWORD Pause() override;
  void Resume() override;
  DWORD GetElapsed() override;
  void SetElapsed(DWORD ms) override;

 protected:
  virtual DWORD Now() = 0;

 private:
  DWORD m_Total = 0;
  DWORD m_Start = 0;
};

class CMultimediaStopwatch : public CClockStopwatch {
 public:
  CMultimediaStopwatch();

 protected:
  DWORD Now() override;
};

class CTickStopwatch : public CClockStopwatch {
 protected:
  DWORD Now() override;
};

// Chooses its clock at construction: the multimedia timer when the time source raised the
// resolution, the tick count otherwise.
class CStopwatch : public IStopwatch {
 public:
  CStopwatch();
  ~CStopwatch() override;
  CStopwatch(const CStopwatch&) = delete;
  CStopwatch& operator=(const CStopwatch&) = delete;

  void Reset() override;
  void Start() override;
  DWORD Stop() override;
  DWORD Pause() override;
  void Resume() override;
  DWORD GetElapsed() override;
  void SetElapsed(DWORD ms) override;

 private:
  std::unique_ptr<IStopwatch> m_Impl;
};
