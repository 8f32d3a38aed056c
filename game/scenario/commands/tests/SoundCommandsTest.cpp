// The sound, wait and flow commands on the headless game's talk scene: the channel calls each
// makes, the waits they hold the script for, the replay-only jump, and channels that do not exist.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/effects/ScreenTransition.h"
#include "engine/foundation/LoadReport.h"
#include "game/scenario/commands/tests/CommandTestSupport.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/data/ConfigData.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"

namespace {

using commandtest::CommandTest;
using CallList = std::vector<std::string>;

// Type 198 counts its runs and goes on.
int g_Runs = 0;
// Registered as a script command so the tests can tell in which frame the script reaches a given
// point. It returns the go-on code, so it holds nothing itself, and a script may continue past it
// in the same frame.
class CountingTranslator : public CAdvTranslator {
 public:
  int Execute(CAdvCommand*) override {
    ++g_Runs;
    return kAdvDoneGoOn;
  }
};
// The lambda runs while the program's statics are set up, so type 198 is in the table before a
// test opens a script with it. The row array is static and therefore outlives the call that hands
// it over.
const bool kRegistered = [] {
  static const AdvTranslatorRow rows[] = {{198, &MakeAdvTranslator<CountingTranslator>}};
  return CAdvTranslatorTable::AddRows(rows);
}();

class SoundCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_TRUE(kRegistered);
    // The counter is shared by all tests in the program. FramesUntilCounted and the jump tests
    // take a non-zero value as "reached", so a count left from an earlier test would end the
    // measurement at frame 1.
    g_Runs = 0;
  }
  // The sound calls one command makes.
  CallList CallsOf(int type, std::vector<int32_t> args, std::vector<std::string> texts = {}) {
    // Clearing first leaves only this command's calls in the list. The check below also covers
    // commands that are refused: they too must let the script go on.
    host_->Sounds().ClearCalls();
    EXPECT_EQ(Run(type, std::move(args), std::move(texts)), kAdvDoneGoOn) << type;
    return host_->SoundCalls();
  }
  // Opens a script, then the frames until the counting command has run (at most limit).
  int FramesUntilCounted(const sampledata::ScriptBuilder& script, int limit = 200) {
    // Returns the number of the frame, counted from 1, in which type 198 ran, or -1 if it did not
    // run within the limit. A test that measures twice must set g_Runs back to 0 in between.
    PutScript("scr\\test\\sound.txt", script);
    EXPECT_TRUE(scene_->OpenScript("scr\\test\\sound.txt"));
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (g_Runs > 0) return frame;
    }
    return -1;
  }
};

TEST_F(SoundCommandTest, EachGroupsCommandsCallTheirChannelsVoicesOneChannelUp) {
  EXPECT_EQ(CallsOf(30, {2, 800, -100, 1000}, {"bgm\\bgm_001.ogg"}),
            (CallList{"OpenFile 0 2 bgm\\bgm_001.ogg", "SetVolume 0 2 800", "SetPan 0 2 -100", "Play 0 2 0 1000 0"}));
  // The saved sounds are one flat array with 30 entries a group, so the index is group * 30 +
  // channel: music channel 2 is entry 2, effect channel 0 is entry 30.
  EXPECT_EQ(scene_->GetState().sounds[2].looping, 1) << "music loops endlessly";
  EXPECT_EQ(Config().m_BgmHeard[0], 1) << "and counts as heard";
  EXPECT_EQ(CallsOf(35, {4, 700, 50, 0, 3}, {"se\\se_301.ogg"}),
            (CallList{"OpenFile 1 4 se\\se_301.ogg", "SetVolume 1 4 700", "SetPan 1 4 50", "Play 1 4 3 0 0"}));
  // The switch has to be on here, because a voice command whose character is silenced makes no
  // calls at all.
  Config().m_VoiceOn[0] = 1;
  EXPECT_EQ(CallsOf(41, {0, 900, 0, 10, 1}, {"voice\\lu1_0001.ogg"}),
            (CallList{"OpenFile 2 1 voice\\lu1_0001.ogg", "SetVolume 2 1 900", "SetPan 2 1 0", "Play 2 1 1 10 0"}));

  struct Case {
    int type;
    std::vector<int32_t> args;
    CallList calls;
  };
  // The rows run in order on one scene, after the three sounds started above. Voice rows show the
  // shift by one: channel 28 in the command becomes 29 in the call, and 3 becomes 4.
  const std::vector<Case> cases = {
      {31, {2, 300}, {"Stop 0 2 300"}},
      {32, {0, 300}, {"StopGroup 0 300"}},
      {33, {2, 400, 1000}, {"SetVolumeFade 0 2 400 1000"}},
      {34, {2, -400, 1000}, {"SetPanFade 0 2 -400 1000"}},
      {36, {4, 100}, {"Stop 1 4 100"}},
      {37, {0, 100}, {"StopGroup 1 100", "StopGroup 2 100"}},
      {38, {4, 200, 50}, {"SetVolumeFade 1 4 200 50"}},
      {39, {4, 200, 50}, {"SetPanFade 1 4 200 50"}},
      // The sound effects take the voices with them, and then the voices are stopped again.
      {40, {0, 250}, {"StopGroup 0 250", "StopGroup 1 250", "StopGroup 2 250", "StopGroup 2 250"}},
      {42, {0, 0}, {"Stop 2 1 0"}},  // never the talk voice on channel 0
      {43, {0, 70}, {"StopGroup 2 70"}},
      {44, {28, 300, 90}, {"SetVolumeFade 2 29 300 90"}},
      {45, {3, 300, 90}, {"SetPanFade 2 4 300 90"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CallsOf(c.type, c.args), c.calls) << c.type;
  // Type 30 set this flag at the top of the test; the music stops in the table must have cleared
  // it again.
  EXPECT_EQ(scene_->GetState().sounds[2].looping, 0);
}

TEST_F(SoundCommandTest, ListsPlayTheirNamesFromTheGroupsFolder) {
  // One text argument carries the whole list, one name a line. Each name gets the group's folder
  // in front and .ogg behind, so bgm_001 becomes bgm\bgm_001.ogg, and the number after the group
  // in AddGroupPlaylist is the count of names, here 2.
  EXPECT_EQ(CallsOf(46, {1, 900, 0, 500}, {"bgm_001\r\nbgm_003"}),
            (CallList{"ClearGroupPlaylists 0", "AddGroupPlaylist 0 2 bgm\\bgm_001.ogg,bgm\\bgm_003.ogg 0",
                      "OpenList 0 1 0", "SetVolume 0 1 900", "SetPan 0 1 0", "Play 0 1 0 500 0"}));
  EXPECT_EQ(CallsOf(47, {1, 1000, 0, 0, 2}, {"se_301"}),
            (CallList{"ClearGroupPlaylists 1", "AddGroupPlaylist 1 1 se\\se_301.ogg 0", "OpenList 1 1 0",
                      "SetVolume 1 1 1000", "SetPan 1 1 0", "Play 1 1 2 0 0"}));
  Config().m_VoiceOn[0] = 0;
  EXPECT_EQ(CallsOf(48, {1, 1000, 0, 0, 1}, {"lu1_0001"}),
            (CallList{"ClearGroupPlaylists 2", "AddGroupPlaylist 2 1 voice\\lu1_0001.ogg 0", "OpenList 2 2 0",
                      "SetVolume 2 2 1000", "SetPan 2 2 0", "Play 2 2 1 0 0"}))
      << "a voice list asks no voice switch";
  // Voice group 2 starts at entry 60, and command channel 1 is moved up to 2, which gives entry
  // 62.
  EXPECT_EQ(scene_->GetState().sounds[2 * 30 + 2].isList, 1);
}

TEST_F(SoundCommandTest, AVoiceWhoseCharacterIsSilencedLeavesItsChannelAsItWas) {
  Config().m_VoiceOn[0] = 1;
  // This first voice gives the channel something to keep. Command channel 2 is channel 3 of the
  // voice group, so its entry is 63.
  Run(41, {2, 1000, 0, 0, 1}, {"voice\\na5_0000.ogg"});
  Config().m_VoiceOn[0] = 0;
  EXPECT_TRUE(CallsOf(41, {2, 1000, 0, 0, 1}, {"voice\\lu1_0001.ogg"}).empty());
  // The old file name is still recorded, so the silenced command must leave the saved state alone
  // as well as the device.
  EXPECT_EQ(scene_->GetState().sounds[2 * 30 + 3].fileName, "voice\\na5_0000.ogg");
}

TEST_F(SoundCommandTest, ACommandTwoWaitHoldsTheScriptItsFramesPlusTwo) {
  sampledata::ScriptBuilder script;
  // 1000 ms at 60 frames a second is 60 frames, and the two extra make 62. The frame that runs the
  // wait comes before them, so the counter is reached in frame 63.
  script.Add(2, {1000, 0, 0, 0, 0});
  script.Add(198);
  EXPECT_EQ(FramesUntilCounted(script), 63) << "the wait's frame, then 62 frames";

  g_Runs = 0;
  Config().m_ScriptWaits = 0;
  // With waits off the wait command still ends its own frame, so the counter runs in frame 2 and
  // not in frame 1.
  EXPECT_EQ(FramesUntilCounted(script), 2) << "not at all with waits switched off";
  sampledata::ScriptBuilder always;
  // The second argument, 1 here and 0 above, makes the wait hold even while the setting is off.
  always.Add(2, {1000, 1, 0, 0, 0});
  always.Add(198);
  g_Runs = 0;
  EXPECT_EQ(FramesUntilCounted(always), 63) << "unless the wait says so";

  // A time no frame count holds waits about 20 hours, but does not overflow.
  EXPECT_EQ(Run(2, {-1}), kAdvDoneWait);
  // 4294967 is 4294967295 / 1000 rounded down. At 60 frames a second that is about 71582 seconds,
  // or 19.9 hours.
  EXPECT_EQ(scene_->GetState().waitCount, 4294967 + 2);
}

TEST_F(SoundCommandTest, AColourFadeFillsTheScreenAndHoldsTheScriptPastItsEnd) {
  // The fill colour is a global that outlives the scene, so it is put back after each use to keep
  // other tests independent of this one.
  const uint32_t before = TransitionFillColor;
  EXPECT_EQ(Run(50, {500, 0x1FF, 128, 0}), kAdvDoneWait);
  // Red 0x1FF comes out as FF, green 128 as 80 and blue 0 as 00, under a full alpha byte.
  EXPECT_EQ(TransitionFillColor, 0xFFFF8000u);
  // 500 ms is 30 frames of fade; the script is held for seven frames more than that.
  EXPECT_EQ(scene_->GetState().waitCount, 37);
  EXPECT_EQ(scene_->GetState().waitHold, 0);
  TransitionFillColor = before;
  // Run left a wait of 37 frames on the scene. It is removed so that the script measured next
  // starts with none pending.
  scene_->SetWaitState(0, false, false, false, false);

  sampledata::ScriptBuilder script;
  script.Add(50, {500, 0, 0, 0});
  script.Add(198);
  // One frame runs the fade command and 37 more are waited, so the counter is reached in frame 38.
  EXPECT_EQ(FramesUntilCounted(script), 38);
  TransitionFillColor = before;
}

// On the real window the fill runs as a transition of the outer scenes for the fade's frames.
TEST(SoundCommandFade, TheOuterScenesFadeThroughTheColourForTheFadesFrames) {
  testsupport::TempDir dir;
  sampledata::SampleDataWriter writer(dir.Path());
  sampledata::AddTalkWindowSamples(writer);
  ASSERT_TRUE(writer.Write());
  ASSERT_TRUE(RegisterAdvCommands());
  const uint32_t before = TransitionFillColor;
  // The loop below gives up at 400 frames, so a fade that does not finish fails the check for 30
  // instead of hanging the test run.
  int busyFrames = 0;
  gametest::RunWithGame([&](CGameMain& game) {
    CTalkScene scene(&game, nullptr, false);
    CAdvCommand command;
    command.type = 50;
    // Only the time is set. The colour arguments stay at their defaults, which the check after the
    // run expects to give opaque black.
    command.args[0] = 500;
    CAdvTranslatorFactory factory(&scene);
    EXPECT_EQ(factory.Create(50)->Execute(&command), kAdvDoneWait);
    // The frame that starts it is its first.
    do {
      gametest::Frame(game);
      ++busyFrames;
    } while (game.IsSceneBusy() && busyFrames < 400);
  });
  EXPECT_EQ(TransitionFillColor, 0xFF000000u);
  // 500 ms at 60 frames a second is 30 frames, without the extra frames the script itself is held
  // for.
  EXPECT_EQ(busyFrames, 30);
  TransitionFillColor = before;
}

TEST_F(SoundCommandTest, TheReplayJumpIsTakenOnlyInAReplay) {
  sampledata::ScriptBuilder script;
  // Add returns a value that names the command, and SetLink takes two of them to point the jump at
  // its target. The colour command lies between the two, so record 100 shows whether it was passed
  // over.
  const uint32_t jump = script.Add(60);
  script.Add(12, {1, 1, 1});
  const uint32_t target = script.Add(198);
  script.SetLink(jump, 0, target);
  PutScript("scr\\test\\jump.txt", script);

  ASSERT_TRUE(scene_->OpenScript("scr\\test\\jump.txt"));
  Frame();
  EXPECT_EQ(g_Runs, 1);
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFF010101u) << "normal play goes on past the jump";

  // The old scene is destroyed first. Assigning the new one directly would construct it while the
  // old scene still existed.
  scene_.reset();
  // The last constructor argument, false for the fade scene above, makes this one a replay.
  scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, true);
  g_Runs = 0;
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\jump.txt"));
  Frame();
  EXPECT_EQ(g_Runs, 1) << "the target runs in the same frame";
  EXPECT_EQ(static_cast<uint32_t>(Record(100)->colour), 0xFF000000u) << "the replay jumped over the colour";

  // A link that names no command ends the script.
  sampledata::ScriptBuilder loose;
  // No SetLink follows, so the jump has no target. The scene is still the replay one, otherwise
  // the jump would not be taken.
  loose.Add(60);
  loose.Add(198);
  PutScript("scr\\test\\loose.txt", loose);
  g_Runs = 0;
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\loose.txt"));
  Frames(2);
  EXPECT_TRUE(scene_->IsScriptEnded());
  EXPECT_EQ(g_Runs, 0);
}

TEST_F(SoundCommandTest, AChannelNamingNothingSkipsTheCommandWithOneLine) {
  struct Case {
    int type;
    int32_t channel;
  };
  // Music and effect channels run from 0 to 29. Voice commands add one, so 29 is already too high
  // for them, INT_MAX must be refused without overflowing in that sum, and -1 must not land on
  // channel 0, the talk voice.
  const std::vector<Case> cases = {
      {30, 30}, {30, -1}, {31, 30}, {33, INT_MIN}, {34, 99}, {35, 30}, {36, -5}, {38, 30}, {39, INT_MAX},
      {41, 29}, {41, INT_MAX}, {42, 29}, {42, -1}, {44, 29}, {45, INT_MAX}, {46, 30}, {47, -1}, {48, 29},
  };
  // With the voice switched off, type 41 would make no calls for that reason and its channel check
  // would go untested.
  Config().m_VoiceOn[0] = 1;
  for (const Case& c : cases) {
    log_.lines.clear();
    EXPECT_TRUE(CallsOf(c.type, {c.channel, 100, 0, 0, 1}, {"voice\\lu1_0001.ogg"}).empty()) << c.type;
    EXPECT_EQ(log_.lines.size(), 1u) << c.type << " " << c.channel;
  }
}

TEST_F(SoundCommandTest, AMissingSoundIsPassedOverWithOneLineAndTheScriptGoesOn) {
  // A missing file is reported once, so earlier reports are forgotten to make this test
  // independent of what ran before it.
  ForgetLoadReports();
  sampledata::ScriptBuilder script;
  script.Add(35, {0, 1000, 0, 0, 1}, {"se\\se_missing.ogg"});
  script.Add(198);
  log_.lines.clear();
  EXPECT_EQ(FramesUntilCounted(script), 1) << "the script goes on at once";
  // The silent device of the headless game opens no file; a real one names it once.
  EXPECT_LE(log_.lines.size(), 1u);
  for (const std::string& line : log_.lines) EXPECT_NE(line.find("se_missing"), std::string::npos) << line;
  // Entry 30 is effect channel 0. The name is recorded even though there was no file to play.
  EXPECT_EQ(scene_->GetState().sounds[30].fileName, "se\\se_missing.ogg");
}

TEST_F(SoundCommandTest, TheSampleScriptPlaysToItsEndWithoutAFailure) {
  Config().m_VoiceOn[0] = 1;
  ASSERT_TRUE(scene_->OpenScript(sampledata::kSoundCommandScript));
  // Cleared after the script is open, so only lines logged while it plays count as failures.
  log_.lines.clear();
  for (int frame = 0; frame < 2000 && !scene_->IsScriptEnded(); ++frame) Frame();
  EXPECT_TRUE(scene_->IsScriptEnded());
  for (const std::string& line : log_.lines) ADD_FAILURE() << line;
  // The heard flags count from zero: bgm_001 is entry 0 and bgm_003 is entry 2.
  EXPECT_EQ(Config().m_BgmHeard[2], 1) << "bgm_003 was played";
}

}  // namespace
