// The real program on the sample data, headless and paced as a player sees it: New Game plays the
// prologue and then the opening movie, which is left to run to its end. Three frame dumps taken
// while it plays read back the movie's frame number from the strip of blocks its pictures carry,
// and their files' times say when each was taken: the numbers go forward, and never ahead of the
// movie's own rate of pictures in real time; the movie lasts its length. The sound goes out through SDL's disk driver, whose file the test
// cuts at the moments the movie began and ended (as the trace says): that part holds the movie's
// tone. Afterwards the flow goes on into the second prologue.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleMovie.h"

namespace {

using testsupport::InputScript;
using testsupport::kVkSpace;

// The sample movie: its pictures a second, its length and its tone.
const sampledata::MovieOptions kMovie;
// The game's primary buffer, which the mixer opens the device with: 44.1 kHz, stereo, 16-bit.
constexpr int kOutputRate = 44100;
constexpr int kOutputFrameBytes = 4;
// Frames after the movie scene came when the dumps are taken: early, middle and late in the
// movie, as the paced frames (60 a second) spread them; their files' times are what is compared.
constexpr int kDumpFrames[] = {45, 110, 175};
// The program's CPU time within which the test sees the movie's end in the trace (the watch's
// real-time deadline is far beyond it), and then the program's own end.
constexpr double kMovieSeconds = 150;
constexpr double kMovieWatchSeconds = 600;
constexpr int kEndSeconds = 60;

// The share of a block's energy at one frequency (1 for a pure tone of it, near 0 without it).
double ToneShare(const std::vector<double>& block, double hz, int rate) {
  const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0, energy = 0;
  for (double x : block) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += x * x;
  }
  if (energy <= 0) return 0;
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2 * power / (static_cast<double>(block.size()) * energy);
}

// The disk driver's bytes as mono blocks of 4096 frames (about a tenth of a second).
std::vector<std::vector<double>> MonoBlocks(const std::string& bytes) {
  constexpr size_t kBlock = 4096;
  std::vector<std::vector<double>> blocks;
  const size_t frames = bytes.size() / kOutputFrameBytes;
  for (size_t start = 0; start + kBlock <= frames; start += kBlock) {
    std::vector<double> block(kBlock);
    for (size_t i = 0; i < kBlock; ++i) {
      const char* f = bytes.data() + (start + i) * kOutputFrameBytes;
      const auto sample = [](const char* p) {
        return static_cast<int16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
      };
      block[i] = (sample(f) + sample(f + 2)) / 2.0;
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

double Rms(const std::vector<double>& block) {
  double energy = 0;
  for (double x : block) energy += x * x;
  return std::sqrt(energy / static_cast<double>(block.size()));
}

// The frame number the movie's picture in a dump carries; -1 when there is no dump.
int DumpedMovieFrame(const std::string& path) {
  const testsupport::FrameDump dump = testsupport::ReadFrameDump(path);
  if (dump.width == 0) return -1;
  std::vector<uint32_t> pixels(static_cast<size_t>(dump.width) * dump.height);
  for (int y = 0; y < dump.height; ++y)
    for (int x = 0; x < dump.width; ++x) pixels[static_cast<size_t>(y) * dump.width + x] = dump.Pixel(x, y);
  return sampledata::ReadMovieFrameCode(pixels.data(), dump.width, dump.height, dump.width);
}

// Whether a dump shows a picture of the movie: its background, between the strip and the label,
// is a gradient with a blue of at least a quarter everywhere.
bool ShowsMovie(const std::string& path) {
  const testsupport::FrameDump dump = testsupport::ReadFrameDump(path);
  if (dump.width == 0) return false;
  for (int y = dump.height * 15 / 100; y < dump.height * 40 / 100; y += dump.height / 20)
    for (int x = dump.width / 16; x < dump.width; x += dump.width / 8)
      if ((dump.Pixel(x, y) & 255) < 56) return false;
  return true;
}

// A moment the test saw come: between which two looks (seconds on the test's clock) it came, and
// how much sound had been written by each. However late a busy machine lets the test look, the
// moment lies between the two.
struct Moment {
  bool seen = false;
  double notBefore = 0;
  size_t soundBytesBefore = 0;
  double seconds = 0;
  size_t soundBytes = 0;
};

TEST(MoviePlay, ANewGamePlaysTheOpeningMovieInRealTimeWithItsToneAndTheFlowGoesOn) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  const std::string out = testsupport::PlayOutputDir("movie-play");
  std::vector<std::string> dumps;
  for (int i = 0; i < 3; ++i) dumps.push_back(out + "/movie-" + std::to_string(i + 1) + ".ppm");
  for (const std::string& d : dumps) std::filesystem::remove(d);
  const std::string after = out + "/after-movie.ppm";

  InputScript s;
  s.EveryKey(20, kVkSpace).WaitFor("scene title menu").At(60).Click(clicks::kTitleNewGame).WaitFor("scene main game");
  s.EveryKey(6, kVkSpace);
  // Nothing is pressed while the movie plays: it runs to its end.
  s.WaitFor("inner scene movie").EveryOff();
  for (int i = 0; i < 3; ++i) s.At(kDumpFrames[i]).Dump(dumps[i]);
  s.WaitFor("flow state 10006").EveryKey(6, kVkSpace);
  s.WaitFor("flow state 10007").At(180).Dump(after).At(200).Close();

  testsupport::GameRun run(VELMORA_BINARY, game);
  const std::string sound = run.File("sound.raw");
  run.Input(s).Env("SDL_AUDIODRIVER=disk").Env("SDL_DISKAUDIOFILE=" + sound);
  // The test's clock starts here; the dumps' file times are on the real-time clock, read here too.
  const double start = testsupport::MonotonicNow();
  timespec realStart{};
  clock_gettime(CLOCK_REALTIME, &realStart);
  ASSERT_TRUE(run.Start());
  // The trace is watched as the program runs, to cut the sound where the movie began and ended.
  Moment began, ended;
  auto soundBytes = [&sound] {
    std::error_code ec;
    const auto size = std::filesystem::file_size(sound, ec);
    return ec ? size_t{0} : static_cast<size_t>(size);
  };
  auto note = [&](Moment& m, const char* line) {
    if (m.seen) return;
    const double looked = testsupport::MonotonicNow() - start;
    const size_t bytes = soundBytes();
    if (testsupport::ReadFileBytes(run.File("trace.txt")).find(line) == std::string::npos) {
      m.notBefore = looked;
      m.soundBytesBefore = bytes;
      return;
    }
    m.seen = true;
    m.seconds = testsupport::MonotonicNow() - start;
    m.soundBytes = soundBytes();
  };
  testsupport::WaitUntil(
      [&] {
        note(began, "inner scene movie");
        if (began.seen) note(ended, "flow state 10006");
        return ended.seen || !run.Running() || testsupport::ProcessCpuSeconds(run.Pid()) >= kMovieSeconds;
      },
      kMovieWatchSeconds);
  ASSERT_EQ(run.Wait(kEndSeconds), 0) << "the script's close ended the program\n"
                             << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();
  EXPECT_EQ(run.SanitizerReport(), "");
  const std::vector<std::string> failures = run.FailureLines({"設定ファイルが読み込めないため初期設定にします"});
  EXPECT_EQ(failures, std::vector<std::string>{}) << testsupport::JoinLines(failures);
  ASSERT_TRUE(began.seen && ended.seen) << testsupport::JoinLines(run.TraceLines());

  // The movie ran its length: it was not cut short. (The longest it could have run, from the
  // last look before it began to the look that saw it end, is at least that.)
  EXPECT_GT(ended.seconds - began.notBefore, kMovie.seconds - 0.3);

  // The dumped pictures' numbers against the times they were taken: the movie's own, in order,
  // and never ahead of the real time since the movie scene came. A busy machine may hold the
  // pictures back (the later dumps may even come after the movie's end), never bring them on.
  std::vector<int> frames;
  std::vector<double> times;
  for (const std::string& d : dumps) {
    frames.push_back(DumpedMovieFrame(d));
    struct stat info {};
    ASSERT_EQ(stat(d.c_str(), &info), 0) << d << " was not written";
    times.push_back(Seconds(info.st_mtim) - Seconds(realStart));
  }
  const int movieFrames = static_cast<int>(kMovie.seconds * kMovie.fps);
  EXPECT_TRUE(ShowsMovie(dumps[0])) << dumps[0] << ": taken early in the movie";
  int previous = -1;
  for (int i = 0; i < 3; ++i) {
    // A later dump that may have come after the movie's end (taken once the test's last look
    // before the end had passed) shows what follows the movie, which can look like its
    // background: only the dumps surely taken while it played are read.
    const bool mayFollowTheEnd = times[i] >= ended.notBefore;
    if (i > 0 && (!ShowsMovie(dumps[i]) || mayFollowTheEnd)) continue;
    EXPECT_GE(frames[i], previous) << dumps[i] << ": the movie's pictures went back";
    EXPECT_LT(frames[i], movieFrames) << dumps[i] << ": not a picture of the movie";
    EXPECT_LE(frames[i], (times[i] - began.notBefore) * kMovie.fps + 1) << dumps[i] << ": ahead of real time";
    previous = frames[i];
  }

  // The sound written while the movie played (after the look that saw it begin, before the last
  // look that had not seen it end) is its tone. A busy machine may starve the driver, which then
  // writes silence, or cut the tone inside a block; it never plays another sound. So the tone is
  // heard in many blocks, it is most of what sounds, and nothing sounds at the octaves either
  // side (a wrong rate), whatever the machine's speed.
  const std::string written = testsupport::ReadFileBytes(sound);
  ASSERT_GT(ended.soundBytesBefore, began.soundBytes) << "the disk driver wrote nothing while the movie played";
  ASSERT_LE(ended.soundBytesBefore, written.size()) << "the disk driver's file was started again";
  const std::string during = written.substr(began.soundBytes, ended.soundBytesBefore - began.soundBytes);
  const std::vector<std::vector<double>> blocks = MonoBlocks(during);
  ASSERT_GT(blocks.size(), 20u) << "too little sound came while the movie played";
  size_t tone = 0, sounding = 0, octave = 0;
  for (const std::vector<double>& block : blocks) {
    if (Rms(block) <= 1000) continue;
    ++sounding;
    const double above = ToneShare(block, kMovie.toneHz * 2, kOutputRate);
    const double below = ToneShare(block, kMovie.toneHz / 2, kOutputRate);
    if (above > 0.5 || below > 0.5) ++octave;
    if (ToneShare(block, kMovie.toneHz, kOutputRate) > 0.8 && above < 0.05 && below < 0.05) ++tone;
  }
  EXPECT_GE(tone, 10u) << tone << " of " << blocks.size() << " blocks hold the movie's tone";
  EXPECT_GE(tone * 2, sounding) << tone << " of the " << sounding << " sounding blocks hold the movie's tone";
  EXPECT_EQ(octave, 0u) << octave << " blocks sound an octave off the movie's tone";

  // The game went on: the second prologue came, and the screen shows the game again.
  EXPECT_TRUE(run.Logged("スクリプト再生:scr\\category_000\\sc_000_001.txt"));
  EXPECT_FALSE(ShowsMovie(after)) << after << ": the game's own frames are presented again";
}

}  // namespace
