// The real program on the sample game fed random input from the title on: keys, clicks of
// either button, moves and the wheel, from a fixed seed, unpaced on the seeded clock. Whatever
// screens it reaches, it must not crash, trip a sanitizer or log a failure; it ends when closed
// after the last frame (or when the input itself quits it). 20,000 frames in every run;
// VELMORA_PLAY_RANDOM_FRAMES asks for more, VELMORA_PLAY_RANDOM_SEED for another seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;

int FromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// Every key the game reads, and a few it does not.
constexpr int kKeys[] = {testsupport::kVkSpace, testsupport::kVkReturn,   testsupport::kVkEscape,
                         testsupport::kVkLeft,  testsupport::kVkRight,    testsupport::kVkUp,
                         testsupport::kVkDown,  testsupport::kVkPageUp,   testsupport::kVkPageDown,
                         testsupport::kVkShift, 'A',                      'Z',
                         112 /* F1 */,          8 /* back space */,       9 /* tab */};

// The title menu's quit button (with its question's yes) would end the run early: the random
// clicks leave its corner alone.
bool OnQuitButton(int x, int y) { return x >= 600 && y >= 540; }

InputScript RandomInput(uint32_t seed, int frames) {
  std::mt19937 random(seed);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  InputScript script;
  script.At(1);
  while (script.Cursor() < frames) {
    const int kind = below(100);
    if (kind < 35) {
      const int key = kKeys[below(static_cast<int>(std::size(kKeys)))];
      if (key == testsupport::kVkShift || below(8) == 0) {
        // Held a while (Ctrl skips, Shift and the arrows repeat).
        const int held = key == testsupport::kVkShift ? testsupport::kVkControl : key;
        script.KeyDown(held).Pause(below(60)).KeyUp(held);
      } else {
        script.Key(key);
      }
    } else if (kind < 75) {
      int x = below(800), y = below(600);
      while (OnQuitButton(x, y)) x = below(600), y = below(600);
      script.Click(x, y, below(5) == 0 ? 1 : 0);
    } else if (kind < 85) {
      script.Move(below(800), below(600));
    } else {
      script.Wheel(below(7) - 3);
    }
    script.Pause(below(12));
  }
  script.Close();
  return script;
}

TEST(RandomPlay, TwentyThousandFramesOfRandomInputFromTheTitleEndCleanly) {
  const int frames = FromEnvironment("VELMORA_PLAY_RANDOM_FRAMES", 20000);
  const auto seed = static_cast<uint32_t>(FromEnvironment("VELMORA_PLAY_RANDOM_SEED", 43));
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  testsupport::GameRun run(VELMORA_BINARY, game);
  run.Env("VELMORA_TEST_CLOCK=" + std::to_string(seed)).Env("VELMORA_TEST_NO_PACING=1");
  run.Env("VELMORA_TEST_QUIT_AFTER_FRAMES=" + std::to_string(frames + 600));
  run.Input(RandomInput(seed, frames));
  const int exitCode = run.Run(600 + frames / 20);
  EXPECT_EQ(exitCode, 0) << "the program ended by itself, its files written\n" << run.Stderr().substr(0, 4000);
  EXPECT_EQ(run.SanitizerReport(), "");
  // A first run has no settings yet.
  EXPECT_EQ(testsupport::JoinLines(run.FailureLines({"設定ファイルが読み込めないため初期設定にします。"})), "");
  // How far the input took it, for whoever reads the test's output.
  std::vector<std::string> scenes;
  for (const std::string& line : run.TraceLines())
    if (line.rfind("scene ", 0) == 0 || line.rfind("inner scene ", 0) == 0) scenes.push_back(line);
  std::printf("random input (seed %u, %d frames) passed through %zu scenes, the last: %s\n", seed, frames, scenes.size(),
              scenes.empty() ? "none" : scenes.back().c_str());
}

}  // namespace
