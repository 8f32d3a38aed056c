// The real program on the sample data with its gallery progress, headless: a replay is started
// from the replay gallery, its event plays its lines in the replay's own talk scene, the player
// leaves it through the message window's menu, and the gallery is back; a second replay is
// played to its end, which brings the gallery back too.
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

#include "game/screens/gallery/GalleryGridScene.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGallery.h"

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
  Script& Key(int frame, int key) {
    m_Text << frame << " key " << key << " 1\n" << frame + 2 << " key " << key << " 0\n";
    return *this;
  }
  Script& Click(int frame, int x, int y) {
    m_Text << frame << " move " << x << " " << y << "\n"
           << frame + 2 << " button 0 1 " << x << " " << y << "\n"
           << frame + 4 << " button 0 0 " << x << " " << y << "\n";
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
};

constexpr int kSpace = 32;

struct Dump {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t Pixel(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(static_cast<unsigned char>(rgb[at])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(rgb[at + 1])) << 8 |
           static_cast<unsigned char>(rgb[at + 2]);
  }
  // The same pixels in the heading strip, which neither the pointer nor the cells touch.
  bool SameHeading(const Dump& other) const {
    if (width != other.width || height != other.height || width < 280 || height < 40) return false;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 280; ++x)
        if (Pixel(x, y) != other.Pixel(x, y)) return false;
    return true;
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

int CountLines(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

TEST(ReplayPlay, AReplayStartedFromTheGalleryIsLeftOrPlayedOutAndTheGalleryComesBack) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game"), runtime = dir.File("runtime");
  ASSERT_TRUE(sampledata::WriteSampleData(game));
  {
    sampledata::SampleDataWriter progress(game);
    sampledata::AddGalleryProgress(progress);
    // The first two cells (both seen in the progress) replay the story's first event.
    progress.AddPlain("cfg\\playview1.txt", "1,rp01,r001,1,1\r\n2,rp02,r002,1,1\r\n");
    ASSERT_TRUE(progress.Write());
  }
  mkdir(runtime.c_str(), 0700);
  const POINT cell = CGalleryGridScene::CellPosition(0);
  const int cellX = cell.x + 56, cellY = cell.y + 70;
  const std::string gallery = dir.File("gallery.ppm"), line = dir.File("line.ppm"), left = dir.File("left.ppm"),
                    ended = dir.File("ended.ppm");
  Script script;
  script.Key(150, kSpace)
      .Key(1000, kSpace)
      .Click(1195, 616 + 10, 480 + 10)  // replay gallery
      .Dump(1300, gallery)
      .Click(1310, cellX, cellY)        // the first replay
      .Dump(1600, line)
      // Leave it: the menu button, then the leave-replay button of the menu.
      .Click(1610, 480 + 30, 560 + 15)  // the bar rises under the pointer
      .Click(1650, 480 + 30, 560 + 15)
      .Click(1690, 72 + 30, 560 + 15)
      .Dump(1800, left)
      .Click(1900, cellX, cellY);       // the second time, played to its end
  // The pointer off the cells: back at the gallery, Space would open the cell under it.
  script.Click(1960, 20, 500);
  for (int frame = 2150; frame < 2700; frame += 20) script.Key(frame, kSpace);
  script.Dump(2900, ended);
  ASSERT_TRUE(script.Write(dir.File("input.txt")));
  const int code = RunGame(game,
                           {"XDG_RUNTIME_DIR=" + runtime, "XDG_DATA_HOME=" + dir.File("data"),
                            "XDG_CONFIG_HOME=" + dir.File("config"), "VELMORA_TEST_INPUT=" + dir.File("input.txt"),
                            "VELMORA_TEST_QUIT_AFTER_FRAMES=2920"},
                           300);
  EXPECT_NE(code, -1) << "the program ended by itself";
  const std::string log = testsupport::ReadFileBytes(game + "/log.txt");
  EXPECT_EQ(CountLines(log, "スクリプト再生:scr\\category_000\\sc_000_002.txt"), 2) << log;

  const Dump atGallery = ReadDump(gallery), atLine = ReadDump(line), afterLeaving = ReadDump(left),
             afterEnd = ReadDump(ended);
  ASSERT_EQ(atGallery.width, 800);
  ASSERT_EQ(atLine.width, 800);
  ASSERT_EQ(afterLeaving.width, 800);
  ASSERT_EQ(afterEnd.width, 800);
  EXPECT_FALSE(atLine.SameHeading(atGallery)) << "the replay's event shows";
  EXPECT_TRUE(afterLeaving.SameHeading(atGallery)) << "left through the menu: the gallery as it was";
  EXPECT_TRUE(afterEnd.SameHeading(atGallery)) << "played to its end: the gallery as it was";
}

}  // namespace
