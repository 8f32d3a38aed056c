#include "platform/dsound/AudioOutput.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dsound/DeviceHooks.h"
#include "platform/dsound/DirectSound.h"

namespace platform {
namespace {

// The silent output's time.
TestableClock g_silentClock;
int64_t SilentClockNow() { return g_silentClock.NowUs(); }

std::mutex g_systemLock;
int g_systemState = 0;  // 0 not tried, 1 running, -1 none

// Closing an SDL device waits while its thread sleeps two buffers' time "to drain" (46 ms at
// 44.1 kHz), which every exit would pay after its sound has already stopped. So a device is
// paused, which ends its callbacks at once, and closed on a thread of its own; the next device
// opened waits for that close, so two are never open together. Never destroyed: a close may
// still be under way while the process exits.
struct PendingCloses {
  std::mutex lock;
  std::condition_variable done;
  int count = 0;
};
PendingCloses& Closing() {
  static auto* closing = new PendingCloses;
  return *closing;
}

void CloseInBackground(SDL_AudioDeviceID id) {
  SDL_PauseAudioDevice(id, 1);
  PendingCloses& closing = Closing();
  {
    std::lock_guard<std::mutex> guard(closing.lock);
    ++closing.count;
  }
  std::thread([id, &closing] {
    SDL_CloseAudioDevice(id);
    std::lock_guard<std::mutex> guard(closing.lock);
    --closing.count;
    closing.done.notify_all();
  }).detach();
}

void WaitForCloses() {
  PendingCloses& closing = Closing();
  std::unique_lock<std::mutex> lock(closing.lock);
  closing.done.wait(lock, [&closing] { return closing.count == 0; });
}

// The system device: SDL pulls frames from the mixer on its own thread.
class SdlOutput final : public AudioOutput {
 public:
  SdlOutput(SDL_AudioDeviceID id, std::shared_ptr<Mixer> mixer) : m_Id(id), m_Mixer(std::move(mixer)) {}
  ~SdlOutput() override {
    if (m_Id != 0) CloseInBackground(m_Id);
  }
  void SetRunning(bool running) override { SDL_PauseAudioDevice(m_Id, running ? 0 : 1); }
  bool IsSilent() const override { return false; }

  static void Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlOutput*>(user);
    self->m_Mixer->Render(stream, length / self->m_FrameBytes);
  }

  SDL_AudioDeviceID m_Id;
  std::shared_ptr<Mixer> m_Mixer;
  int m_FrameBytes = 4;
};

// No device: a thread mixes as many frames as real time has passed, and drops them.
class SilentOutput final : public AudioOutput {
 public:
  SilentOutput(int rate, int channels, int bits, std::shared_ptr<Mixer> mixer)
      : m_Rate(rate), m_FrameBytes(channels * bits / 8), m_Mixer(std::move(mixer)) {
    m_Thread = std::thread([this] { Run(); });
  }
  ~SilentOutput() override {
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
  }
  void SetRunning(bool running) override {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (running && !m_Running) {
      m_Start = SilentClockNow();
      m_Done = 0;
    }
    m_Running = running;
  }
  bool IsSilent() const override { return true; }

 private:
  void Run() {
    constexpr int kChunk = 1024;
    std::vector<uint8_t> scratch(static_cast<size_t>(kChunk) * m_FrameBytes);
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Quit) {
      m_Wake.wait_for(lock, std::chrono::milliseconds(5));
      if (m_Quit || !m_Running) continue;
      const int64_t due = (SilentClockNow() - m_Start) * m_Rate / 1000000;
      while (m_Done < due && !m_Quit) {
        int frames = static_cast<int>(std::min<int64_t>(kChunk, due - m_Done));
        lock.unlock();
        m_Mixer->Render(scratch.data(), frames);
        lock.lock();
        m_Done += frames;
      }
    }
  }

  const int m_Rate;
  const int m_FrameBytes;
  std::shared_ptr<Mixer> m_Mixer;
  std::mutex m_Lock;
  std::condition_variable m_Wake;
  bool m_Quit = false;
  bool m_Running = false;
  int64_t m_Start = 0;
  int64_t m_Done = 0;
  std::thread m_Thread;
};

}  // namespace

bool AudioOutput::InitSystem() {
  std::lock_guard<std::mutex> guard(g_systemLock);
  if (g_systemState == 0) {
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      g_systemState = 1;
    } else {
      // A machine without sound still runs every sound's logic, silently.
      std::fprintf(stderr, "velmora: no audio system (%s); sound is silent\n", SDL_GetError());
      g_systemState = -1;
    }
  }
  return g_systemState == 1;
}

std::unique_ptr<AudioOutput> AudioOutput::Open(int rate, int channels, int bits, std::shared_ptr<Mixer> mixer) {
  mixer->SetFormat(rate, channels, bits);
  if (!InitSystem()) return std::make_unique<SilentOutput>(rate, channels, bits, std::move(mixer));
  auto output = std::make_unique<SdlOutput>(0, mixer);
  output->m_FrameBytes = channels * bits / 8;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 1024;
  want.callback = &SdlOutput::Callback;
  want.userdata = output.get();
  CountAudioOpen();
  WaitForCloses();
  // SDL converts to whatever the hardware takes, so the mixer always writes this format.
  SDL_AudioDeviceID id = AudioOpenFails() ? 0 : SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (id == 0) {
    // An audio system without a usable output device (no card, no ALSA device): the game goes
    // on silently, as on a machine without sound.
    std::fprintf(stderr, "velmora: cannot open the audio device (%s); sound is silent\n",
                 AudioOpenFails() ? "refused by the test" : SDL_GetError());
    output.reset();
    return std::make_unique<SilentOutput>(rate, channels, bits, std::move(mixer));
  }
  output->m_Id = id;
  return output;
}

namespace testing {

void SetManualSilentClock(bool on) { g_silentClock.SetManual(on); }
void AdvanceSilentClock(DWORD ms) { g_silentClock.Advance(ms); }

}  // namespace testing
}  // namespace platform
