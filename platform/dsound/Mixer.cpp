/*
 * Sums buffer sources and fading tails into a float stereo accumulator, then converts that sum to
 * the output's sample format. Render and Step both go through _Mix, which runs the sources first
 * and the tails after them, and StoreMix does the rounding and saturation once at the end, so loud
 * sums are clipped only after everything is added. One mutex guards the source list, the tails,
 * the format and the accumulator, so callbacks made under it must not call back into the same
 * Mixer.
 */
#include "platform/dsound/Mixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

std::atomic<bool> g_manualMixing{false};

// Written as plain loops over restrict pointers so the compiler vectorises them.
void MixStereo16(const uint8_t* __restrict source, int frames, float left, float right, float* __restrict out) {
  const auto* s = reinterpret_cast<const int16_t*>(source);
  for (int i = 0; i < frames; ++i) {
    out[2 * i] += static_cast<float>(s[2 * i]) * left;
    out[2 * i + 1] += static_cast<float>(s[2 * i + 1]) * right;
  }
}

void MixMono16(const uint8_t* __restrict source, int frames, float left, float right, float* __restrict out) {
  const auto* s = reinterpret_cast<const int16_t*>(source);
  for (int i = 0; i < frames; ++i) {
    float v = static_cast<float>(s[i]);
    out[2 * i] += v * left;
    out[2 * i + 1] += v * right;
  }
}

void MixStereo8(const uint8_t* __restrict s, int frames, float left, float right, float* __restrict out) {
  for (int i = 0; i < frames; ++i) {
    // Centres the unsigned sample and scales it to 16-bit units, so both depths mix at the same
    // level: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    out[2 * i] += static_cast<float>((s[2 * i] - 128) * 256) * left;
    out[2 * i + 1] += static_cast<float>((s[2 * i + 1] - 128) * 256) * right;
  }
}

void MixMono8(const uint8_t* __restrict s, int frames, float left, float right, float* __restrict out) {
  for (int i = 0; i < frames; ++i) {
    float v = static_cast<float>((s[i] - 128) * 256);
    out[2 * i] += v * left;
    out[2 * i + 1] += v * right;
  }
}

inline int32_t Saturate(float v) {
  // Clamping comes first so the cast stays in range; the half added away from zero turns
  // truncation into rounding: -1.5 gives -2, and 32767.5 still truncates to 32767.
  v = std::clamp(v, -32768.0f, 32767.0f);
  return static_cast<int32_t>(v + (v < 0.0f ? -0.5f : 0.5f));
}

}  // namespace

int64_t TestableClock::NowUs() const {
  if (m_Manual) return m_ManualUs;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TestableClock::SetManual(bool on) {
  // The time is zeroed before the flag is set, so a reader that sees manual mode does not pick up
  // a leftover time.
  m_ManualUs = 0;
  m_Manual = on;
}

void SetManualMixing(bool on) { g_manualMixing = on; }
bool IsManualMixing() { return g_manualMixing; }

void MixSameRate(const uint8_t* source, int channels, int bits, int frames, float left, float right, float* out) {
  // The host is little-endian, as the buffers' 16-bit samples are.
  if (bits == 16)
    channels == 2 ? MixStereo16(source, frames, left, right, out) : MixMono16(source, frames, left, right, out);
  else
    channels == 2 ? MixStereo8(source, frames, left, right, out) : MixMono8(source, frames, left, right, out);
}

void StoreMix(const float* stereo, int frames, int channels, int bits, uint8_t* out) {
  if (bits == 16 && channels == 2) {
    auto* o = reinterpret_cast<int16_t*>(out);
    for (int i = 0; i < frames * 2; ++i) o[i] = static_cast<int16_t>(Saturate(stereo[i]));
    return;
  }
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Mono output takes the average of left and right.
      float v = channels == 2 ? stereo[2 * i + c] : (stereo[2 * i] + stereo[2 * i + 1]) * 0.5f;
      int32_t s = Saturate(v);
      // Keeps the high byte and shifts it to unsigned: -32768 gives 0, 0 gives 128, 32767 gives
      // 255.
      if (bits == 8)
        out[i * channels + c] = static_cast<uint8_t>((s >> 8) + 128);
      else
        reinterpret_cast<int16_t*>(out)[i * channels + c] = static_cast<int16_t>(s);
    }
  }
}

void Mixer::Add(MixSource* source) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Sources.push_back(source);
}

// Waits for a chunk in progress, so after it returns the mixer no longer holds the pointer and the
// source can be destroyed. An unknown source is ignored.
void Mixer::Remove(MixSource* source) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Sources.erase(std::remove(m_Sources.begin(), m_Sources.end(), source), m_Sources.end());
}

void Mixer::HandOff(const std::function<std::unique_ptr<MixTail>(int rate)>& take) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // The rate is passed in because calling GetRate from take would deadlock on the held lock.
  std::unique_ptr<MixTail> tail = take(m_Rate);
  if (tail != nullptr) m_Tails.push_back(std::move(tail));
}

int Mixer::TailCount() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return static_cast<int>(m_Tails.size());
}

void Mixer::SetFormat(int rate, int channels, int bits) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Rate = rate;
  m_Channels = channels;
  m_Bits = bits;
}

int Mixer::GetRate() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Rate;
}

// The caller must hold m_Lock.
void Mixer::_Mix(int frames) {
  m_Accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (MixSource* source : m_Sources) source->MixInto(m_Accumulator.data(), frames, m_Rate);
  // remove_if calls the predicate exactly once per tail, so mixing inside it adds each tail once
  // per chunk.
  m_Tails.erase(std::remove_if(m_Tails.begin(), m_Tails.end(),
                               [&](const std::unique_ptr<MixTail>& tail) {
                                 return !tail->MixInto(m_Accumulator.data(), frames, m_Rate);
                               }),
                m_Tails.end());
}

void Mixer::Render(uint8_t* out, int frames) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (g_manualMixing) {
    // Unsigned 8-bit silence is the midpoint 0x80, not zero.
    std::memset(out, m_Bits == 8 ? 0x80 : 0, static_cast<size_t>(frames) * m_Channels * (m_Bits / 8));
    return;
  }
  _Mix(frames);
  StoreMix(m_Accumulator.data(), frames, m_Channels, m_Bits, out);
}

void Mixer::Step(int16_t* out, int frames) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Sources and tails advance even when out is null.
  _Mix(frames);
  if (out != nullptr) StoreMix(m_Accumulator.data(), frames, 2, 16, reinterpret_cast<uint8_t*>(out));
}

void Mixer::LoseAll() {
  std::lock_guard<std::mutex> guard(m_Lock);
  for (MixSource* source : m_Sources) source->Lose();
}

}  // namespace platform
