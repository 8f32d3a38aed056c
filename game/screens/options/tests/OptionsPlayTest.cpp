// The real program on the sample data, headless: the options are opened from the title menu,
// every page changes something, OK keeps it and the quit question ends the program; save\cfg.sav
// then holds the changes, and the next start applies them: it starts in full screen (where the
// clicks of the second run land only when the picture fills the desktop) and the options show
// the stored volumes and text speed.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleOptions.h"

extern char** environ;

namespace {

// Runs the program in folder and waits for it; the exit code, or -1 when it had to be killed.
int RunGame(const std::string& folder, const std::vector<std::string>& extra, int seconds) {
  std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  env.insert(env.end(), extra.begin(), extra.end());
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);  // the first of a name wins
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = VELMORA_BINARY;
  char* argv[] = {binary.data(), nullptr};
  char* previous = get_current_dir_name();
  pid_t pid = -1;
  // posix_spawn has no working-folder argument here: change, spawn, change back.
  const bool spawned = chdir(folder.c_str()) == 0 && posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
  if (previous != nullptr && chdir(previous) != 0) pid = -1;
  std::free(previous);
  if (!spawned || pid <= 0) return -2;
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The input script: a click is a move, a press and a release two frames later.
class Script {
 public:
  // scale: real window pixels per picture pixel (the 1024 x 768 desktop of the dummy driver in
  // full screen).
  Script& Scale(double scale) {
    m_Scale = scale;
    return *this;
  }
  Script& Key(int frame, int key) {
    m_Text << frame << " key " << key << " 1\n" << frame + 2 << " key " << key << " 0\n";
    return *this;
  }
  Script& Click(int frame, int x, int y) {
    const int rx = static_cast<int>(x * m_Scale + 0.5), ry = static_cast<int>(y * m_Scale + 0.5);
    m_Text << frame << " move " << rx << " " << ry << "\n"
           << frame + 2 << " button 0 1 " << rx << " " << ry << "\n"
           << frame + 4 << " button 0 0 " << rx << " " << ry << "\n";
    return *this;
  }
  Script& Dump(int frame, const std::string& path) {
    m_Text << frame << " dump " << path << "\n";
    return *this;
  }
  bool Write(const std::string& path) const {
    std::ofstream(path) << m_Text.str();
    return true;
  }

 private:
  std::ostringstream m_Text;
  double m_Scale = 1.0;
};

constexpr int kSpace = 32;
constexpr double kFullScreen = 1024.0 / 800.0;

// From the start to the title menu: the logo skipped, the title spun away.
Script& ToTitleMenu(Script& s) { return s.Key(150, kSpace).Key(1000, kSpace); }

struct Dump {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t Pixel(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(static_cast<unsigned char>(rgb[at])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(rgb[at + 1])) << 8 |
           static_cast<unsigned char>(rgb[at + 2]);
  }
};

Dump ReadDump(const std::string& path) {
  Dump dump;
  std::string bytes = testsupport::ReadFileBytes(path);
  std::istringstream header(bytes);
  std::string magic;
  int top = 0;
  if (!(header >> magic >> dump.width >> dump.height >> top) || magic != "P6") return Dump();
  dump.rgb = bytes.substr(static_cast<size_t>(header.tellg()) + 1);
  if (dump.rgb.size() != static_cast<size_t>(dump.width) * dump.height * 3) return Dump();
  return dump;
}

// The bar fill's colour (a blue ramp), as opposed to the bar behind it.
bool IsFill(uint32_t rgb) { return (rgb >> 16 & 255) < 0x50 && (rgb >> 8 & 255) > 0x90 && (rgb & 255) > 0xD0; }

// How many pixels of a bar's fill are drawn, read along its middle row.
int FillWidth(const Dump& dump, int left, int top) {
  int width = 0;
  while (left + width < dump.width && IsFill(dump.Pixel(left + width, top + 6))) ++width;
  return width;
}

TEST(OptionsPlay, ChangesMadeFromTheTitleAreStoredAndTheNextStartAppliesThem) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game"), runtime = dir.File("runtime");
  ASSERT_TRUE(sampledata::WriteSampleData(game));
  mkdir(runtime.c_str(), 0700);
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime, "XDG_DATA_HOME=" + dir.File("data"),
                                        "XDG_CONFIG_HOME=" + dir.File("config")};

  Script first;
  ToTitleMenu(first)
      .Click(1195, 8 + 10, 560 + 10)    // options
      .Click(1260, 384 + 10, 253 + 10)  // screen page: effects off
      .Click(1270, 496 + 20, 12 + 10)   // text page
      .Click(1300, 521 + 5, 168 + 5)    // text speed 55
      .Click(1310, 521 + 5, 168 + 5)    // 60
      .Click(1320, 568 + 20, 12 + 10)   // sound page
      .Click(1350, 207 + 5, 168 + 5)    // music 75
      .Click(1360, 207 + 5, 168 + 5)    // 70
      .Click(1370, 640 + 20, 12 + 10)   // voice page
      .Click(1400, 272 + 4, 157 + 10)   // the first character's voice off
      .Click(1410, 712 + 20, 12 + 10)   // right-click page
      .Click(1440, 344 + 10, 240 + 10)  // skip while held
      .Click(1450, 424 + 20, 12 + 10)   // screen page
      .Click(1480, 384 + 10, 157 + 10)  // full screen
      .Scale(kFullScreen)
      .Click(1520, 712 + 20, 40 + 10)   // OK
      .Click(1600, 616 + 10, 560 + 10)  // quit
      .Click(1660, 400, 308);           // yes
  ASSERT_TRUE(first.Write(dir.File("first.txt")));
  ASSERT_EQ(RunGame(game, [&] {
              std::vector<std::string> e = env;
              e.push_back("VELMORA_TEST_INPUT=" + dir.File("first.txt"));
              return e;
            }(), 300),
            0)
      << "the quit question ended the program";

  ASSERT_EQ(chdir(game.c_str()), 0);
  CConfigData stored;
  stored.SetAutoSave(false);
  const bool loaded = stored.Load();
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(stored.m_Effects, 0);
  EXPECT_EQ(stored.m_TextSpeed, 60);
  EXPECT_EQ(stored.m_BgmVolume, 70);
  EXPECT_EQ(stored.m_VoiceOn[0], 0);
  EXPECT_EQ(stored.m_VoiceOn[1], 1);
  EXPECT_EQ(stored.m_RightClick, 2);
  EXPECT_EQ(stored.m_ScreenMode, 32);

  // Started again: in full screen from the first frame, so every click is scaled.
  const std::string soundDump = dir.File("sound.ppm"), textDump = dir.File("text.ppm");
  Script second;
  second.Scale(kFullScreen);
  ToTitleMenu(second)
      .Click(1195, 8 + 10, 560 + 10)   // options
      .Click(1260, 568 + 20, 12 + 10)  // sound page
      .Dump(1300, soundDump)
      .Click(1310, 496 + 20, 12 + 10)  // text page
      .Dump(1350, textDump)
      .Key(1360, 27)                   // the cancel input leaves
      .Click(1420, 616 + 10, 560 + 10)
      .Click(1480, 400, 308);
  ASSERT_TRUE(second.Write(dir.File("second.txt")));
  ASSERT_EQ(RunGame(game, [&] {
              std::vector<std::string> e = env;
              e.push_back("VELMORA_TEST_INPUT=" + dir.File("second.txt"));
              return e;
            }(), 300),
            0);
  const int w = sampledata::kOptionsBarFillWidth;
  const Dump sound = ReadDump(soundDump), text = ReadDump(textDump);
  ASSERT_EQ(sound.width, 800) << "the options opened: the picture filled the desktop";
  ASSERT_EQ(text.width, 800);
  EXPECT_EQ(FillWidth(sound, 245, 172), (w + 1) * 14 / 20) << "music at 70";
  EXPECT_EQ(FillWidth(sound, 245, 220), w) << "effects at 100";
  EXPECT_EQ(FillWidth(text, 269, 172), (w + 1) * 12 / 20) << "text speed 60";
}

}  // namespace
