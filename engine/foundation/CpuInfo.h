// What the processor can do and how fast it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#define CPU_FEATURE_MMX 0x01u
#define CPU_FEATURE_SSE 0x02u
#define CPU_FEATURE_SSE2 0x04u
#define CPU_FEATURE_3DNOW 0x08u
#define CPU_FEATURE_3DNOW_EXT 0x10u

class CCpuInfo {
 public:
  CCpuInfo();
  virtual ~CCpuInfo() = default;
  uint32_t GetFeatures() const { return m_Features; }
  const std::string& GetVendor() const { return m_Vendor; }
  const std::string& GetBrand() const { return m_Brand; }

 private:
  uint32_t m_Features = 0;
  std::string m_Vendor;
  std::string m_Brand;
};

CCpuInfo& GetCpuInfo();
// The feature bits; tests may force them through the platform.
uint32_t GetCpuFeatures();
// The counter a clock measurement reads and the sleep it waits in: the processor's time-stamp
// counter and the system's Sleep, unless a test sets its own. A member left empty keeps the
// processor's; set it while no measurement runs.
struct CpuClockSource {
  std::function<uint64_t()> readCounter;
  std::function<void(uint32_t)> sleep;
};
void SetCpuClockSource(CpuClockSource source);
uint32_t MeasureCpuClock(uint32_t ms);
// MeasureCpuClock (ms) begun on a thread of its own, so that its sleep passes while the program
// starts up; a measurement still under way is left to finish.
void StartCpuClockMeasurement(uint32_t ms);
// Hands the figure of MeasureCpuClock (ms) to use: the figure of a measurement of that length
// started earlier and not yet handed out (use runs on the measuring thread when it is still under
// way, else here), or one measured here and now.
void UseCpuClock(uint32_t ms, std::function<void(uint32_t)> use);
// Waits until no started measurement nor its use is under way.
void FinishCpuClockMeasurement();
void* FastBlockCopy(void* destination, const void* source, uint32_t size);
