#include "engine/foundation/CpuInfo.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Singleton.h"
#include "engine/foundation/ThreadBase.h"
#include "platform/kernel/Cpu.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

CCpuInfo::CCpuInfo() {
  DWORD regs[4];
  CpuId(0, regs);
  char vendor[13] = {};
  std::memcpy(vendor, &regs[1], 4);
  std::memcpy(vendor + 4, &regs[3], 4);
  std::memcpy(vendor + 8, &regs[2], 4);
  m_Vendor = vendor;
  CpuId(1, regs);
  if (regs[3] & (1u << 23)) m_Features |= CPU_FEATURE_MMX;
  if (regs[3] & (1u << 25)) m_Features |= CPU_FEATURE_SSE;
  if (regs[3] & (1u << 26)) m_Features |= CPU_FEATURE_SSE2;
  CpuId(0x80000001u, regs);
  if (regs[3] & (1u << 31)) m_Features |= CPU_FEATURE_3DNOW;
  if (regs[3] & (1u << 30)) m_Features |= CPU_FEATURE_3DNOW_EXT;
  char brand[49] = {};
  for (DWORD i = 0; i < 3; ++i) {
    CpuId(0x80000002u + i, regs);
    std::memcpy(brand + 16 * i, regs, 16);
  }
  m_Brand = brand;  // cut at the first NUL
}

CCpuInfo& GetCpuInfo() { return EngineSingleton<CCpuInfo>(); }

uint32_t GetCpuFeatures() {
  long forced = platform::ForcedCpuFeatures();
  if (forced >= 0) return static_cast<uint32_t>(forced);
  return GetCpuInfo().GetFeatures();
}

namespace {

struct ClockSourceHolder {
  CCriticalSection lock;
  CpuClockSource source;
};

ClockSourceHolder& GetClockSourceHolder() { return EngineSingleton<ClockSourceHolder>(); }

CpuClockSource CurrentClockSource() {
  ClockSourceHolder& holder = GetClockSourceHolder();
  CCriticalLock lock(&holder.lock);
  CpuClockSource source = holder.source;
  if (!source.readCounter) source.readCounter = [] { return static_cast<uint64_t>(ReadTimeStampCounter()); };
  if (!source.sleep) source.sleep = [](uint32_t ms) { Sleep(ms); };
  return source;
}

// Whether a test has put its own sleep in place of the system's.
bool HasInjectedSleep() {
  ClockSourceHolder& holder = GetClockSourceHolder();
  CCriticalLock lock(&holder.lock);
  return static_cast<bool>(holder.source.sleep);
}

}  // namespace

void SetCpuClockSource(CpuClockSource source) {
  ClockSourceHolder& holder = GetClockSourceHolder();
  CCriticalLock lock(&holder.lock);
  holder.source = std::move(source);
}

uint32_t MeasureCpuClock(uint32_t ms) {
  if (ms == 0) return 0;
  const CpuClockSource source = CurrentClockSource();
  const uint64_t start = source.readCounter();
  source.sleep(ms);
  const uint64_t end = source.readCounter();
  uint64_t difference = end - start;
  return static_cast<uint32_t>(((difference * 1000) / ms) / 1000 / 1000);
}

namespace {

// The one background measurement: its figure waits here for its single use, or its use waits
// here for the figure.
class CClockMeasurement : public CThreadBase {
 public:
  ~CClockMeasurement() override { Stop(); }

  void Begin(uint32_t ms) {
    CCriticalLock lock(&m_StateLock);
    if (m_Busy) return;
    m_Busy = true;
    m_Pending = true;
    m_Done = false;
    m_Ms = ms;
    m_Use = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_EndLock);
      m_Measuring = true;
    }
    if (!Start()) {  // joins the thread of an earlier measurement first
      m_Busy = m_Pending = false;
      MarkEnded();
    }
  }

  // False when no measurement of that length is waiting to be used.
  bool Use(uint32_t ms, std::function<void(uint32_t)>& use) {
    CCriticalLock lock(&m_StateLock);
    if (!m_Pending || m_Ms != ms) return false;
    m_Pending = false;
    if (!m_Done) {
      m_Use = std::move(use);
      return true;
    }
    const uint32_t clock = m_Clock;
    lock.Leave();
    use(clock);
    return true;
  }

  // Lets the measurement and its use run their course, then joins the thread; on the thread
  // itself it returns at once. (A stop of every thread, at exit, cuts the sleep short instead.)
  void Finish() {
    if (GetCurrentThreadId() != GetId()) {
      std::unique_lock<std::mutex> guard(m_EndLock);
      m_Ended.wait(guard, [this] { return !m_Measuring; });
    }
    Stop();
  }

  void ThreadProc() override {
    // The sleep of MeasureCpuClock, but woken by a stop: a program that ends within the
    // measurement takes its figure over the time that passed instead of waiting the sleep out.
    // A test's own sleep stands in for the wait, as in MeasureCpuClock.
    const CpuClockSource source = CurrentClockSource();
    const bool injected = HasInjectedSleep();
    const DWORD began = timeGetTime();
    const uint64_t start = source.readCounter();
    if (injected)
      source.sleep(m_Ms);
    else
      Wait(m_Ms);
    const uint64_t end = source.readCounter();
    const DWORD passed = timeGetTime() - began;
    const uint64_t ms = injected || IsRunning() || passed >= m_Ms ? m_Ms : (passed == 0 ? 1 : passed);
    const auto clock = static_cast<uint32_t>((((end - start) * 1000) / ms) / 1000 / 1000);
    std::function<void(uint32_t)> use;
    {
      CCriticalLock lock(&m_StateLock);
      m_Clock = clock;
      m_Done = true;
      use = std::move(m_Use);
      m_Use = nullptr;
    }
    if (use) use(clock);
    {
      CCriticalLock lock(&m_StateLock);
      m_Busy = false;
    }
    MarkEnded();
  }

 private:
  CCriticalSection m_StateLock;
  bool m_Busy = false;     // the thread is measuring or running the use
  bool m_Pending = false;  // the figure has not been handed out
  bool m_Done = false;
  uint32_t m_Ms = 0;
  uint32_t m_Clock = 0;
  std::function<void(uint32_t)> m_Use;
  std::mutex m_EndLock;
  std::condition_variable m_Ended;
  bool m_Measuring = false;  // begun and not ended, use included

  void MarkEnded() {
    {
      std::lock_guard<std::mutex> guard(m_EndLock);
      m_Measuring = false;
    }
    m_Ended.notify_all();
  }
};

CClockMeasurement& GetClockMeasurement() { return EngineSingleton<CClockMeasurement>(); }

}  // namespace

void StartCpuClockMeasurement(uint32_t ms) { GetClockMeasurement().Begin(ms); }

void UseCpuClock(uint32_t ms, std::function<void(uint32_t)> use) {
  if (!use) return;
  if (GetClockMeasurement().Use(ms, use)) return;
  use(MeasureCpuClock(ms));
}

void FinishCpuClockMeasurement() { GetClockMeasurement().Finish(); }

void* FastBlockCopy(void* destination, const void* source, uint32_t size) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = static_cast<const uint8_t*>(source);
#if defined(__x86_64__)
  // Blocks that fit the cache are copied plainly (the library's copy beats 8-byte loops on
  // every processor of today); the streaming stores are kept for blocks of 197 KB and more,
  // which would otherwise push the rest of the cache out.
  if (size < 3152u * 64u) {
    std::memcpy(d, s, size);
    return destination;
  }
  uint32_t misalign = static_cast<uint32_t>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
  std::memcpy(d, s, misalign);
  d += misalign;
  s += misalign;
  size -= misalign;
  uint32_t blocks = size / 64;
  auto streamBlock = [&]() {
    _mm_prefetch(reinterpret_cast<const char*>(s) + 576, _MM_HINT_NTA);
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
    d += 64;
    s += 64;
  };
  uint32_t left = blocks;
  {
    while (left >= 128) {
      volatile uint8_t sink = 0;
      for (int k = 127; k >= 0; --k) sink = sink + s[64 * k];  // pull the next 8 KB into the cache
      for (int k = 0; k < 128; ++k) streamBlock();
      left -= 128;
    }
  }
  while (left-- > 0) streamBlock();
  _mm_sfence();
  std::memcpy(d, s, size % 64);
#else
  std::memcpy(d, s, size);
#endif
  return destination;
}
