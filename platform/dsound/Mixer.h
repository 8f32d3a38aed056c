// The device's mixer: every playing secondary buffer is added into one stereo accumulator at the
// output rate, which is then written in the output's format with saturation. It runs on the
// output's thread (SDL's audio callback or the silent clock) and touches only its sources.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Something the mixer adds into its output. MixInto runs with the mixer's lock held and adds
// frames of 2 floats (left, right, in 16-bit sample units) at the given rate.
class MixSource {
 public:
  virtual void MixInto(float* stereo, int frames, int rate) = 0;
  // Forced loss of the buffer (test seam).
  virtual void Lose() = 0;

 protected:
  ~MixSource() = default;
};

// Sound that goes on after its buffer has stopped (a stop's fade-out), owned by the mixer: mixed
// after the sources until it answers false, then dropped.
class MixTail {
 public:
  virtual ~MixTail() = default;
  // Adds frames as MixSource::MixInto does; false once it has nothing more to play.
  virtual bool MixInto(float* stereo, int frames, int rate) = 0;
};

class Mixer {
 public:
  void Add(MixSource* source);
  void Remove(MixSource* source);
  // Runs take with the mixer's lock held, between two chunks, and mixes the tail it answers
  // (if any) from the next chunk on: a source can stop and hand over what it was playing
  // without a chunk in between that has neither. take gets the output rate.
  void HandOff(const std::function<std::unique_ptr<MixTail>(int rate)>& take);
  // Tails still fading (tests).
  int TailCount();
  void SetFormat(int rate, int channels, int bits);
  int GetRate();

  // Called by the output: mixes frames in the output format into out. While the manual clock of
  // the tests is on it writes silence and leaves every source where it is.
  void Render(uint8_t* out, int frames);
  // Mixes frames whatever the clock; out (16-bit stereo) may be null.
  void Step(int16_t* out, int frames);
  void LoseAll();

 private:
  void _Mix(int frames);

  std::mutex m_Lock;
  std::vector<MixSource*> m_Sources;
  std::vector<std::unique_ptr<MixTail>> m_Tails;
  std::vector<float> m_Accumulator;
  int m_Rate = 22050;
  int m_Channels = 2;
  int m_Bits = 16;
};

// Microseconds for what keeps real time beside the mixer (the silent output, a movie's wall
// clock): the steady clock, or, while a test has it manual, a time that starts at 0 and moves
// only when the test advances it.
class TestableClock {
 public:
  int64_t NowUs() const;
  void SetManual(bool on);
  void Advance(uint32_t ms) { m_ManualUs += static_cast<int64_t>(ms) * 1000; }

 private:
  std::atomic<bool> m_Manual{false};
  std::atomic<int64_t> m_ManualUs{0};
};

// The manual clock of the tests, shared by every device.
void SetManualMixing(bool on);
bool IsManualMixing();

// The sample loops, shared by the buffers and measured by the benchmark. Source frames are
// 8-bit unsigned or 16-bit signed little-endian, mono or stereo; out holds stereo floats.
// Same rate and a steady gain: frame i of the source goes to frame i of out.
void MixSameRate(const uint8_t* source, int channels, int bits, int frames, float left, float right, float* out);
// Writes stereo floats as the output format (8 or 16 bits, 1 or 2 channels), rounding to the
// nearest value and saturating.
void StoreMix(const float* stereo, int frames, int channels, int bits, uint8_t* out);

}  // namespace platform
