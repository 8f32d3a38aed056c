// The mixer and the Ogg Vorbis decoder against real time, and the decoder against libvorbisfile
// decoding the same file straight from memory. Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/sound/OggDecoder.h"
#include "platform/dsound/DirectSound.h"
#include "platform/window/Window.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBuffers = 16;
constexpr unsigned kChunk = 64 * 1024;  // about what a refill asks for at once

// A device with 16 looping stereo 44.1 kHz buffers at different volumes and pans.
struct MixScene {
  // Owns the window, the device and its buffers. Any failure to create the device or a looping
  // buffer aborts, so a scene that exists has all 16.
  HWND window = nullptr;
  IDirectSound* device = nullptr;
  IDirectSoundBuffer* primary = nullptr;
  std::vector<IDirectSoundBuffer*> buffers;

  MixScene() {
    window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (DirectSoundCreate8(nullptr, &device, nullptr) != DS_OK) std::abort();
    // Priority level is what allows the primary buffer's format to be set below.
    device->SetCooperativeLevel(window, DSSCL_PRIORITY);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // A primary buffer must be described with no size and no format; the zeroed descriptor
    // provides both.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    device->CreateSoundBuffer(&desc, &primary, nullptr);
    // A stereo frame of 16-bit samples is 2 * 2 = 4 bytes, hence the block size 4 and kRate * 4 =
    // 176400 bytes a second.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    primary->SetFormat(&format);
    primary->Play(0, 0, DSBPLAY_LOOPING);
    for (int i = 0; i < kBuffers; ++i) {
      sampledata::Pcm pcm = sampledata::MakeTone(kRate, 2, 2.0, 110.0 * (i + 1), 0.05);
      // The descriptor is reused from the primary buffer, so flags, size and format must all be
      // set again. The size is in bytes, two for each sample.
      desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GETCURRENTPOSITION2;
      desc.dwBufferBytes = static_cast<DWORD>(pcm.samples.size() * 2);
      desc.lpwfxFormat = &format;
      IDirectSoundBuffer* buffer = nullptr;
      if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) std::abort();
      void* p = nullptr;
      DWORD n = 0;
      // A lock of the whole buffer from offset 0 does not wrap, so there is no second region to
      // ask for and n covers all of it.
      buffer->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0);
      std::memcpy(p, pcm.samples.data(), n);
      buffer->Unlock(p, n, nullptr, 0);
      // Volume is in hundredths of a decibel, so the buffers run from 0 down to -15 dB. The pan
      // alternates, lowering the right channel by 10 dB for even buffers and the left for odd
      // ones.
      buffer->SetVolume(-100 * i);
      buffer->SetPan(i % 2 ? 1000 : -1000);
      buffer->Play(0, 0, DSBPLAY_LOOPING);
      buffers.push_back(buffer);
    }
  }
  // Buffers go before the device that made them, and the window goes last because the device was
  // tied to it.
  ~MixScene() {
    for (IDirectSoundBuffer* b : buffers) b->Release();
    primary->Release();
    device->Release();
    DestroyWindow(window);
  }
};

void BM_Mix16BuffersOneSecond(benchmark::State& state) {
  // Switched on before the scene exists and off after the inner block has destroyed it, so the
  // device spends its whole life under the manual clock.
  platform::testing::SetManualAudioClock(true);
  {
    MixScene scene;
    // One second of stereo: kRate frames of two samples, matching the kRate frames each step asks
    // for.
    std::vector<int16_t> out(kRate * 2);
    for (auto _ : state) {
      platform::testing::StepAudio(scene.device, kRate, out.data());
      benchmark::DoNotOptimize(out.data());
    }
    // Iterations per second: seconds of sound mixed per second.
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  }
  platform::testing::SetManualAudioClock(false);
}

// Encoded on the first call and then kept, so both decoders work on identical bytes.
const std::string& TenSecondOgg() {
  static const std::string bytes = sampledata::OggBytes(sampledata::MakeMusic(kRate, 10.0), 0.4f);
  return bytes;
}

const char* OggPath() {
  static std::string path;
  // An empty path means the file has not been written yet. It goes into the current directory, and
  // main removes it by the same literal name, so the two must change together.
  if (path.empty()) {
    path = "velmora-bench-10s.ogg";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(TenSecondOgg().data(), 1, TenSecondOgg().size(), file);
    std::fclose(file);
  }
  return path.c_str();
}

// The game's decoder over the file layer, as a stream reads it: the whole file.
size_t DecodeWithOggDecoder(std::vector<char>& pcm) {
  // A new decoder for each pass puts opening the stream inside the measured work, as the reference
  // does too.
  COggDecoder decoder;
  if (!decoder.Open(OggPath())) std::abort();
  int ended = 0;
  // Each read overwrites the same chunk and only the byte count is kept; the loop ends when the
  // decoder sets the flag.
  size_t total = 0;
  while (!ended) total += decoder.Read(pcm.data(), kChunk, false, &ended);
  return total;
}

void BM_DecodeOggDecoder(benchmark::State& state) {
  std::vector<char> pcm(kChunk);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWithOggDecoder(pcm));
  // Each iteration decodes 10 seconds of sound, so one that takes 50 ms counts as 200 times real
  // time.
  state.counters["x_realtime"] = benchmark::Counter(10.0, benchmark::Counter::kIsIterationInvariantRate);
}

// A read position over bytes it does not own. It stays between 0 and the size, which MemoryRead's
// subtraction relies on.
struct Memory {
  const std::string* bytes;
  size_t at;
};

// Follows fread: it copies what is left, if that is less than asked, and returns whole items. At
// the end it returns 0, which tells the library that the data is over.
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  size_t n = std::min(size * count, m->bytes->size() - m->at);
  std::memcpy(out, m->bytes->data() + m->at, n);
  m->at += n;
  return size == 0 ? 0 : n / size;
}
int MemorySeek(void* source, ogg_int64_t offset, int origin) {
  auto* m = static_cast<Memory*>(source);
  int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<int64_t>(m->at) : static_cast<int64_t>(m->bytes->size());
  int64_t to = base + offset;
  // A target equal to the size is allowed, because the library seeks to the end to learn the
  // stream's length. A refused seek leaves the position unchanged.
  if (to < 0 || to > static_cast<int64_t>(m->bytes->size())) return -1;
  m->at = static_cast<size_t>(to);
  return 0;
}
long MemoryTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

// The reference: libvorbisfile decoding the same bytes straight from memory.
size_t DecodeWithVorbisfileFromMemory(std::vector<char>& pcm) {
  Memory memory{&TenSecondOgg(), 0};
  OggVorbis_File file;
  // With seek and tell given, the library treats the stream as seekable. There is no close
  // callback, since nothing has to be closed.
  if (ov_open_callbacks(&memory, &file, nullptr, 0, ov_callbacks{&MemoryRead, &MemorySeek, nullptr, &MemoryTell}) != 0)
    std::abort();
  size_t total = 0;
  for (;;) {
    // Asks for little-endian, 16-bit, signed samples. A call returns at most one packet's worth,
    // usually far less than the chunk, so many calls make up the total.
    long got = ov_read(&file, pcm.data(), static_cast<int>(kChunk), 0, 2, 1, nullptr);
    if (got == 0) break;
    // A negative result reports a gap or damaged data; it adds nothing and decoding goes on.
    if (got > 0) total += static_cast<size_t>(got);
  }
  ov_clear(&file);
  return total;
}

void BM_DecodeVorbisfileFromMemory(benchmark::State& state) {
  std::vector<char> pcm(kChunk);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWithVorbisfileFromMemory(pcm));
  state.counters["x_realtime"] = benchmark::Counter(10.0, benchmark::Counter::kIsIterationInvariantRate);
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Both decoders in turn, each pair timed together, so that a machine busy with other work
// slows both alike; the ratio is that of the medians.
void BM_DecodeRatioPaired(benchmark::State& state) {
  std::vector<char> pcm(kChunk);
  std::vector<double> ours, reference;
  for (auto _ : state) {
    double t0 = Seconds();
    benchmark::DoNotOptimize(DecodeWithOggDecoder(pcm));
    // This one reading ends our time and starts the reference's, so nothing falls between the two.
    double t1 = Seconds();
    benchmark::DoNotOptimize(DecodeWithVorbisfileFromMemory(pcm));
    double t2 = Seconds();
    ours.push_back(t1 - t0);
    reference.push_back(t2 - t1);
  }
  std::sort(ours.begin(), ours.end());
  std::sort(reference.begin(), reference.end());
  // With 60 pairs this picks index 30 of each sorted list, the upper of the two middle values.
  if (!ours.empty()) state.counters["ratio"] = ours[ours.size() / 2] / reference[reference.size() / 2];
}

// Keeps each run's time per iteration, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate rows such as means are skipped, so they cannot replace a measured time.
      if (run.run_type != Run::RT_Iteration) continue;
      seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
      // The ratio is found by its counter rather than by name, because a fixed iteration count
      // adds a suffix to the benchmark's name.
      auto ratio = run.counters.find("ratio");
      if (ratio != run.counters.end()) decodeRatio = ratio->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
  double decodeRatio = 0;
};

}  // namespace

// Main looks up the first three by their bare names; an option that extends the name, such as
// MinTime, would make that lookup miss.
BENCHMARK(BM_Mix16BuffersOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOggDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVorbisfileFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRatioPaired)->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char** argv) {
  // The final 0 keeps a value already set in the environment, so a run can still choose another
  // driver.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMORA_HEADLESS", "1", 0);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::remove("velmora-bench-10s.ogg");
  // A filter on the command line can leave benchmarks out, so each line is printed only if its
  // result exists. A mix of 2 ms for one second of sound gives 1000 / 2 = 500x.
  auto mix = reporter.seconds.find("BM_Mix16BuffersOneSecond");
  auto ours = reporter.seconds.find("BM_DecodeOggDecoder");
  // Adjusted times are in each benchmark's unit (milliseconds here).
  if (mix != reporter.seconds.end())
    std::printf("mixing 16 buffers: %.0fx real time (goal >= 500x)\n", 1000.0 / mix->second);
  if (ours != reporter.seconds.end())
    std::printf("decoding 10 s of Ogg Vorbis: %.0fx real time\n", 10000.0 / ours->second);
  if (reporter.decodeRatio > 0)
    std::printf("decoding: %.3fx the time of libvorbisfile from memory, paired median (goal <= 1.2x)\n",
                reporter.decodeRatio);
  benchmark::Shutdown();
  return 0;
}
