// The picture and effect commands on the headless game's talk scene: where pictures stand, what
// the stage records, what effects and transitions do, and commands naming what does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/LoadReport.h"
#include "game/scenario/commands/tests/CommandTestSupport.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ConfigData.h"
#include "platform/window/testing/TestSeam.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"
#include "tools/sample-data/lib/SampleTalkScene.h"

namespace {

using commandtest::CommandTest;

// Two routes lead to a command here. Run executes one command directly on the scene, so its
// result, layer and record can be checked with no script involved; PutScript, OpenScript and Frame
// play a small script where the frame a command runs in, or what opening reads, is the point. Most
// checks compare two sides that must agree: the layers held by the picture manager and the records
// kept in the scene's state. The configuration's effects switch decides whether a timed change can
// be seen under way or is finished at once, so tests that depend on it set it first.
constexpr int kControl = 0x11;

class PictureCommandTest : public CommandTest {
 protected:
  POINT Position(int key) { return scene_->GetCgManager()->GetLayerPosition(key); }
  // Kinds met below: 0 a picture, 1 a strip of frames, 2 a colour, 3 the layer of command 51, 4
  // the backdrop. Since 0 is a real kind, a key without a record gives -1.
  int Kind(int key) { return Record(key) != nullptr ? Record(key)->kind : -1; }
  // The cast gives null both for a key without a layer and for a layer of another class, so -1
  // covers either.
  int ShowState(int key) {
    auto* image = dynamic_cast<CTalkCgImage*>(scene_->GetCgManager()->GetLayer(key));
    return image != nullptr ? image->GetShowState() : -1;
  }
};

TEST_F(PictureCommandTest, CharactersStandAtTheirPlacesAndFreePicturesByTheirPlacement) {
  // The key is the one the command must choose from the place: 0 goes to 200, 1 to 400 and 2 to
  // 300, so keys do not follow the order of places.
  struct Place {
    int place, dx, dy, key;
    POINT at;
  };
  // 300 x 500 characters: centred, 170 left of centre, 170 right, on the bottom edge.
  for (const Place& p : {Place{0, 0, 0, 200, {250, 100}}, Place{1, 10, 0, 400, {90, 100}},
                         Place{2, -10, -20, 300, {410, 80}}}) {
    // On the 800 x 600 stage a centred 300 x 500 character has x = (800 - 300) / 2 = 250 and y =
    // 600 - 500 = 100. Place 1 with dx 10 gives 250 - 170 + 10 = 90; place 2 with (-10, -20) gives
    // 250 + 170 - 10 = 410 and 100 - 20 = 80.
    EXPECT_EQ(Run(13, {p.place, 0, p.dx, p.dy}, {sampledata::kSampleCharacters[0]}), kAdvDoneGoOn);
    EXPECT_EQ(Position(p.key).x, p.at.x) << "place " << p.place;
    EXPECT_EQ(Position(p.key).y, p.at.y) << "place " << p.place;
    const TalkCgLayerRecord* record = Record(p.key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->file, sampledata::kSampleCharacters[0]);
    EXPECT_EQ(record->position.x, p.at.x);
    EXPECT_EQ(record->alpha, 256);
    EXPECT_EQ(record->shown, 1);
  }

  // A 300 x 200 picture at key 600 by each placement with (5, 6); placement 4 places nothing.
  struct Placed {
    int placement;
    POINT at;
  };
  // Placement 0 takes the offsets as the position itself. The others start from the bottom edge,
  // 600 - 200 = 400, so y is 406, and x is 250 + 5 for the centre, then 170 less or more.
  for (const Placed& p : {Placed{0, {5, 6}}, Placed{1, {255, 406}}, Placed{2, {85, 406}}, Placed{3, {425, 406}},
                          Placed{4, {0, 0}}, Placed{-1, {0, 0}}}) {
    // The key is emptied first, so a placement that sets no position cannot pass or fail on the
    // one left by the round before.
    scene_->RemoveLayer(600);
    Run(15, {p.placement, 5, 6, 600, 0}, {sampledata::kSampleFreePicture});
    EXPECT_EQ(Position(600).x, p.at.x) << "placement " << p.placement;
    EXPECT_EQ(Position(600).y, p.at.y) << "placement " << p.placement;
  }
  // Offsets at the ends of an int wrap round instead of overflowing.
  Run(15, {3, INT_MAX, INT_MAX, 600, 0}, {sampledata::kSampleFreePicture});
  // Placement 3 starts at (420, 400). INT_MAX + 1 wraps to INT_MIN, so adding INT_MAX to 420 gives
  // INT_MIN + 419, and to 400 gives INT_MIN + 399.
  EXPECT_EQ(Position(600).x, INT_MIN + 419);
  EXPECT_EQ(Position(600).y, INT_MIN + 399);
  // Command 14 takes a place, not a key: place 1 clears key 400 and leaves the centre character
  // alone. Command 21 then clears the characters still standing.
  EXPECT_EQ(Run(14, {1}), kAdvDoneGoOn);
  EXPECT_EQ(Record(400), nullptr);
  EXPECT_NE(Record(200), nullptr);
  Run(21);
  EXPECT_EQ(Record(200), nullptr);
  EXPECT_EQ(Record(300), nullptr);
  EXPECT_NE(Record(600), nullptr) << "free pictures stay";
}

TEST_F(PictureCommandTest, BackgroundsFillKeyHundredWithAColourAPictureOrTheBackdrop) {
  Run(12, {255, 128, 0});
  ASSERT_EQ(Kind(100), 2);
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFFFF8000u);
  // 511 is 0x1FF and keeps 0xFF, 384 is 0x180 and keeps 0x80, and -1 keeps 0xFF; the top byte
  // stays opaque.
  Run(12, {511, 384, -1});
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFFFF80FFu) << "the low 8 bits of each";

  Run(10, {}, {"bg\\bg13e.bmp"});
  ASSERT_EQ(Kind(100), 4) << "the evening picture is the backdrop";
  EXPECT_EQ(Record(100)->backdropType, 1);
  EXPECT_EQ(Record(100)->shown, 1);
  Run(10, {}, {"BG\\BG13E.BMP"});
  EXPECT_EQ(Kind(100), 0) << "only the exact name is the backdrop";
  Run(11, {}, {sampledata::kSampleBackgrounds[1]});
  ASSERT_EQ(Kind(100), 0);
  EXPECT_EQ(Record(100)->file, sampledata::kSampleBackgrounds[1]);
  EXPECT_EQ(scene_->GetState().layers.size(), 1u) << "one record for the key";
}

TEST_F(PictureCommandTest, ATransitionBringsThePreparedStageAndWaitsForTheNextFrame) {
  Run(12, {0, 0, 255});
  EXPECT_NE(scene_->GetCgManager()->GetLayerKind(100), 0);
  // The wait result ends the script's work for this frame, while the go-on result of the other
  // commands lets the next one run in the same frame.
  EXPECT_EQ(Run(9, {0, 0}), kAdvDoneWait);
  EXPECT_FALSE(scene_->HasPendingLayerChanges()) << "transition 0 is at once";

  // Through a script: the picture stands at once after the transition, and the command after
  // the transition runs in the next frame.
  sampledata::ScriptBuilder script;
  script.Add(13, {0}, {sampledata::kSampleCharacters[1]});
  script.Add(9, {0, 0});
  script.Add(12, {10, 20, 30});
  PutScript("scr\\test\\transition.txt", script);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\transition.txt"));
  Frame();
  EXPECT_TRUE(scene_->GetCgManager()->HasLayer(200));
  // The record read here is not yet the script's own colour: the transition ended the first frame
  // before command 12 was reached. 10, 20, 30 is 0x0A141E, which the second frame brings.
  EXPECT_NE(static_cast<uint32_t>(Record(100)->colour), 0xFF0A141Eu);
  Frame();
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFF0A141Eu);
}

TEST_F(PictureCommandTest, ModeOneShowsAndHidesThroughEffectsAndModeZeroWithTheStage) {
  Config().m_Effects = 1;
  // After the key come the mode, the effect and its time in milliseconds. The record holds the
  // time in frames at 60 a second: 500 ms is 30 frames, and the 400 ms below is 24.
  Run(15, {1, 0, 0, 700, 1, 3, 500}, {sampledata::kSampleFreePicture});
  EXPECT_EQ(ShowState(700), CTalkCgImage::kAppearing);
  EXPECT_EQ(Record(700)->showEffect, 3);
  EXPECT_EQ(Record(700)->showFrames, 30);
  Config().m_Effects = 0;
  Run(15, {1, 0, 0, 701, 1, 3, 500}, {sampledata::kSampleFreePicture});
  EXPECT_EQ(ShowState(701), CTalkCgImage::kShown) << "with effects off at once";

  // Hiding by mode 1 keeps the record and marks it not shown, even with effects off; mode 0 below
  // removes the record altogether.
  Run(17, {701, 1, 2, 400});
  EXPECT_EQ(Record(701)->shown, 0);
  EXPECT_EQ(Record(701)->hideEffect, 2);
  EXPECT_EQ(Record(701)->hideFrames, 24);
  Run(17, {700, 0});
  EXPECT_EQ(Record(700), nullptr);
  Run(17, {701, 5});
  Run(15, {0, 0, 0, 702, 7}, {sampledata::kSampleFreePicture});
  EXPECT_NE(Record(701), nullptr) << "other modes do nothing";
  EXPECT_FALSE(scene_->GetCgManager()->HasLayer(702));

  // The strip command takes three more values after the effect's time: the number of frames, the
  // wait between them and the cross fade.
  Run(16, {0, 0, 0, 703, 0, 0, 0, 4, 6, 1}, {sampledata::kSampleStrip});
  ASSERT_EQ(Kind(703), 1);
  EXPECT_EQ(Record(703)->frameCount, 4);
  EXPECT_EQ(Record(703)->frameWait, 6);
  EXPECT_EQ(Record(703)->crossFade, 1);
  EXPECT_EQ(Record(703)->shown, 1);
}

TEST_F(PictureCommandTest, PropertiesChangeOnlyWhereTheirSwitchesAreOn) {
  Run(15, {0, 40, 50, 800, 0}, {sampledata::kSampleFreePicture});
  // The last four values are switches, and only the final one, for the opacity, is on. The
  // placement, scale and angle passed here all differ from what stands, so a switch that was
  // ignored would show.
  Run(18, {1, 0, 0, 800, 2000, 2000, 0, 0, 1, 1, 90, 0, 0, 1, 1, 128, 0, 0, 0, 1});
  const TalkCgLayerRecord* r = Record(800);
  EXPECT_EQ(r->alpha, 128);
  EXPECT_EQ(r->position.x, 40) << "position off";
  EXPECT_EQ(r->scaleX, 1.0f) << "scale off";
  EXPECT_EQ(r->rotationAngle, 0) << "rotation off";

  // Scales are in thousandths, so 1500 is 1.5. Each centre has a pair of flags, one per axis, that
  // put it at the picture's middle instead of the given value: 1, 1 turns (7, 8) into (150, 100),
  // while 0, 1 turns (3, 4) into (3, 100).
  Run(18, {1, 0, 0, 800, 1500, 500, 7, 8, 1, 1, 90, 3, 4, 0, 1, 128, 1, 1, 1, 0});
  r = Record(800);
  EXPECT_EQ(r->position.x, 250);
  EXPECT_EQ(r->position.y, 400);
  EXPECT_FLOAT_EQ(r->scaleX, 1.5f);
  EXPECT_FLOAT_EQ(r->scaleY, 0.5f);
  EXPECT_EQ(r->scaleCentre.x, 150) << "the middle of 300 x 200";
  EXPECT_EQ(r->scaleCentre.y, 100);
  EXPECT_EQ(r->rotationAngle, 90);
  EXPECT_EQ(r->rotationCentre.x, 3);
  EXPECT_EQ(r->rotationCentre.y, 100);
}

TEST_F(PictureCommandTest, KeyTextsNoiseQuakeAndClearingTheStage) {
  Config().m_Effects = 1;
  Run(15, {0, 0, 0, 900, 0}, {sampledata::kSampleFreePicture});
  Run(19, {900, 1}, {"pos_x 0 0 0\npos_x 100 0 30\n"});
  EXPECT_EQ(Record(900)->keysSet, 1);
  EXPECT_EQ(Record(900)->keysLoop, 1);
  // The record keeps where the motion ends, taken from the last pos_x key, although no frame has
  // been played yet.
  EXPECT_EQ(Record(900)->finalPosition.x, 100);
  EXPECT_TRUE(scene_->IsLayerKeyPlaying(900));
  Run(20, {900});
  EXPECT_EQ(Record(900)->keysSet, 0);
  EXPECT_FALSE(scene_->IsLayerKeyPlaying(900));

  Run(51);
  EXPECT_EQ(Kind(10000), 3);
  Run(52);
  EXPECT_EQ(Record(10000), nullptr);

  platform::testing::SetKeyState(kControl, true);
  // Commands see the key only through the game's input state, so each change of the key needs an
  // update before the next command runs.
  host_->Game().UpdateInput();
  Run(53, {5});
  EXPECT_EQ(scene_->GetState().quakeActive, 0) << "mode 5 is not started while skipping";
  platform::testing::SetKeyState(kControl, false);
  host_->Game().UpdateInput();
  Run(53, {1});
  EXPECT_EQ(scene_->GetState().quakeActive, 1);
  EXPECT_EQ(scene_->GetState().quakeMode, 1);
  Run(54);
  EXPECT_EQ(scene_->GetState().quakeActive, 0);

  Run(13, {0}, {sampledata::kSampleCharacters[0]});
  // Clearing does not leave an empty stage: the character and the free picture go, and a single
  // opaque black colour at key 100 remains.
  Run(22);
  ASSERT_EQ(scene_->GetState().layers.size(), 1u);
  EXPECT_EQ(Kind(100), 2);
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFF000000u);
}

TEST_F(PictureCommandTest, ANumberNamingNothingSkipsTheCommandWithOneLine) {
  struct Case {
    int type;
    std::vector<int32_t> args;
  };
  // Each row has one value out of range and the rest usable. Rows naming key 900 aim at the
  // picture placed below, so a command that acted before checking would change or hide it.
  const std::vector<Case> cases = {
      {9, {56}},                          // transition
      {9, {-2}},
      {13, {3}},                          // place
      {13, {-1}},
      {14, {INT_MIN}},
      {15, {0, 0, 0, 0x40000000, 0}},     // key
      {15, {0, 0, 0, 900, 1, 38}},        // show effect
      {16, {0, 0, 0, 900, 1, -1, 0, 4}},
      {17, {INT_MIN, 0}},
      {17, {900, 1, 100}},                // hide effect
      {18, {0, 0, 0, INT_MAX}},
      {19, {INT_MAX, 1}},
      {20, {-0x40000000}},
      {53, {9}},                          // quake mode
      {53, {-1}},
  };
  Run(15, {0, 0, 0, 900, 0}, {sampledata::kSampleFreePicture});
  const size_t records = scene_->GetState().layers.size();
  for (const Case& c : cases) {
    // The log is emptied for each case, so one line means one for this command, not a total.
    log_.lines.clear();
    EXPECT_EQ(Run(c.type, c.args, {sampledata::kSampleFreePicture, ""}), kAdvDoneGoOn) << c.type;
    EXPECT_EQ(log_.lines.size(), 1u) << c.type << " " << c.args[0];
    EXPECT_EQ(scene_->GetState().layers.size(), records) << c.type;
    EXPECT_EQ(Record(900)->shown, 1) << c.type;
    EXPECT_EQ(scene_->GetState().quakeActive, 0) << c.type;
  }
}

TEST_F(PictureCommandTest, TheOpeningPicturesAreReadAsTheScriptOpensNotWhenTheirCommandsRun) {
  const std::string background = sampledata::kSampleBackgrounds[1];
  const std::string first = sampledata::kSampleCharacters[0], later = sampledata::kSampleCharacters[2];
  sampledata::ScriptBuilder script;
  script.Add(11, {}, {background});
  script.Add(13, {0}, {first});
  script.Add(2, {30});
  script.Add(13, {1}, {later});
  PutScript("scr\\test\\opening.txt", script);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\opening.txt"));
  CTalkCgManager* cg = scene_->GetCgManager();
  EXPECT_TRUE(cg->IsReadAhead(background));
  EXPECT_TRUE(cg->IsReadAhead(first));
  // The second character comes after the wait of command 2, where reading ahead stops.
  EXPECT_FALSE(cg->IsReadAhead(later)) << "only the pictures before the first wait";

  // The files gone, the commands still set their pictures.
  for (const std::string& file : {background, first}) {
    std::string path = file;
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_EQ(std::remove(dir_.File(path).c_str()), 0) << path;
    // A fresh image proves the file can no longer be loaded, so the layers found loaded after the
    // frame can only have used what was read at opening.
    CImage probe;
    ASSERT_FALSE(probe.LoadFile(file, false, false)) << file << " is not read from elsewhere";
  }
  Frame();
  for (int key : {100, 200}) {
    auto* layer = dynamic_cast<CTalkCgImage*>(cg->GetLayer(key));
    ASSERT_NE(layer, nullptr) << key;
    EXPECT_TRUE(layer->IsLoaded()) << key;
  }
  EXPECT_FALSE(cg->IsReadAhead(background)) << "taken by its layer";

  // The next script opened forgets what the last one read and did not use.
  cg->ReadAhead(later);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\opening.txt"));
  EXPECT_FALSE(cg->IsReadAhead(later));
}

TEST_F(PictureCommandTest, TheHouseListsAreReadAsTheScriptOpensNotByTheCommandsAfterIt) {
  // The tables are shared by the whole process, not owned by the scene, so they are reloaded
  // before the test and again at its end to keep one test's lists from another.
  ReloadBackgroundTables();
  sampledata::ScriptBuilder script;
  script.Add(2, {30});
  script.Add(11, {}, {sampledata::kSampleHouseInside});
  PutScript("scr\\test\\lists.txt", script);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\lists.txt"));
  ASSERT_EQ(std::remove(dir_.File("cfg/house_in.txt").c_str()), 0);
  // No frame has run, so command 11 has not either; with the file removed, the answer can only
  // come from the list already in memory.
  EXPECT_EQ(ClassifyBackgroundPlace(sampledata::kSampleHouseInside), 2) << "the list read with the script";
  ReloadBackgroundTables();
}

TEST_F(PictureCommandTest, AMissingPictureIsPassedOverWithOneLineAndTheScriptGoesOn) {
  sampledata::ScriptBuilder script;
  script.Add(13, {1, 0, 0, 0}, {"chr\\missing.bmp"});
  script.Add(14, {7});
  script.Add(12, {1, 2, 3});
  PutScript("scr\\test\\missing.txt", script);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\missing.txt"));
  // With no wait before it, the picture was already tried while the script opened. Forgetting the
  // reports and clearing the log leaves only what the frame itself reports.
  ForgetLoadReports();
  log_.lines.clear();
  Frame();
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFF010203u) << "the script went on";
  // The picture's loaders name it; the command adds nothing of its own.
  ASSERT_EQ(log_.lines.size(), 3u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NE(log_.lines[i].find("chr\\missing.bmp"), std::string::npos) << log_.lines[i];
  EXPECT_NE(log_.lines[2].find("<7>"), std::string::npos) << "one for the place";
  // With no height to subtract, the bottom edge rule gives 600 - 0 = 600.
  EXPECT_EQ(Position(400).y, 600) << "placed as a picture of no size";
}

TEST_F(PictureCommandTest, TheSampleScriptPlaysToItsEndWithoutAFailure) {
  ASSERT_TRUE(scene_->OpenScript(sampledata::kPictureCommandScript));
  Config().m_Effects = 1;
  log_.lines.clear();
  // The limit of 2000 frames turns a script that never ends into a failed check instead of a hang.
  for (int frame = 0; frame < 2000 && !scene_->IsScriptEnded(); ++frame) Frame();
  EXPECT_TRUE(scene_->IsScriptEnded());
  for (const std::string& line : log_.lines) ADD_FAILURE() << line;
  ASSERT_EQ(scene_->GetState().layers.size(), 1u) << "it ends on black";
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFF000000u);
}

}  // namespace
