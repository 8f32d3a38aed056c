// The sound layer on the test's own thread: an application with its window registered for this
// thread, its DirectSound device, a private current folder for sound files, the mixer's manual
// clock (cursors move only when the test steps the audio) and, when asked for, a timer whose
// time moves only when the test advances it. Leaked buffers fail the test that made them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/TimerThread.h"
#include "engine/sound/DirectSound.h"
#include "engine/sound/SoundBufferOptions.h"
#include "engine/sound/SoundRegistry.h"
#include "platform/dsound/DirectSound.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleSounds.h"

// Fires callbacks by a clock of its own, one millisecond at a time, in the order they were added;
// callbacks may add and kill timers (their own included) as they run.
class ManualTimer : public ITimer {
 public:
  ~ManualTimer() override { KillAll(); }

  DWORD Add(callback_base* callback, DWORD firstDelay, DWORD period, DWORD count) override {
    if (callback == nullptr) return 0;
    Entry e;
    e.id = ++m_LastId;
    e.callback = std::shared_ptr<callback_base>(callback);
    e.firstDelay = firstDelay;
    e.period = period;
    e.count = count;
    e.due = m_Now + firstDelay;
    m_Entries.push_back(e);
    ++m_Added;
    return e.id;
  }
  void Kill(DWORD id) override {
    for (Entry& e : m_Entries)
      if (e.id == id) e.alive = false;
  }
  void KillAll() override {
    for (Entry& e : m_Entries) e.alive = false;
  }
  void Pause(DWORD id) override {
    for (Entry& e : m_Entries)
      if (e.id == id && e.alive && !e.paused) {
        e.paused = true;
        e.left = e.due - m_Now;
      }
  }
  void Resume(DWORD id) override {
    for (Entry& e : m_Entries)
      if (e.id == id && e.paused) {
        e.paused = false;
        e.due = m_Now + e.left;
      }
  }

  // Moves the clock on by ms, firing every timer that falls due on the way.
  void Advance(DWORD ms) {
    for (DWORD step = 0; step < ms; ++step) {
      ++m_Now;
      for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (!m_Entries[i].alive || m_Entries[i].paused || m_Entries[i].due > m_Now) continue;
        std::shared_ptr<callback_base> callback = m_Entries[i].callback;
        m_Entries[i].due = m_Now + m_Entries[i].period;
        ++m_Entries[i].fired;
        DWORD id = m_Entries[i].id;
        callback->invoke();
        for (Entry& e : m_Entries)
          if (e.id == id && e.count != 0 && static_cast<DWORD>(e.fired) >= e.count) e.alive = false;
      }
    }
  }

  DWORD Now() const { return m_Now; }
  int Live() const {
    int n = 0;
    for (const Entry& e : m_Entries) n += e.alive ? 1 : 0;
    return n;
  }
  int Added() const { return m_Added; }
  // Calls made by the timer of an id (0 when there is none).
  int Fired(DWORD id) const {
    for (const Entry& e : m_Entries)
      if (e.id == id) return e.fired;
    return 0;
  }
  DWORD LastId() const { return m_LastId; }
  DWORD FirstDelay(DWORD id) const {
    for (const Entry& e : m_Entries)
      if (e.id == id) return e.firstDelay;
    return 0xFFFFFFFFu;
  }

 private:
  struct Entry {
    DWORD id = 0;
    std::shared_ptr<callback_base> callback;
    DWORD firstDelay = 0, period = 0, count = 0;
    DWORD due = 0, left = 0;
    int fired = 0;
    bool alive = true, paused = false;
  };
  std::vector<Entry> m_Entries;
  DWORD m_Now = 0;
  DWORD m_LastId = 0;
  int m_Added = 0;
};

// Every log line written while it lives.
class LogCapture : public IDebugLogSink {
 public:
  LogCapture() { GetDebugLog().SetSink(this); }
  ~LogCapture() { GetDebugLog().SetSink(nullptr); }
  // Lines may come from a sound's own threads while the test reads.
  void Print(const char* line) override {
    std::lock_guard<std::mutex> guard(lock_);
    text += std::string(line) + "\n";
  }
  void Clear() override {}
  bool Has(const std::string& part) const {
    std::lock_guard<std::mutex> guard(lock_);
    return text.find(part) != std::string::npos;
  }
  std::string text;

 private:
  mutable std::mutex lock_;
};

// An application whose timer the test can swap for a manual one.
class SoundTestApp : public CFullScreenApp {
 public:
  ITimer* GetTimer() override { return manual != nullptr ? manual : CFullScreenApp::GetTimer(); }
  ManualTimer* manual = nullptr;
};

class SoundFixture : public ::testing::Test {
 protected:
  // useManualTimer: fades and repeats run only when the test advances the timer.
  explicit SoundFixture(bool useManualTimer = true) : m_UseManualTimer(useManualTimer) {}

  void SetUp() override {
    platform::testing::SetDirectSoundFaults({});
    platform::testing::SetManualAudioClock(true);
    if (m_UseManualTimer) app_.manual = &timer_;
    app_.CreateWindowObject();
    CAppManager::SetApp(&app_, 0);
    CWindowCreateParams params;
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    hwnd_ = app_.GetHWnd();
    ASSERT_TRUE(GetDirectSoundManager().Initialize(hwnd_, nullptr));
    device_ = GetDirectSoundManager().Get(hwnd_);
  }

  void TearDown() override {
    GetDirectSoundManager().Finalize(hwnd_);
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
    platform::testing::SetManualAudioClock(false);
    platform::testing::SetDirectSoundFaults({});
  }

  // Checked by tests that have released everything they made.
  static void ExpectNothingLeft() { EXPECT_EQ(platform::testing::LiveSoundBuffers(), 0); }

  static void WriteFile(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(name, bytes);
  }
  // Sound files in the test's folder (host names: no folders).
  static void WriteOgg(const std::string& name, const sampledata::Pcm& pcm) { WriteFile(name, sampledata::OggBytes(pcm)); }
  static void WriteWave(const std::string& name, const sampledata::Pcm& pcm) {
    WriteFile(name, sampledata::WaveBytes(pcm));
  }
  // A quiet tone of ms at 22050 Hz mono (44100 bytes a second: lengths come out exact).
  static void WriteToneWave(const std::string& name, int ms) {
    sampledata::Pcm pcm = sampledata::MakeTone(22050, 1, ms / 1000.0, 440.0, 0.3);
    pcm.samples.resize((static_cast<size_t>(22050) * ms + 999) / 1000);
    WriteWave(name, pcm);
  }

  // Mixes ms of output (44100 Hz) by the manual clock, in 10 ms steps so refill threads keep up.
  void StepAudio(int ms) {
    for (int done = 0; done < ms; done += 10)
      platform::testing::StepAudio(device_->GetDirectSound(), static_cast<DWORD>(44100 * std::min(10, ms - done) / 1000));
  }

  testsupport::TempDir dir_;
  ManualTimer timer_;
  SoundTestApp app_;
  HWND hwnd_ = nullptr;
  CDirectSound* device_ = nullptr;

 private:
  bool m_UseManualTimer;
};
