// Starts the real program headless and checks its start-up and shutdown from outside.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "platform/window/MessageBox.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::FrameDump;
using testsupport::GameRun;
using testsupport::ReadFrameDump;
using testsupport::InputScript;

// A first run in an empty folder: the settings and the suspended game fall back to defaults.
const std::string kConfigFallback = "CConfigData::Load() 設定ファイルが読み込めないため初期設定にします。<save\\cfg.sav>\r\n";
// A folder without the game's data: the first missing file of each kind is named, no more (a
// picture of the main game screen's panels and the pictures of its talk window, both made with
// the game object, the event table read then too, and a sound). save\\save00.sav not being there
// yet is no news.
const std::string kFirstMissing = "CBMPImageFile::Open() 画像ファイルがありません[obj\\e000_000.bmp]\r\n"
                                  "CTalkWindow::CTalkWindow() 待機アイコン画像が読み込めません<obj\\f000_002.bmp>\r\n"
                                  "CTalkWindow::CTalkWindow() 吹き出し画像が読み込めません<obj\\f000_000.bmp>\r\n"
                                  "CMessageWindow::Layout() 枠画像が読み込めません<obj\\f000_001.bmp>\r\n"
                                  "CCsvReader::LoadFile() ファイルがありません[cfg\\event.csv]\r\n"
                                  "CSoundFile::Open() 音声ファイルがありません[sys\\001.ogg]\r\n";

// "\r\n\r\n--------------YYYY/MM/DD hh:mm:ss--------------\r\n" and nothing else.
bool IsHeaderOnly(const std::string& log) {
  const std::string dashes(14, '-');
  if (log.size() != 4 + 14 + 19 + 14 + 2) return false;
  if (log.compare(0, 4, "\r\n\r\n") != 0 || log.compare(4, 14, dashes) != 0) return false;
  const std::string stamp = log.substr(18, 19);
  const std::string shape = "dddd/dd/dd dd:dd:dd";
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != shape[i]) return false;
  return log.compare(37, 14, dashes) == 0 && log.compare(51, 2, "\r\n") == 0;
}

bool WaitForFile(const std::string& path, int seconds) {
  return testsupport::WaitUntil(
      [&path] {
        struct stat st{};
        return stat(path.c_str(), &st) == 0 && st.st_size > 0;
      },
      seconds);
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = dir_.File("runtime");
    first_ = dir_.File("first");
    second_ = dir_.File("second");
    for (const std::string& d : {runtime_, first_, second_}) mkdir(d.c_str(), 0700);
  }
  // The program in folder, its locks in the test's runtime folder.
  std::unique_ptr<GameRun> Game(const std::string& folder, const std::vector<std::string>& env = {}) {
    auto run = std::make_unique<GameRun>(VELMORA_BINARY, folder);
    run->Runtime(runtime_);
    for (const std::string& entry : env) run->Env(entry);
    return run;
  }
  testsupport::TempDir dir_;
  std::string runtime_, first_, second_;
};

TEST_F(PlayTest, RunsUntilClosedAndRefusesASecondCopy) {
  auto game = Game(first_, {"VELMORA_TEST_QUIT_AFTER_FRAMES=240"});
  ASSERT_TRUE(game->Start());
  ASSERT_TRUE(WaitForFile(first_ + "/log.txt", 20)) << "the log is switched on after the checks";

  auto copy = Game(second_, {"VELMORA_TEST_QUIT_AFTER_FRAMES=1"});
  ASSERT_TRUE(copy->Start());
  EXPECT_EQ(copy->Wait(20), 0) << "a second copy ends silently";
  EXPECT_EQ(testsupport::ReadFileBytes(second_ + "/log.txt"), "") << "and writes nothing";

  EXPECT_EQ(game->Wait(60), 0) << "the close after its frames ends the program with every thread joined";
  std::string log = testsupport::ReadFileBytes(first_ + "/log.txt");
  ASSERT_GE(log.size(), 53u);
  EXPECT_TRUE(IsHeaderOnly(log.substr(0, 53))) << log;
  EXPECT_EQ(log.substr(53), kConfigFallback + kFirstMissing) << "nothing else went wrong";
  std::string report = testsupport::ReadFileBytes(first_ + "/info.txt");
  EXPECT_EQ(report.find("■■■■■システム情報■■■■■\r\n"), 0u) << "the Direct3D start-up wrote the report";
  EXPECT_NE(report.find("Format : X8R8G8B8\r\n"), std::string::npos);
  EXPECT_NE(report.find("  800×  600 : "), std::string::npos) << "the modes the window layer offers";
}

TEST_F(PlayTest, WithoutAnyDeviceTypeTheProgramRunsOnTheSoftwareRenderer) {
  auto game = Game(first_, {"VELMORA_TEST_QUIT_AFTER_FRAMES=30", "VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF"});
  EXPECT_EQ(game->Run(60), 0);
  std::string log = testsupport::ReadFileBytes(first_ + "/log.txt");
  const std::string api = "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]\r\n";
  std::string expected = kConfigFallback + api + "CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗\r\n" + api +
                         "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗\r\n" + api +
                         "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗\r\n"
                         "CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません\r\n" +
                         kFirstMissing;
  ASSERT_GE(log.size(), 53u);
  EXPECT_EQ(log.substr(53), expected) << "the header and the fall-backs; the frames go on through the GDI screen without a word";
}

TEST_F(PlayTest, ThePerUserFoldersAreTheTestsOwnNotTheInheritedOnes) {
  testsupport::TempDir inherited(false);
  ASSERT_EQ(chmod(inherited.Path().c_str(), 0700), 0);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  std::string previous = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", inherited.Path().c_str(), 1);  // as a desktop session would have it
  auto game = Game(first_, {"VELMORA_TEST_QUIT_AFTER_FRAMES=1"});
  const bool started = game->Start();
  if (saved != nullptr)
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(started);
  EXPECT_EQ(game->Wait(30), 0);
  struct stat st {};
  EXPECT_EQ(stat((runtime_ + "/velmora").c_str(), &st), 0) << "the single-instance locks live in the test's folder";
  EXPECT_NE(stat((inherited.Path() + "/velmora").c_str(), &st), 0);
}

// The saves written at the end cannot be written (a folder stands in each file's place): the
// player is told in a message box before the program ends, which ends with a failure status, and
// the folders are left as they were.
TEST_F(PlayTest, ExitSavesThatCannotBeWrittenAreShownAndFailTheExit) {
  const std::vector<std::string> files = {"save00.sav", "read.sav", "cfg.sav"};
  for (const std::string& name : files) ASSERT_TRUE(std::filesystem::create_directories(first_ + "/save/" + name));
  const std::string boxes = dir_.File("boxes.txt");
  auto game = Game(first_, {"VELMORA_TEST_QUIT_AFTER_FRAMES=30", "VELMORA_MESSAGEBOX_LOG=" + boxes});
  EXPECT_NE(game->Run(60), 0);
  const std::vector<platform::RecordedMessageBox> shown = platform::ReadMessageBoxLog(boxes);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
  for (const std::string& name : files) {
    EXPECT_NE(shown[0].text.find("save\\" + name), std::string::npos) << name << " in " << shown[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(first_ + "/save/" + name)) << name;
  }
  const std::string log = testsupport::ReadFileBytes(first_ + "/log.txt");
  EXPECT_NE(log.find("CGameMain::~CGameMain() 終了時の保存に失敗しました。<save\\cfg.sav>"), std::string::npos);
}

TEST_F(PlayTest, TwentyFourBitDesktopIsRefusedWithAWarning) {
  std::string boxes = dir_.File("boxes.txt");
  auto game = Game(first_, {"VELMORA_TEST_DESKTOP_BITS=24", "VELMORA_MESSAGEBOX_LOG=" + boxes});
  EXPECT_EQ(game->Run(30), 0);
  std::vector<platform::RecordedMessageBox> shown = platform::ReadMessageBoxLog(boxes);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "警告");
  EXPECT_NE(shown[0].text.find("24bit"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFileBytes(first_ + "/log.txt"), "") << "the log is switched on only after the test";
}

// The whole start-up chain on the sample data, driven by a script of input: the logo is
// skipped, the notice of the first run stays, the title animation is spun away, the quit
// button asks and yes ends the program. It runs twice side by side: on Direct3D, and with
// every device type refused, through the GDI screen and the CPU blitters, which must show the
// same screens and quit as cleanly.
struct TitleRun {
  std::string folder;
  std::string menuDump, dialogDump;
  std::unique_ptr<GameRun> program;
};

// Two copies at once: each has a runtime folder of its own, so each its own instance lock.
void StartTitleRun(TitleRun& run, const std::string& folder, const std::vector<std::string>& env) {
  run.folder = folder;
  ASSERT_TRUE(sampledata::WriteSampleGame(folder));
  run.menuDump = folder + "/menu.ppm";
  run.dialogDump = folder + "/dialog.ppm";
  InputScript script;
  script.ToTitleMenu()
      .At(150).Dump(run.menuDump)
      .At(195).Move(clicks::kTitleQuit).At(200).Press(clicks::kTitleQuit).Release(clicks::kTitleQuit)
      .At(240).Dump(run.dialogDump)
      .At(250).Move(clicks::kQuitYes).At(255).Press(clicks::kQuitYes).Release(clicks::kQuitYes);
  run.program = std::make_unique<GameRun>(VELMORA_BINARY, folder);
  // The seeded clock, unpaced: the dumps show the same frames however busy the machine is (paced,
  // a late frame is skipped, and the backdrop's strip scrolls by the real time).
  run.program->Env("VELMORA_TEST_CLOCK=1").Env("VELMORA_TEST_NO_PACING=1");
  for (const std::string& entry : env) run.program->Env(entry);
  run.program->Input(script);
  ASSERT_TRUE(run.program->Start());
}

// Share of the pixels of rows [top, bottom) whose channels all lie within the tolerance of the
// other picture's.
double ShareAlike(const FrameDump& a, const FrameDump& b, int tolerance, int top = 0, int bottom = 600) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty() || top < 0 || bottom > a.height || top >= bottom)
    return 0.0;
  size_t alike = 0;
  const size_t pixels = static_cast<size_t>(a.width) * (bottom - top);
  for (size_t i = static_cast<size_t>(a.width) * top; i < static_cast<size_t>(a.width) * bottom; ++i) {
    bool near = true;
    for (int c = 0; c < 3; ++c)
      if (std::abs(static_cast<unsigned char>(a.rgb[i * 3 + c]) - static_cast<unsigned char>(b.rgb[i * 3 + c])) >
          tolerance)
        near = false;
    alike += near;
  }
  return static_cast<double>(alike) / static_cast<double>(pixels);
}

TEST_F(PlayTest, TheSampleDataReachesTheTitleMenuAndItsQuitQuestionEndsTheProgram) {
  TitleRun direct3D, gdi;
  StartTitleRun(direct3D, first_, {});
  StartTitleRun(gdi, second_, {"VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF"});
  const double deadline = testsupport::MonotonicNow() + 300;
  EXPECT_EQ(direct3D.program->Wait(testsupport::SecondsLeft(deadline)), 0) << "yes ended the program, which wrote its files";
  EXPECT_EQ(gdi.program->Wait(testsupport::SecondsLeft(deadline)), 0) << "without Direct3D too";

  for (TitleRun* run : {&direct3D, &gdi}) {
    SCOPED_TRACE(run == &gdi ? "GDI screen" : "Direct3D");
    FrameDump menu = ReadFrameDump(run->menuDump);
    ASSERT_EQ(menu.width, 800);
    ASSERT_EQ(menu.height, 600);
    EXPECT_TRUE(menu.Near(356, 52, 0xB67528)) << "the title picture at (336, 32)";
    EXPECT_TRUE(menu.Near(20, 415, 0x30406A)) << "the new-game button, normal";
    EXPECT_FALSE(menu.Near(230, 200, 0x403020)) << "no question yet";
    FrameDump dialog = ReadFrameDump(run->dialogDump);
    ASSERT_EQ(dialog.width, 800);
    EXPECT_TRUE(dialog.Near(230, 200, 0x3F2F1F)) << "the quit question at (224, 192)";

    ASSERT_EQ(chdir(run->folder.c_str()), 0);
    CConfigData config;
    config.SetAutoSave(false);
    EXPECT_TRUE(config.Load()) << "save\\cfg.sav is whole";
    EXPECT_EQ(config.m_NoticeSeen, 1) << "the notice recorded its first showing";
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  }
  // The same screens. Only the backdrop's scrolling strip parts: the device keeps it resampled
  // into a 256-pixel texture, the CPU draws the picture itself, so the edges of what is on it
  // fall a pixel apart; above and below it the two agree.
  for (const auto& [name, d3dDump, gdiDump] : {std::tuple{"the title menu", direct3D.menuDump, gdi.menuDump},
                                               std::tuple{"the quit question", direct3D.dialogDump, gdi.dialogDump}}) {
    const FrameDump a = ReadFrameDump(d3dDump), b = ReadFrameDump(gdiDump);
    EXPECT_GE(ShareAlike(a, b, 24), 0.95) << name;
    EXPECT_GE(ShareAlike(a, b, 24, 0, 61), 0.99) << name << ", the top band and the title picture";
    EXPECT_GE(ShareAlike(a, b, 24, 400, 600), 0.99) << name << ", the panel and its buttons";
  }
}

}  // namespace
