// The sample game played through the real program as a player would, headless, unpaced and on
// the seeded clock: the title, New Game, the prologue and the opening movie, then three months,
// each with its calendar card, report, happening and food sending, three weeks at the work hub
// (a work and the week's letter each) and the month's end at home; the second month buys in the
// shop, saves in a slot, loads it, saves the resumed game and changes the options. The third
// month ends in the ending and the staff roll, the end screen leads back to the title, and the
// picture gallery, the replay gallery and the music room show what the run unlocked before the
// quit question ends the program. The run waits for each named point (a line of the trace or
// of the log) before it plays on, and dumps a PNG there under play-output/PlayThrough. It is
// played whole on the Direct3D device and with every device type refused, and to the first
// month's home with the same seed again (the same frames) and with a second seed. The two
// renderers' dumps agree at every point but where one draws what the other cannot.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "platform/text/Cp932.h"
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
// The shop's button, its first good, the buy question's yes and the exit.
constexpr At kHubShop{428, 180}, kShopGood{460, 74}, kShopYes{228, 314}, kShopExit{720, 394};
// The message window's save button (its bar slides up under the pointer).
constexpr At kSaveButton{22, 572};
// Home's leave button and its question's yes; the "no" of a letter read before.
constexpr At kHomeLeave{660, 258}, kHomeLeaveYes{362, 322};
constexpr At kLetterAgainNo{292, 250};
// The first answer of a weekly event's question of two or three.
constexpr At kFirstAnswer{400, 308};
// The save screen: slots 1 and 4 of its first page, the overwrite question's yes, a place
// that answers nothing (a click there ends a memo's edit), the load and options tabs.
constexpr At kSlot1{111, 148}, kSlot4{516, 400}, kOverwriteYes{292, 298}, kSaveNowhere{200, 20}, kLoadTab{80, 64},
             kOptionsTab{272, 64};
// The options: the text page, its speed's step up, the sound page, the music's step down, OK.
constexpr At kTextPage{516, 22}, kTextFaster{526, 173}, kSoundPage{588, 22}, kMusicDown{212, 173}, kOptionsOk{732, 50};
// The title menu's right column: picture gallery, replay gallery, music room, quit; the quit
// question's yes.
constexpr At kPictureGallery{626, 450}, kReplayGallery{626, 490}, kMusicRoom{626, 530}, kQuit{626, 570}, kQuitYes{400, 308};

// The play-data int of the weekly flow's state.
constexpr int kPdFlowState = 2;

// What the options are changed to: the text speed and the music volume two steps from their
// defaults.
constexpr int kChangedTextSpeed = 60, kChangedMusicVolume = 70;
// What the run unlocks: the ending shows the picture of the gallery's fourth cell and is the
// replay gallery's third entry; the prologue and the scene after the movie play the first two
// tracks, the staff roll the eighteenth.
constexpr int kEndingPicture = 204, kEndingReplay = 3;
const std::vector<int> kTracksHeard = {0, 1, 17};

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

  // Waits for the line; the dump is taken `after` frames later, when the screen has come in,
  // and what follows in the script comes after it.
  Play& Reach(const std::string& name, const std::string& line, int after = 40) {
    script.WaitFor(line);
    const std::string number = (points.size() < 9 ? "0" : "") + std::to_string(points.size() + 1);
    points.push_back({name, line, name.empty() ? "" : dumps + "/" + number + "-" + name + ".png"});
    // The repeated tap holds off until the dump: both renderers then show the screen as it
    // stands `after` frames after it was made, whatever frame the tap's period was at.
    if (!name.empty()) script.Hold().At(after).Dump(points.back().dump).Resume();
    return *this;
  }
};

// The month's opening screens, from its date card to the settlement after the food is sent.
void MonthOpening(Play& p, const std::string& month) {
  InputScript& s = p.script;
  s.EveryKey(8, {kVkSpace});
  p.Reach(month + "-date-card", "inner scene date card");
  p.Reach(month + "-report", "inner scene report");
  p.Reach(month + "-happening", "inner scene happening");
  p.Reach(month + "-food", "inner scene food", 120);
  s.EveryClick(40, {{kFoodDecide.x, kFoodDecide.y}, {kFoodYes.x, kFoodYes.y}});
  p.Reach("", "flow state 42");
}

// A week from its opening to its letter: a work at the hub, then `atHub`, then the hub left.
template <class AtHub>
void Week(Play& p, const std::string& w, bool lastWeek, AtHub atHub) {
  InputScript& s = p.script;
  // The clicks read the week's opening events on and take a question's first answer.
  s.EveryClick(8, {{kFirstAnswer.x, kFirstAnswer.y}});
  p.Reach(w + "-hub", "inner scene work hub", 60);
  // Work, yes; the clicks go on through the work's event.
  s.EveryClick(20, {{kHubWork.x, kHubWork.y}, {kHubWorkYes.x, kHubWorkYes.y}});
  p.Reach(w + "-work", "スクリプト再生:", 60);
  atHub();
  // Back at the hub: leave, and leave again in its question.
  s.EveryClick(20, {{kHubLeave.x, kHubLeave.y}, {kHubLeaveYes.x, kHubLeaveYes.y}});
  p.Reach("", "flow state 90");
  s.EveryKey(8, {kVkSpace});
  p.Reach(w + "-letter", "inner scene letter");
  // A letter read before asks whether to read it again: no. The clicks read the others on.
  // (The flow is in its next state by the time the letter's screen is made: it waits for the
  // one after, the next week's start or the month's end.)
  s.At(60).EveryClick(8, {{kLetterAgainNo.x, kLetterAgainNo.y}});
  p.Reach("", lastWeek ? "flow state 100" : "flow state 50");
  s.EveryKey(8, {kVkSpace});
}

// The month's end at home, left at once through its question.
void LeaveHome(Play& p) {
  InputScript& s = p.script;
  s.At(140).EveryOff().Click(kHomeLeave.x, kHomeLeave.y).At(190).Click(kHomeLeaveYes.x, kHomeLeaveYes.y);
}

// Back at the hub's menu after the work's event, the taps stopped.
void BackAtTheHub(Play& p) {
  p.script.EveryKey(8, {kVkSpace});
  p.Reach("", "hub scene hub");
  p.script.EveryOff();
}

// The shop: its tutorial read on, the first good bought, the exit.
void Shop(Play& p, const std::string& w) {
  InputScript& s = p.script;
  BackAtTheHub(p);
  s.At(50).Click(kHubShop.x, kHubShop.y);
  p.Reach(w + "-shop", "hub scene shop", 40);
  for (int i = 0; i < 12; ++i) s.Pause(16).Key(kVkSpace);
  s.Pause(80).Click(kShopGood.x, kShopGood.y).Pause(30).Dump(p.dumps + "/" + w + "-shop-question.png");
  s.Click(kShopYes.x, kShopYes.y).Pause(30).Click(kShopExit.x, kShopExit.y);
  BackAtTheHub(p);
  s.At(50);
}

// From the hub: saved in slot 1 (over the sample save there), slot 1 loaded, the resumed game
// saved in slot 4 (empty), and the options changed from the save screen's tab, whose OK goes
// back to the game.
void SaveLoadAndOptions(Play& p, const std::string& w) {
  InputScript& s = p.script;
  BackAtTheHub(p);
  s.At(50).Move(kSaveButton.x - 2, kSaveButton.y - 2).Pause(4).Move(kSaveButton.x, kSaveButton.y);
  s.Pause(56).Click(kSaveButton.x, kSaveButton.y);
  p.Reach(w + "-save", "scene save", 40);
  s.At(60).Click(kSlot1.x, kSlot1.y).At(120).Click(kOverwriteYes.x, kOverwriteYes.y);
  s.At(170).Dump(p.dumps + "/" + w + "-saved.png").At(180).Click(kSaveNowhere.x, kSaveNowhere.y);  // the memo as it was
  s.At(220).Click(kLoadTab.x, kLoadTab.y);
  p.Reach(w + "-load", "scene load", 40);
  s.At(60).Click(kSlot1.x, kSlot1.y);
  p.Reach("", "scene resume game");
  p.Reach(w + "-resumed", "hub scene hub", 60);
  s.At(80).Move(kSaveButton.x - 2, kSaveButton.y - 2).Pause(4).Move(kSaveButton.x, kSaveButton.y);
  s.Pause(56).Click(kSaveButton.x, kSaveButton.y);
  p.Reach("", "scene save");
  s.At(60).Click(kSlot4.x, kSlot4.y).At(120).Click(kSaveNowhere.x, kSaveNowhere.y).At(160).Click(kOptionsTab.x, kOptionsTab.y);
  p.Reach(w + "-options", "scene options", 40);
  s.At(60).Click(kTextPage.x, kTextPage.y).At(90).Click(kTextFaster.x, kTextFaster.y).At(100).Click(kTextFaster.x, kTextFaster.y);
  s.At(110).Click(kSoundPage.x, kSoundPage.y).At(140).Click(kMusicDown.x, kMusicDown.y).At(150).Click(kMusicDown.x, kMusicDown.y);
  s.At(170).Dump(p.dumps + "/" + w + "-options-changed.png").At(180).Click(kOptionsOk.x, kOptionsOk.y).At(260);
}

// The whole run: to the first month's home, and when `whole`, on through two more months to
// the ending, the staff roll and the title, whose galleries show what it unlocked.
Play PlayScript(const std::string& dumps, bool whole) {
  Play p;
  p.dumps = dumps;
  InputScript& s = p.script;
  s.EveryKey(10, {kVkSpace});  // the logo and the notice
  p.Reach("title", "scene title", 70);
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
  const auto nothing = [] {};
  for (int week = 1; week <= 3; ++week) Week(p, "week" + std::to_string(week), week == 3, nothing);
  p.Reach("", "flow state 110");
  p.Reach("home", "inner scene home", 120);
  if (!whole) {
    s.At(130).Close();
    return p;
  }
  LeaveHome(p);

  MonthOpening(p, "m2");
  Week(p, "m2-week1", false, nothing);
  Week(p, "m2-week2", false, [&p] { Shop(p, "m2-week2"); });
  Week(p, "m2-week3", true, [&p] { SaveLoadAndOptions(p, "m2-week3"); });
  p.Reach("m2-home", "inner scene home", 120);
  LeaveHome(p);

  MonthOpening(p, "m3");
  for (int week = 1; week <= 3; ++week) Week(p, "m3-week" + std::to_string(week), week == 3, nothing);
  p.Reach("m3-home", "inner scene home", 120);
  LeaveHome(p);
  s.EveryKey(8, {kVkSpace});
  p.Reach("ending", "スクリプト再生:scr\\category_051\\sc_051_000.txt", 50);  // its picture faded in
  p.Reach("staff-roll", "inner scene staff roll", 120);
  s.EveryKey(20, {kVkEscape});  // the cancel key ends the staff roll
  p.Reach("end", "scene end", 150);
  s.EveryOff().At(170).Key(kVkEscape);  // and the end screen, once its buttons have come in
  p.Reach("", "scene pause");
  s.EveryClick(30, {{kNewGame.x - 10, kNewGame.y - 100}});  // ends the title's opening, on no button
  p.Reach("", "scene title");
  p.Reach("title-again", "scene title menu", 60);
  s.EveryOff();
  s.At(70).Click(kPictureGallery.x, kPictureGallery.y);
  p.Reach("picture-gallery", "scene picture gallery", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(kReplayGallery.x, kReplayGallery.y);
  p.Reach("replay-gallery", "scene replay gallery", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(kMusicRoom.x, kMusicRoom.y);
  p.Reach("music-room", "scene music room", 60);
  s.At(70).Key(kVkEscape);
  p.Reach("", "scene title menu");
  s.At(60).Click(kQuit.x, kQuit.y).At(120).Click(kQuitYes.x, kQuitYes.y);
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

void StartPlay(PlayRun& r, const std::string& label, const std::string& work, uint32_t seed, bool software, bool whole) {
  r.label = label;
  r.software = software;
  r.game = work + "/" + label;
  std::filesystem::copy(SampleGame() + "/game", r.game, std::filesystem::copy_options::recursive);
  const std::string dumps = testsupport::PlayOutputDir("PlayThrough/" + label);
  for (const auto& entry : std::filesystem::directory_iterator(dumps)) std::filesystem::remove(entry.path());
  r.play = PlayScript(dumps, whole);
  r.run = std::make_unique<GameRun>(VELMORA_BINARY, r.game);
  r.run->Env("VELMORA_TEST_CLOCK=" + std::to_string(seed)).Env("VELMORA_TEST_NO_PACING=1");
  // Should a point never come, the run ends anyway, and says which point it waited for.
  r.run->Env(std::string("VELMORA_TEST_QUIT_AFTER_FRAMES=") + (whole ? "40000" : "12000"));
  if (software) r.run->Env("VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF");
  r.run->Input(r.play.script);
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
  for (const Point& point : r.play.points) {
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
// - The movie never opens without Direct3D.
// - The date card and the letter go on by themselves once no transition runs: the card takes
//   the tap that was on its way as it came, the letter runs its envelope's and pages' own
//   transitions at once, so on the GDI screen both are further on by the dump.
struct Region {
  const char* point;
  int top, bottom;  // rows; 0, 0: not compared
  double share;
};
const Region kRegions[] = {
    {"title", 416, 600, 0.99},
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
  for (PlayRun& r : runs) r.exitCode = r.run->Wait(900);

  for (PlayRun& r : runs) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.exitCode, 0) << "the quit question or the close ended it, its files written";
    EXPECT_EQ(FirstMissedPoint(r), "") << "the run stopped before this point\n"
                                     << testsupport::JoinLines(r.run->TraceLines());
    EXPECT_EQ(testsupport::JoinLines(r.run->FailureLines(r.software ? kNoDevice : kFirstRun)), "") << "nothing failed";
    EXPECT_EQ(r.run->SanitizerReport(), "");
    for (const Point& point : r.play.points) {
      if (point.dump.empty()) continue;
      EXPECT_EQ(ReadPng(point.dump).width, 800) << point.name << ": the dump is a whole PNG";
    }
  }
  // One seed, one run: the same frames at every point the shorter run passed.
  for (size_t i = 0; i < runs[2].play.points.size(); ++i) {
    const Point& a = runs[0].play.points[i];
    if (a.dump.empty()) continue;
    const std::string first = testsupport::ReadFileBytes(a.dump);
    EXPECT_FALSE(first.empty()) << a.name;
    EXPECT_TRUE(first == testsupport::ReadFileBytes(runs[2].play.points[i].dump)) << a.name << ": the same seed drew another frame";
  }

  // The two renderers, the same frames of the same screens.
  for (size_t i = 0; i < runs[0].play.points.size() && i < runs[1].play.points.size(); ++i) {
    const Point& point = runs[0].play.points[i];
    const Region& region = RegionOf(point.name);
    if (point.dump.empty() || region.bottom == 0) continue;
    const double share = ShareAlike(ReadPng(point.dump), ReadPng(runs[1].play.points[i].dump), region.top, region.bottom);
    EXPECT_GE(share, region.share) << point.name << ", rows " << region.top << " to " << region.bottom;
  }

  for (PlayRun* r : {&runs[0], &runs[1]}) {
    SCOPED_TRACE(r->label);
    // Slot 1 was written at the hub, loaded, and the game it resumed written to slot 4 at once.
    const std::vector<int32_t> saved = SavedPlayData(r->game, "save\\save01.sav");
    const std::vector<int32_t> resumed = SavedPlayData(r->game, "save\\save04.sav");
    ASSERT_EQ(saved.size(), static_cast<size_t>(CPlayData::kIntCount)) << "slot 1 holds the game saved at the hub";
    EXPECT_TRUE(saved[kPdFlowState] == 70 || saved[kPdFlowState] == 80) << "saved in the hub's state: " << saved[kPdFlowState];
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
