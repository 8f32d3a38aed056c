// The sample game played through the real program as a player would, headless, unpaced and on
// the seeded clock, by the script of tests/support/PlayThroughScript.h: from the title through
// three months to the ending, the staff roll and back to the title, whose galleries and music
// room show what the run unlocked. The run waits for each named point before it plays on, and
// dumps a PNG there under play-output/PlayThrough. It is played whole on the Direct3D device and
// with every device type refused, and to the first month's home with the same seed again (the
// same frames) and with a second seed. The two renderers' dumps agree at every point but where
// one draws what the other cannot.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/data/PlayDataKeys.h"
#include "platform/text/Cp932.h"
#include "tests/support/GameRun.h"
#include "tests/support/PlayThroughScript.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleSaves.h"

namespace {

using testsupport::GameRun;

// The sample game, written once for every run; each run plays a copy of its own.
const std::string& SampleGame() {
  static testsupport::TempDir folder(false);
  static const bool written = sampledata::WriteSampleGame(folder.File("game"));
  EXPECT_TRUE(written);
  return folder.Path();
}


// What the options are changed to: the text speed and the music volume two steps from their
// defaults.
constexpr int kChangedTextSpeed = 60, kChangedMusicVolume = 70;
// What the run unlocks: the ending shows the picture of the gallery's fourth cell and is the
// replay gallery's third entry; the prologue and the scene after the movie play the first two
// tracks, the weeks' openings and ends the fourth and fifth, the staff roll the eighteenth.
constexpr int kEndingPicture = 204, kEndingReplay = 3;
const std::vector<int> kTracksHeard = {0, 1, 3, 4, 17};

using Play = testsupport::PlayThroughScript;
using Point = Play::Point;

// One run of the script: the sample game copied for it, its dumps in their own folder.
struct PlayRun {
  std::string label;
  std::string game;
  std::unique_ptr<GameRun> run;
  Play play;
  int exitCode = -2;
  bool software = false;
};

void StartPlay(PlayRun& r, const std::string& label, const std::string& work, uint32_t seed, bool software, bool whole) {
  r.label = label;
  r.software = software;
  r.game = work + "/" + label;
  std::filesystem::copy(SampleGame() + "/game", r.game, std::filesystem::copy_options::recursive);
  const std::string dumps = testsupport::PlayOutputDir("PlayThrough/" + label);
  for (const auto& entry : std::filesystem::directory_iterator(dumps)) std::filesystem::remove(entry.path());
  r.play = Play::Build(dumps, whole);
  r.run = std::make_unique<GameRun>(VELMORA_BINARY, r.game);
  r.run->Env("VELMORA_TEST_CLOCK=" + std::to_string(seed)).Env("VELMORA_TEST_NO_PACING=1");
  // Should a point never come, the run ends anyway, and says which point it waited for.
  r.run->Env(std::string("VELMORA_TEST_QUIT_AFTER_FRAMES=") + (whole ? "40000" : "12000"));
  if (software) r.run->Env("VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF");
  r.run->Env("VELMORA_TEST_FRAME_TIMES=" + r.run->File("frames.txt"));
  r.run->Input(r.play.Script());
  ASSERT_TRUE(r.run->Start());
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The first point whose line did not come as often as the points up to it wait for it, in the
// order the script passes them ("" when all came): each wait takes a line of its own.
std::string FirstMissedPoint(const PlayRun& r) {
  const std::string log = r.run->LogBytes();
  const std::string trace = testsupport::ReadFileBytes(r.run->File("trace.txt"));
  std::map<std::string, size_t> waited;
  for (const Point& point : r.play.Points()) {
    const size_t came = Count(log, point.line) + Count(trace, platform::Cp932ToUtf8(point.line));
    if (came < ++waited[point.line]) return point.name.empty() ? point.line : point.name + ": " + point.line;
  }
  return std::string();
}

// Runs body with the game folder as the working folder (the game's files name themselves from it).
template <class Body>
bool InFolder(const std::string& folder, Body body) {
  char* previous = get_current_dir_name();
  bool ok = chdir(folder.c_str()) == 0;
  if (ok) body();
  if (previous == nullptr || chdir(previous) != 0) ok = false;
  std::free(previous);
  return ok;
}

// Every int of a save's play data (the parameter block's included); empty when it does not load.
std::vector<int32_t> SavedPlayData(const std::string& folder, const char* path) {
  std::vector<int32_t> ints;
  InFolder(folder, [&] {
    CSaveData save;
    if (!save.Load(path) || save.m_HasGame == 0) return;
    for (int i = 0; i < CPlayData::kIntCount; ++i) ints.push_back(save.GetPlayData()->GetInt(i));
  });
  return ints;
}

// The ints where a play's save and a sample slot's table part, one line each ("" when none).
std::string IntsApart(const std::vector<int32_t>& played, const sampledata::PlayPoint& point) {
  CSaveData table;
  sampledata::StorePlayPoint(point, &table);
  if (played.size() != static_cast<size_t>(CPlayData::kIntCount)) return "the play's save did not load";
  std::string apart;
  for (int i = 0; i < CPlayData::kIntCount; ++i) {
    const int32_t written = table.GetPlayData()->GetInt(i);
    if (played[static_cast<size_t>(i)] != written)
      apart.append("int ").append(std::to_string(i)).append(": played ")
          .append(std::to_string(played[static_cast<size_t>(i)])).append(", table ")
          .append(std::to_string(written)).append("\n");
  }
  return apart;
}

template <class Flags>
std::vector<int> Marked(const Flags& flags) {
  std::vector<int> marked;
  for (size_t i = 0; i < std::size(flags); ++i)
    if (flags[i] != 0) marked.push_back(static_cast<int>(i));
  return marked;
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

// The frame times the run wrote: how many frames, and the scenes they were in; a line that is
// not "MICROSECONDS QUEUED SCENE" (a loading frame's with a star after its length) is answered
// as a scene of its own, marked.
struct FrameTimes {
  size_t frames = 0;
  std::set<std::string> scenes;
  // Frames that began a scene without the loading star; the starred frames of each scene.
  std::vector<std::string> unstarredSceneStarts;
  std::map<std::string, int> starred;
};

FrameTimes ReadFrameTimes(const PlayRun& r) {
  FrameTimes times;
  std::string previous;
  std::istringstream in(testsupport::ReadFileBytes(r.run->File("frames.txt")));
  for (std::string line; std::getline(in, line); ++times.frames) {
    const size_t space = line.find(' ');
    const size_t digits = line.find_first_not_of("0123456789");
    const size_t queued = space == std::string::npos ? space : line.find_first_not_of("0123456789", space + 1);
    const bool whole = space != std::string::npos && digits > 0 &&
                       (digits == space || (digits + 1 == space && line[digits] == '*')) && queued > space + 1 &&
                       queued != std::string::npos && line[queued] == ' ' && queued + 1 < line.size();
    const std::string scene = whole ? line.substr(queued + 1) : "not a frame: " + line;
    const bool star = whole && line[space - 1] == '*';
    if (star) ++times.starred[scene];
    if (!star && scene != "-" && (times.frames == 0 || scene != previous)) times.unstarredSceneStarts.push_back(scene);
    previous = scene;
    times.scenes.insert(scene);
  }
  return times;
}

// Share of the pixels of rows [top, bottom) whose channels all lie within the tolerance of the
// other picture's (the blend rounding the two renderers may differ by).
double ShareAlike(const Picture& a, const Picture& b, int top, int bottom) {
  constexpr int kTolerance = 24;
  if (a.width != b.width || a.height != b.height || a.rgb.empty() || top < 0 || bottom > a.height || top >= bottom) return 0.0;
  size_t alike = 0;
  for (size_t i = static_cast<size_t>(a.width) * top; i < static_cast<size_t>(a.width) * bottom; ++i) {
    bool near = true;
    for (size_t c = 0; c < 3; ++c) near = near && std::abs(a.rgb[i * 3 + c] - b.rgb[i * 3 + c]) <= kTolerance;
    alike += near;
  }
  return static_cast<double>(alike) / static_cast<double>(static_cast<size_t>(a.width) * (bottom - top));
}

// Where the two renderers' dumps of a point must agree, for the points that do not agree
// whole. Without Direct3D every transition completes at once, so the points are dumped the
// same number of frames after their screen was made, and agree but for these:
// - The menu backdrop draws with Direct3D textures alone: on the GDI screen its scrolling picture
//   and strip are not there, so only what lies off them is compared (the title's top band is
//   its opening too).
// - The title's picture swings from the end of the fade that brings the title in: on the GDI
//   screen that fade is over at once, so the picture is 60 frames further on in its swing and
//   turned by another angle.
// - The movie shows its pictures in the window itself: both dumps hold the frame before it.
// - The date card and the letter go on by themselves once no transition runs: the card takes
//   the tap that was on its way as it came, the letter runs its envelope's and pages' own
//   transitions at once, so on the GDI screen both are further on by the dump.
struct Region {
  const char* point;
  int top, bottom;  // rows; 0, 0: not compared
  double share;
};
const Region kRegions[] = {
    {"title", 416, 600, 0.93},  // the swinging picture at its place, turned by another angle
    {"title-menu", 400, 600, 0.99},
    {"title-again", 400, 600, 0.99},
    {"home", 416, 600, 0.99},  // the message window; the calendar's band shows the backdrop
    {"m2-home", 416, 600, 0.99},
    {"m3-home", 416, 600, 0.99},
    {"m2-week2-shop", 488, 600, 0.99},  // the shop's counter and its message window
    {"m2-week3-save", 0, 40, 0.99},     // the screen's name and its tabs
    {"m2-week3-load", 0, 40, 0.99},
    {"m2-week3-options", 0, 40, 0.99},
    {"picture-gallery", 0, 40, 0.99},
    {"replay-gallery", 0, 40, 0.99},
    {"music-room", 0, 40, 0.99},
    {"movie", 0, 0, 0.0},
    {"date-card", 0, 0, 0.0},
    {"m2-date-card", 0, 0, 0.0},
    {"m3-date-card", 0, 0, 0.0},
};
// Elsewhere the whole screens, the rest being the odd pixel of text or of a blend edge.
constexpr Region kWhole{"", 0, 600, 0.95};

const Region& RegionOf(const std::string& point) {
  if (point.size() >= 6 && point.compare(point.size() - 6, 6, "letter") == 0) {
    static const Region kNone{"", 0, 0, 0.0};
    return kNone;
  }
  for (const Region& r : kRegions)
    if (point == r.point) return r;
  return kWhole;
}

// The lines that hold no failure: a first run has no settings yet; with every device type
// refused, the device's fall-backs say so as they go.
const std::vector<std::string> kFirstRun = {"設定ファイルが読み込めないため初期設定にします。"};
const std::vector<std::string> kNoDevice = {"設定ファイルが読み込めないため初期設定にします。", "CreateDevice()"};

TEST(PlayThrough, FromTheTitleToAnEndingAndBackOnBothRenderersWithTwoSeeds) {
  testsupport::TempDir work(false);
  // Seed 1 played whole on Direct3D and on the GDI screen; seed 1 again and seed 2 on Direct3D
  // to the first month's home (the same seed, the same frames).
  PlayRun runs[4];
  StartPlay(runs[0], "direct3d-seed1", work.Path(), 1, false, true);
  StartPlay(runs[1], "gdi-seed1", work.Path(), 1, true, true);
  StartPlay(runs[2], "direct3d-seed1-again", work.Path(), 1, false, false);
  StartPlay(runs[3], "direct3d-seed2", work.Path(), 20261215, false, false);
  const double deadline = testsupport::MonotonicNow() + 900;
  for (PlayRun& r : runs) r.exitCode = r.run->Wait(testsupport::SecondsLeft(deadline));

  for (PlayRun& r : runs) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.exitCode, 0) << "the quit question or the close ended it, its files written";
    EXPECT_EQ(FirstMissedPoint(r), "") << "the run stopped before this point\n"
                                     << testsupport::JoinLines(r.run->TraceLines());
    EXPECT_EQ(testsupport::JoinLines(r.run->FailureLines(r.software ? kNoDevice : kFirstRun)), "") << "nothing failed";
    EXPECT_EQ(r.run->SanitizerReport(), "");
    for (const Point& point : r.play.Points()) {
      if (point.dump.empty()) continue;
      EXPECT_EQ(ReadPng(point.dump).width, 800) << point.name << ": the dump is a whole PNG";
    }
    // A line for every frame, each in a scene the trace named (or none yet).
    const FrameTimes times = ReadFrameTimes(r);
    const std::vector<std::string> trace = r.run->TraceLines();
    EXPECT_GT(times.frames, 3000u);
    for (const std::string& scene : times.scenes)
      EXPECT_TRUE(scene == "-" || std::find(trace.begin(), trace.end(), scene) != trace.end()) << scene;
    for (const char* scene : {"scene title menu", "inner scene movie", "hub scene hub", "inner scene letter"})
      EXPECT_EQ(times.scenes.count(scene), 1u) << scene;
    // A scene's first frame is a loading frame.
    EXPECT_EQ(testsupport::JoinLines(times.unstarredSceneStarts), "");
    if (&r == &runs[0] || &r == &runs[1]) {
      for (const char* scene : {"hub scene shop", "scene options", "inner scene staff roll", "scene music room"})
        EXPECT_EQ(times.scenes.count(scene), 1u) << scene;
      // The save screen is made twice and saves twice: each save's frame is a loading one too.
      EXPECT_GE(times.starred.count("scene save") != 0 ? times.starred.at("scene save") : 0, 4);
    }
  }
  // One seed, one run: the same frames at every point the shorter run passed.
  for (size_t i = 0; i < runs[2].play.Points().size(); ++i) {
    const Point& a = runs[0].play.Points()[i];
    if (a.dump.empty()) continue;
    const std::string first = testsupport::ReadFileBytes(a.dump);
    EXPECT_FALSE(first.empty()) << a.name;
    EXPECT_TRUE(first == testsupport::ReadFileBytes(runs[2].play.Points()[i].dump)) << a.name << ": the same seed drew another frame";
  }

  // The two renderers, the same frames of the same screens.
  for (size_t i = 0; i < runs[0].play.Points().size() && i < runs[1].play.Points().size(); ++i) {
    const Point& point = runs[0].play.Points()[i];
    const Region& region = RegionOf(point.name);
    if (point.dump.empty() || region.bottom == 0) continue;
    const double share = ShareAlike(ReadPng(point.dump), ReadPng(runs[1].play.Points()[i].dump), region.top, region.bottom);
    EXPECT_GE(share, region.share) << point.name << ", rows " << region.top << " to " << region.bottom;
  }

  // The sample's slot 3 is this play (the first seed) as the game stores it at the first month's
  // end at home, where the shorter run was closed: its table still holds what the play stores.
  EXPECT_EQ(IntsApart(SavedPlayData(runs[2].game, "save\\save00.sav"), sampledata::MonthEndAtHome()), "");

  for (PlayRun* r : {&runs[0], &runs[1]}) {
    SCOPED_TRACE(r->label);
    // Slot 1 was written at the hub, loaded, and the game it resumed written to slot 4 at once.
    const std::vector<int32_t> saved = SavedPlayData(r->game, "save\\save01.sav");
    const std::vector<int32_t> resumed = SavedPlayData(r->game, "save\\save04.sav");
    ASSERT_EQ(saved.size(), static_cast<size_t>(CPlayData::kIntCount)) << "slot 1 holds the game saved at the hub";
    EXPECT_TRUE(saved[pd::kFlowState] == 70 || saved[pd::kFlowState] == 80) << "saved in the hub's state: " << saved[pd::kFlowState];
    EXPECT_EQ(resumed, saved) << "the loaded game went on with the play data it was saved with";

    // What the run changed and unlocked, kept in the settings for the next play-through.
    std::unique_ptr<CConfigData> stored;
    bool loaded = false;
    ASSERT_TRUE(InFolder(r->game, [&] {
      stored = std::make_unique<CConfigData>();
      stored->SetAutoSave(false);
      loaded = stored->Load();
    }));
    ASSERT_TRUE(loaded) << "save\\cfg.sav is whole";
    EXPECT_EQ(stored->m_TextSpeed, kChangedTextSpeed);
    EXPECT_EQ(stored->m_BgmVolume, kChangedMusicVolume);
    EXPECT_EQ(Marked(stored->m_CgSeen), std::vector<int>{kEndingPicture}) << "the pictures the run showed";
    EXPECT_EQ(Marked(stored->m_ReplaySeen), std::vector<int>{kEndingReplay}) << "the events the run played to their end";
    EXPECT_EQ(Marked(stored->m_BgmHeard), kTracksHeard) << "the tracks the run played";
  }
}

}  // namespace
