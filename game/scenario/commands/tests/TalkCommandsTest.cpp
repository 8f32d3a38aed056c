// The talk, voice and window commands played from scripts on the headless game: lines with and
// without voice, balloons placed and kept, windows and balloons hidden, and bad commands passed
// over with one log line while the script goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound/SoundReadAhead.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/scenario/window/TalkWindow.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleTalkCommands.h"

namespace {

using sampledata::ScriptBuilder;
using talkscenetest::TalkSceneTest;

constexpr char kScript[] = "scr\\test\\talk.txt";
constexpr char kVoice[] = "voice\\lu1_0001.ogg";

// Each test builds a short script in memory, opens it with Play and steps frames by hand, then
// compares the scene's saved state, the recorded sound calls and the log. Lines and balloons are
// answered by sending key 0x20, the space bar.
class TalkCommandsTest : public TalkSceneTest {
 protected:
  void SetUp() override {
    TalkSceneTest::SetUp();
    ASSERT_TRUE(RegisterTalkCommands());
  }
  // Opens the script without running a frame. A failed ASSERT in a helper leaves only the helper,
  // so the test that called it carries on with the failure recorded.
  void Play(const ScriptBuilder& script) {
    PutScript(kScript, script);
    ASSERT_TRUE(scene_->OpenScript(kScript));
  }
  // Writes the same generated sound under whatever path is given, so the read-ahead tests use it
  // for effects and music too.
  void PutVoice(const std::string& path) {
    sampledata::SampleDataWriter writer(dir_.Path());
    writer.AddPlain(path, sampledata::OggBytes(sampledata::MakeVoice(22050, 0.5)));
    ASSERT_TRUE(writer.Write());
  }
  CTalkWindow& Talk() { return *scene_->GetTalkWindow(); }
  CScriptState& State() { return scene_->GetState(); }
  // Searching backwards from position 0 can match only at the very start of the call. It serves
  // checks where the later arguments do not matter, such as "no talk voice was opened, whatever
  // the file".
  bool CalledWithPrefix(const std::string& prefix) {
    for (const std::string& call : Calls())
      if (call.rfind(prefix, 0) == 0) return true;
    return false;
  }
  size_t LogLinesFrom(const std::string& prefix) {
    size_t n = 0;
    // The comparison adds 1 for a line that starts with the prefix and 0 for any other.
    for (const std::string& line : log_.lines) n += line.rfind(prefix, 0) == 0;
    return n;
  }
};

// Type 6's integer arguments: a0 volume, a1 pan, a2 show effect, a3 show ms, a4 hide effect,
// a5 hide ms, a6 reveal, a7 placement, a8 x, a9 y, a10 frame, a11 balloon, a12 keep.
std::vector<int32_t> BalloonArgs(int balloon, int placement, int x, int y, bool keep, int hideEffect = 3,
                                 int hideMs = 500) {
  // The tests count on these fixed values: at 60 frames a second the 250 ms of showing is 15
  // frames, and the default 500 ms of hiding is 30.
  return {100, 0, 2, 250, hideEffect, hideMs, 1, placement, x, y, 0, balloon, keep ? 1 : 0};
}

TEST_F(TalkCommandsTest, ABalloonIsPlacedByItsPlacementAndAKeptOneBeforeAnotherWaitsForIt) {
  // The expected positions are the offset plus a base for each placement: (180, 148) for 0, (-40,
  // 148) for 1 and (430, 148) for 2. So 100, 50 with placement 1 gives 60, 198. For INT32_MAX with
  // placement 2, adding 430 wraps to INT32_MIN + 429.
  struct Case {
    int placement;
    int x, y;
  } cases[] = {{0, 100, 50}, {1, 100, 50}, {2, 10, 0}, {7, 100, 50}, {2, INT32_MAX, INT32_MAX}};
  // Offsets at the ends of an int wrap round as the scripts' 32-bit sums did.
  const SavePoint expected[] = {{280, 198}, {60, 198}, {440, 148}, {0, 0}, {INT32_MIN + 429, INT32_MIN + 147}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    scene_->ResetAll();
    // Gives balloon 0 a known position. Placement 7 moves nothing, so its case must find (0, 0)
    // again and not the place the case before it left.
    scene_->SetBalloonPosition(0, 0, 0);
    ScriptBuilder script;
    // The keep flag counts only because the next command is a balloon too. Then the requested hide
    // effect 3 over 500 ms gives way to effect 1 with 65535 frames.
    script.Add(6, BalloonArgs(0, cases[i].placement, cases[i].x, cases[i].y, true), {"A", "一", ""});
    script.Add(6, BalloonArgs(1, 0, 0, 0, false), {"B", "二", ""});
    Play(script);
    Frame();
    EXPECT_EQ(State().balloonPosition[0].x, expected[i].x) << "another placement leaves it where it was";
    EXPECT_EQ(State().balloonPosition[0].y, expected[i].y);
    EXPECT_EQ(State().balloonHasText[0], 1);
    EXPECT_EQ(State().balloonKeep[0], 1);
    EXPECT_EQ(State().balloonHideEffect[0], 1) << "kept until the next balloon replaces it";
    EXPECT_EQ(State().balloonHideFrames[0], 65535);
    EXPECT_EQ(State().balloonShowEffect[0], 2);
    EXPECT_EQ(State().balloonShowFrames[0], 15);
    EXPECT_EQ(State().balloonRevealOn[0], 1);
    EXPECT_EQ(State().balloonRevealFrames[0], 10);
  }
}

TEST_F(TalkCommandsTest, ABalloonWithoutKeepOrWithoutAFollowingBalloonHasItsOwnHideEffect) {
  ScriptBuilder script;
  script.Add(6, BalloonArgs(0, 0, 0, 0, false), {"A", "一", ""});
  script.Add(6, BalloonArgs(1, 0, 0, 0, true), {"B", "二", ""});
  // This window command stands directly after the second balloon, so that balloon's keep flag has
  // no following balloon to wait for.
  script.Add(3);
  Play(script);
  Frame();
  // A balloon does follow this one, but its keep flag is off, so its own effect and its 500 ms, 30
  // frames, stay in force.
  EXPECT_EQ(State().balloonHideEffect[0], 3);
  EXPECT_EQ(State().balloonHideFrames[0], 30);
  // The second balloon is set up only after the first has been answered. The limit of 60 frames
  // ends the loop if that does not happen, and the ASSERT below then reports it.
  for (int i = 0; i < 60 && State().balloonHasText[1] == 0; ++i) Frame({0x20});
  ASSERT_EQ(State().balloonHasText[1], 1);
  EXPECT_EQ(State().balloonHideEffect[1], 3) << "kept, but a window command follows";
}

TEST_F(TalkCommandsTest, ALineWithTheEmptyVoiceNamePlaysNoVoiceAndLeavesTheVoiceButtonDisabled) {
  PutVoice(kVoice);
  ScriptBuilder script;
  script.Add(3);
  // The path has a folder and an extension but no name between them. The scene must treat it as no
  // voice and not as a missing file.
  script.Add(5, {100, 0}, {"A", "声なし", "voice\\.ogg"});
  script.Add(5, {100, 0}, {"A", "声あり", kVoice});
  Play(script);
  Frames(30);
  EXPECT_TRUE(Talk().IsTextShown());
  EXPECT_EQ(State().message.text, "声なし");
  EXPECT_EQ(State().message.voice, "");
  // Group 2, channel 0 is the talk voice. The prefix leaves the file name open, so opening any
  // file there would fail the check.
  EXPECT_FALSE(CalledWithPrefix("OpenFile 2 0")) << "no voice is opened";
  EXPECT_TRUE(Talk().GetButton(CTalkScene::kVoiceButton)->IsDisabled());

  Frame({0x20});
  Frames(30);
  EXPECT_EQ(State().message.text, "声あり");
  EXPECT_TRUE(Called(std::string("OpenFile 2 0 ") + kVoice));
  // The same line form as in the sound tests: played once, with no fade.
  EXPECT_TRUE(Called("Play 2 0 1 0 0"));
  EXPECT_FALSE(Talk().GetButton(CTalkScene::kVoiceButton)->IsDisabled());
}

TEST_F(TalkCommandsTest, TheSoundsOfTheNextCommandsAreReadAheadWhileTheCurrentLineShows) {
  constexpr char kLaterVoice[] = "voice\\me1_0002.ogg";
  constexpr char kEffect[] = "se\\se_220.ogg";
  constexpr char kMusic[] = "bgm\\bgm_001.ogg";
  // The files must exist, since the test expects the read-ahead to hold them.
  for (const char* sound : {kVoice, kLaterVoice, kEffect, kMusic}) PutVoice(sound);
  ScriptBuilder script;
  script.Add(3);
  script.Add(5, {100, 0}, {"A", "一行目", CTalkScene::kNoVoiceFile});
  script.Add(5, {100, 0}, {"A", "二行目", kVoice});
  script.Add(35, {0, 100, 0, 0, 1}, {kEffect});
  script.Add(30, {0, 100, 0, 0, 0}, {kMusic});
  script.Add(5, {100, 0}, {"A", "三行目", kLaterVoice});
  Play(script);
  Frames(30);
  // The checks that follow mean something only while the first line is the one showing, so the
  // test stops here otherwise.
  ASSERT_EQ(State().message.text, "一行目");
  CSoundReadAhead& ahead = GetSoundReadAhead();
  // The read-ahead must reach beyond the next line: the last voice is four commands further on,
  // behind a line, an effect and a piece of music.
  for (const char* sound : {kVoice, kEffect, kMusic, kLaterVoice}) EXPECT_TRUE(ahead.Holds(sound)) << sound;
  EXPECT_FALSE(ahead.Holds(CTalkScene::kNoVoiceFile));

  // Past a line, its voice is no longer held; what is still to come is.
  Frame({0x20});
  Frames(30);
  ASSERT_EQ(State().message.text, "二行目");
  // The second line has now taken its voice. The effect and the music stand after that line and
  // have not been played yet.
  EXPECT_FALSE(ahead.Holds(kVoice));
  EXPECT_TRUE(ahead.Holds(kEffect));
  EXPECT_TRUE(ahead.Holds(kMusic));
  EXPECT_TRUE(ahead.Holds(kLaterVoice));
  Frame({0x20});
  Frames(30);
  ASSERT_EQ(State().message.text, "三行目");
  // On the way to the third line the effect and the music were played too, so nothing in the
  // script is left to hold.
  for (const char* sound : {kVoice, kEffect, kMusic, kLaterVoice}) EXPECT_FALSE(ahead.Holds(sound)) << sound;
}

TEST_F(TalkCommandsTest, TheSoundsBeforeTheFirstLineAreReadAsTheScriptOpens) {
  constexpr char kMusic[] = "bgm\\bgm_001.ogg";
  constexpr char kEffect[] = "se\\se_220.ogg";
  for (const char* sound : {kVoice, kEffect, kMusic}) PutVoice(sound);
  ScriptBuilder script;
  script.Add(30, {0, 100, 0, 0, 0}, {kMusic});
  // The wait puts the effect in a later frame than the music. It still stands before the first
  // line, so it too must be read by the time the script is open.
  script.Add(2, {30});
  script.Add(35, {0, 100, 0, 0, 1}, {kEffect});
  script.Add(5, {100, 0}, {"A", "一行目", kVoice});
  Play(script);
  CSoundReadAhead& ahead = GetSoundReadAhead();
  // Read before the open returns, not in the frames that play them; the line's voice has the
  // frames before the line.
  EXPECT_TRUE(ahead.IsSettled(kMusic));
  EXPECT_TRUE(ahead.IsSettled(kEffect));
  EXPECT_TRUE(ahead.Holds(kVoice));
}

TEST_F(TalkCommandsTest, AMissingVoiceLeavesTheLineWithoutItAndOneLogLine) {
  ScriptBuilder script;
  script.Add(3);
  // No file is written for this voice. The text must appear all the same, in the frame that runs
  // the command.
  script.Add(5, {100, 0}, {"A", "声が見つからない", "voice\\me9_9999.ogg"});
  Play(script);
  Frame();
  EXPECT_EQ(State().message.text, "声が見つからない");
  EXPECT_EQ(State().messageShown, 1);
  EXPECT_EQ(LogLinesFrom("CTalkScene::PlayVoice()"), 1u);
  EXPECT_FALSE(Called("Play 2 0 1 0 0"));
}

TEST_F(TalkCommandsTest, ABadCommandIsPassedOverWithOneLogLineAndTheScriptGoesOn) {
  struct Case {
    const char* what;
    int type;
    std::vector<int32_t> args;
    const char* logFrom;
  };
  std::vector<int32_t> badFrame = BalloonArgs(0, 0, 0, 0, false);
  // Index 10 is the frame in the balloon strip; 99 lies past its end.
  badFrame[10] = 99;
  // Here the hide time, argument 5, is negative. Everything else is valid, so only the time can
  // cause the refusal.
  std::vector<int32_t> negativeTime = BalloonArgs(0, 0, 0, 0, false, 3, -20);
  const Case cases[] = {
      {"balloon 11", 6, BalloonArgs(11, 0, 0, 0, false), "CAdvBalloonTranslator::Execute()"},
      {"balloon -1", 6, BalloonArgs(-1, 0, 0, 0, false), "CAdvBalloonTranslator::Execute()"},
      {"frame past the strip", 6, badFrame, "CAdvBalloonTranslator::Execute()"},
      {"negative time", 6, negativeTime, "CAdvBalloonTranslator::Execute()"},
      {"hide balloon 11", 7, {11}, "CAdvHideBalloonTranslator::Execute()"},
      {"hide balloon -3", 7, {-3}, "CAdvHideBalloonTranslator::Execute()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Scene and log start afresh for each case, so the single log line and the empty balloons
    // belong to that case alone.
    scene_->ResetAll();
    log_.lines.clear();
    ScriptBuilder script;
    script.Add(c.type, c.args, {"A", "悪い命令", ""});
    script.Add(5, {100, 0}, {"B", "次の台詞", ""});
    Play(script);
    Frame();
    EXPECT_EQ(LogLinesFrom(c.logFrom), 1u);
    EXPECT_EQ(State().message.text, "次の台詞") << "the next command runs in the same frame";
    // A refused command must leave no balloon half set up, whichever one it named.
    for (int i = 0; i < CTalkScene::kBalloonCount; ++i) EXPECT_EQ(State().balloonHasText[static_cast<size_t>(i)], 0);
  }
}

TEST_F(TalkCommandsTest, WindowAndBalloonCommandsShowAndHideWhatTheyName) {
  ScriptBuilder script;
  script.Add(3);
  script.Add(6, BalloonArgs(0, 0, 0, 0, false), {"A", "一", ""});
  // Balloons 0, 4 and 10 are used, and 10 is the highest number accepted: the test of bad commands
  // has 11 refused. Only 4 is hidden by its own command, so the other two show that type 7 leaves
  // the rest alone.
  script.Add(6, BalloonArgs(4, 1, 0, 0, false), {"B", "二", ""});
  script.Add(6, BalloonArgs(10, 2, 0, 0, false), {"C", "三", ""});
  script.Add(7, {4});
  script.Add(5, {100, 0}, {"D", "四", ""});
  script.Add(8);
  script.Add(4);
  script.Add(5, {100, 0}, {"E", "五", ""});
  Play(script);
  Frame();
  EXPECT_EQ(State().windowShown, 1);
  // Each balloon waits for an answer; answered, it stays until hidden.
  for (int i = 0; i < 200 && State().message.text != "四"; ++i) Frame(i % 2 == 0 ? std::initializer_list<int>{0x20} : std::initializer_list<int>{});
  ASSERT_EQ(State().message.text, "四");
  EXPECT_EQ(State().balloonHasText[0], 1);
  EXPECT_EQ(State().balloonHasText[4], 0) << "type 7 hides one";
  EXPECT_EQ(State().balloonHasText[10], 1);
  // The key is sent in every second frame, at most 100 times. Answering the fourth text lets types
  // 8 and 4 run before the last line arrives.
  for (int i = 0; i < 200 && State().message.text != "五"; ++i) Frame(i % 2 == 0 ? std::initializer_list<int>{0x20} : std::initializer_list<int>{});
  ASSERT_EQ(State().message.text, "五");
  // Type 8 stands between the two lines and must have hidden balloons 0 and 10, which were still
  // up.
  for (int i = 0; i < CTalkScene::kBalloonCount; ++i) EXPECT_EQ(State().balloonHasText[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(State().windowShown, 0) << "type 4 hides the window";
}

TEST_F(TalkCommandsTest, WhileSkippingALineIsWholeAtOnceLoggedAndSilent) {
  PutVoice(kVoice);
  Config().m_TextSpeed = 0;
  ScriptBuilder script;
  script.Add(5, {100, 0}, {"A", "とばされる台詞です", kVoice});
  Play(script);
  // The key state belongs to the platform layer and not to the scene, so it has to be released at
  // the end or later tests would skip as well. The checks in between are EXPECTs, which do not
  // leave the test early.
  platform::testing::SetKeyState(CTalkScene::kKeyControl, true);
  Frame();
  EXPECT_EQ(State().windowShown, 1);
  EXPECT_TRUE(Talk().IsWindowShown()) << "the window comes at once";
  EXPECT_TRUE(Talk().IsTextShown());
  EXPECT_FALSE(Talk().IsTextAppearing());
  EXPECT_EQ(Talk().GetLogCount(), 1);
  // The voice file exists, so the silence comes from skipping and not from a failed load.
  EXPECT_FALSE(CalledWithPrefix("Play 2 0"));
  platform::testing::SetKeyState(CTalkScene::kKeyControl, false);
}

TEST_F(TalkCommandsTest, TheSampleScriptPlaysToItsEndWithSkipHeldWithoutAFailedCommand) {
  sampledata::SampleDataWriter writer(dir_.Path());
  sampledata::AddTalkCommandSamples(writer);
  ASSERT_TRUE(writer.Write());
  ASSERT_TRUE(scene_->OpenScript(sampledata::kTalkCommandsScript));
  platform::testing::SetKeyState(CTalkScene::kKeyControl, true);
  int frames = 0;
  // The limit keeps a script that gets stuck from hanging the test run; the check on IsScriptEnded
  // then fails.
  while (!scene_->IsScriptEnded() && frames < 600) {
    Frame();
    ++frames;
  }
  platform::testing::SetKeyState(CTalkScene::kKeyControl, false);
  EXPECT_TRUE(scene_->IsScriptEnded());
  // The command classes log under names that begin with CAdv, so this one prefix catches a failure
  // in any of them.
  EXPECT_EQ(LogLinesFrom("CAdv"), 0u);
  EXPECT_EQ(LogLinesFrom("CTalkScene::PlayVoice()"), 0u);
  EXPECT_EQ(Talk().GetLogCount(), 9) << "every line and balloon is logged";
}

}  // namespace
