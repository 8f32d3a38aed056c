// The sample game played through the real program as a player would, headless, unpaced and on
// the seeded clock: the title, New Game, the prologue and the opening movie, the first month's
// calendar card, report, happening and food sending, three weeks at the work hub (a work and
// the week's letter each) and the month's end at home. The run waits for each named point (a
// line of the trace or of the log) before it plays on, and dumps a PNG there under
// play-output/PlayThrough. It runs on the Direct3D device and with every device type refused,
// and with two seeds; the same seed gives the same frames. (The two renderers reach every point,
// but not yet at the same moment of the screen's own animation, so their dumps are not compared.)
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::GameRun;
using testsupport::InputScript;
using testsupport::kVkEscape;
using testsupport::kVkSpace;

// The sample game, written once for every run; each run plays a copy of its own.
const std::string& SampleGame() {
  static testsupport::TempDir folder(false);
  static const bool written = sampledata::WriteSampleGame(folder.File("game"));
  EXPECT_TRUE(written);
  return folder.Path();
}

// Where the screens are (picture pixels).
struct At {
  int x, y;
};
constexpr At kNewGame{20, 410};
constexpr At kFoodDecide{400, 364}, kFoodYes{448, 444};
constexpr At kHubWork{55, 180}, kHubWorkYes{335, 265}, kHubLeave{580, 365}, kHubLeaveYes{303, 330};

// A named point of the run: the line it waits for and, when named, the dump taken there.
struct Point {
  std::string name;  // "" takes no dump
  std::string line;
  std::string dump;
};

// The script of the run with the points it passes, in order.
struct Play {
  InputScript script;
  std::vector<Point> points;
  std::string dumps;

  // Waits for the line; the dump is taken `after` frames later, when the screen has come in.
  Play& Reach(const std::string& name, const std::string& line, int after = 40) {
    script.WaitFor(line);
    const std::string number = (points.size() < 9 ? "0" : "") + std::to_string(points.size() + 1);
    points.push_back({name, line, name.empty() ? "" : dumps + "/" + number + "-" + name + ".png"});
    if (!name.empty()) script.At(after).Dump(points.back().dump).At(0);
    return *this;
  }
};

Play PlayScript(const std::string& dumps) {
  Play p;
  p.dumps = dumps;
  InputScript& s = p.script;
  s.EveryKey(10, {kVkSpace});  // the logo and the notice
  p.Reach("title", "scene title");
  s.EveryClick(30, {{kNewGame.x, kNewGame.y}});  // the first click ends the title's opening
  p.Reach("title-menu", "scene title menu");
  s.EveryClick(30, {{kNewGame.x, kNewGame.y}});
  p.Reach("", "scene main game");
  s.EveryKey(8, {kVkSpace});
  p.Reach("prologue", "スクリプト再生:scr\\category_000\\sc_000_002.txt", 120);
  p.Reach("movie", "inner scene movie", 60);
  s.EveryKey(20, {kVkEscape});  // the cancel key skips the movie
  p.Reach("", "flow state 10006");
  s.EveryKey(8, {kVkSpace});
  p.Reach("second-prologue", "スクリプト再生:scr\\category_000\\sc_000_001.txt", 120);
  p.Reach("date-card", "inner scene date card");
  p.Reach("report", "inner scene report");
  p.Reach("happening", "inner scene happening");
  p.Reach("food", "inner scene food", 120);
  s.EveryClick(40, {{kFoodDecide.x, kFoodDecide.y}, {kFoodYes.x, kFoodYes.y}});
  p.Reach("", "flow state 42");
  for (int week = 1; week <= 3; ++week) {
    const std::string w = "week" + std::to_string(week);
    s.EveryKey(8, {kVkSpace});
    p.Reach(w + "-hub", "inner scene work hub", 60);
    // Work, yes; the clicks go on through the work's event.
    s.EveryClick(20, {{kHubWork.x, kHubWork.y}, {kHubWorkYes.x, kHubWorkYes.y}});
    p.Reach(w + "-work", "スクリプト再生:", 60);
    // Back at the hub: leave, and leave again in its question.
    s.EveryClick(20, {{kHubLeave.x, kHubLeave.y}, {kHubLeaveYes.x, kHubLeaveYes.y}});
    p.Reach("", "flow state 90");
    s.EveryKey(8, {kVkSpace});
    p.Reach("", "inner scene letter");
    // The letter's first step may wait on the music, which runs in real time: its dump counts
    // from the envelope's coming in.
    p.Reach(w + "-letter", "letter step 1", 70);
  }
  p.Reach("", "flow state 110");
  p.Reach("home", "inner scene home", 120);
  s.At(130).Close();
  return p;
}

// One run of the script: the sample game copied for it, its dumps in their own folder.
struct PlayRun {
  std::string label;
  std::string game;
  std::unique_ptr<GameRun> run;
  Play play;
  int exitCode = -2;
  bool software = false;
};

void StartPlay(PlayRun& r, const std::string& label, const std::string& work, uint32_t seed, bool software) {
  r.label = label;
  r.software = software;
  r.game = work + "/" + label;
  std::filesystem::copy(SampleGame() + "/game", r.game, std::filesystem::copy_options::recursive);
  const std::string dumps = testsupport::PlayOutputDir("PlayThrough/" + label);
  for (const auto& entry : std::filesystem::directory_iterator(dumps)) std::filesystem::remove(entry.path());
  r.play = PlayScript(dumps);
  r.run = std::make_unique<GameRun>(VELMORA_BINARY, r.game);
  r.run->Env("VELMORA_TEST_CLOCK=" + std::to_string(seed)).Env("VELMORA_TEST_NO_PACING=1");
  // Should a point never come, the run ends anyway, and says which point it waited for.
  r.run->Env("VELMORA_TEST_QUIT_AFTER_FRAMES=30000");
  if (software) r.run->Env("VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF");
  r.run->Input(r.play.script);
  ASSERT_TRUE(r.run->Start());
}

// The first point whose line never came, in the order the script passes them ("" when all came).
std::string FirstMissedPoint(const PlayRun& r) {
  for (const Point& point : r.play.points)
    if (!r.run->Logged(point.line)) return point.line;
  return std::string();
}

// A PNG dump's pixels: only what our own writer makes (8-bit RGB, filters None and Sub).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

uint32_t Big32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

Picture ReadPng(const std::string& path) {
  const std::string png = testsupport::ReadFileBytes(path);
  Picture picture;
  std::string packed;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Big32(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") {
      picture.width = static_cast<int>(Big32(png, at + 8));
      picture.height = static_cast<int>(Big32(png, at + 12));
    } else if (type == "IDAT") {
      packed += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const size_t stride = static_cast<size_t>(picture.width) * 3 + 1;
  std::vector<uint8_t> raw(stride * picture.height);
  uLongf size = static_cast<uLongf>(raw.size());
  if (picture.width <= 0 || uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                                       static_cast<uLong>(packed.size())) != Z_OK)
    return Picture();
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = raw.data() + stride * y;
    const size_t start = picture.rgb.size();
    for (int x = 0; x < picture.width * 3; ++x) {
      const uint8_t left = row[0] == 1 && x >= 3 ? picture.rgb[start + x - 3] : 0;
      picture.rgb.push_back(static_cast<uint8_t>(row[1 + x] + left));
    }
  }
  return picture;
}

// The lines that hold no failure: a first run has no settings yet; with every device type
// refused, the device's fall-backs say so as they go.
const std::vector<std::string> kFirstRun = {"設定ファイルが読み込めないため初期設定にします。"};
const std::vector<std::string> kNoDevice = {"設定ファイルが読み込めないため初期設定にします。", "CreateDevice()"};

TEST(PlayThrough, FromTheTitleToTheFirstMonthsHomeOnBothRenderersWithTwoSeeds) {
  testsupport::TempDir work(false);
  // Seed 1 on Direct3D twice (the same frames), on the GDI screen, and seed 2 on Direct3D.
  PlayRun runs[4];
  StartPlay(runs[0], "direct3d-seed1", work.Path(), 1, false);
  StartPlay(runs[1], "direct3d-seed1-again", work.Path(), 1, false);
  StartPlay(runs[2], "gdi-seed1", work.Path(), 1, true);
  StartPlay(runs[3], "direct3d-seed2", work.Path(), 20261215, false);
  for (PlayRun& r : runs) r.exitCode = r.run->Wait(900);

  for (PlayRun& r : runs) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.exitCode, 0) << "closed at the month's home, its files written";
    EXPECT_EQ(FirstMissedPoint(r), "") << "the run stopped before this point\n"
                                     << testsupport::JoinLines(r.run->TraceLines());
    EXPECT_EQ(testsupport::JoinLines(r.run->FailureLines(r.software ? kNoDevice : kFirstRun)), "") << "nothing failed";
    EXPECT_EQ(r.run->SanitizerReport(), "");
    for (const Point& point : r.play.points) {
      if (point.dump.empty()) continue;
      EXPECT_EQ(ReadPng(point.dump).width, 800) << point.name << ": the dump is a whole PNG";
    }
  }
  // One seed, one run: the same frames at every point.
  for (size_t i = 0; i < runs[0].play.points.size(); ++i) {
    const Point& a = runs[0].play.points[i];
    if (a.dump.empty()) continue;
    const std::string first = testsupport::ReadFileBytes(a.dump);
    EXPECT_FALSE(first.empty()) << a.name;
    EXPECT_TRUE(first == testsupport::ReadFileBytes(runs[1].play.points[i].dump)) << a.name << ": the same seed drew another frame";
  }
}

}  // namespace
