// The talk scene's frame step on the headless game: lines that wait for the player, auto mode,
// skipping, script waits, the locked cancel, and the resets.
#include "game/scenario/talk/TalkScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/sound/SoundChannels.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/ReadTextRecord.h"
#include "game/shell/data/ConfigData.h"

namespace {

using talkscenetest::Line;
using talkscenetest::TalkSceneTest;

using talkscenetest::kSpace;
using talkscenetest::kEscape;

// Type 199 counts its runs and waits for the next frame.
int g_Runs = 0;
// Each run asks to wait, so a script of these commands runs one command a frame. This makes g_Runs
// a measure of how far the script has come.
class CountingTranslator : public CAdvTranslator {
 public:
  int Execute(CAdvCommand*) override {
    ++g_Runs;
    return kAdvDoneWait;
  }
};
// The row is added while the program's statics are initialised, before a test can open a script
// with type 199. The result is kept so that SetUp can fail each test clearly if the table refused
// the row. The rows are static and so outlive the lambda.
const bool kRegistered = [] {
  static const AdvTranslatorRow rows[] = {{199, &MakeAdvTranslator<CountingTranslator>}};
  return CAdvTranslatorTable::AddRows(rows);
}();

// Builds on the shared headless stage, whose SetUp must run first because it makes scene_. g_Runs
// is global to the process, so it is set back to 0 for each test; otherwise the exact counts would
// depend on which tests ran before.
class TalkSceneStepTest : public TalkSceneTest {
 protected:
  void SetUp() override {
    TalkSceneTest::SetUp();
    ASSERT_TRUE(kRegistered);
    g_Runs = 0;
  }
  // A script of n counting commands, opened.
  void OpenCounting(int n) {
    // The script is written into the pack before it is opened. No frame runs here, so g_Runs is
    // still unchanged when this returns.
    sampledata::ScriptBuilder script;
    for (int i = 0; i < n; ++i) script.Add(199);
    PutScript("scr\\test\\count.txt", script);
    ASSERT_TRUE(scene_->OpenScript("scr\\test\\count.txt"));
  }
  CTalkWindow& Talk() { return *scene_->GetTalkWindow(); }
};

// Follows one line through both decides. The first only completes the reveal, the second starts
// the hiding and clears messageShown, and the script moves one frame later. Frame() lets the key
// go up again after each press, so the second kSpace counts as a new one.
TEST_F(TalkSceneStepTest, ADecideCompletesTheLineASecondHidesItAndTheScriptGoesOnTheFrameAfter) {
  Config().m_TextSpeed = 0;
  scene_->ShowMessageWindow();
  Frames(25);  // the window slides in
  OpenCounting(3);
  scene_->ShowTalk(Line("A", "ゆっくり出てくる長めの言葉です"));
  Frames(2);
  ASSERT_TRUE(Talk().IsTextAppearing());
  // The count is taken here instead of being assumed to be 0, so the checks below hold however
  // many commands ran before the line blocked the script.
  const int before = g_Runs;
  EXPECT_TRUE(Frame({kSpace}));
  Frame();
  EXPECT_FALSE(Talk().IsTextAppearing()) << "the first decide shows the whole line";
  EXPECT_TRUE(Talk().IsTextShown());
  Frames(3);
  EXPECT_TRUE(Talk().IsTextShown()) << "a whole line waits";
  EXPECT_EQ(g_Runs, before);
  EXPECT_TRUE(Frame({kSpace})) << "the frame of the second decide still counts as busy";
  EXPECT_TRUE(Talk().IsTextDisappearing());
  EXPECT_EQ(g_Runs, before);
  EXPECT_EQ(scene_->GetState().messageShown, 0);
  Frame();
  EXPECT_EQ(g_Runs, before + 1) << "the script goes on in the following frame";
}

// Compares reveal times with each other, which leaves room for the frames the effect itself takes.
// At 60 a frame makes three steps to the one at 51, so three times its frame count must come out
// near the count at 51.
TEST_F(TalkSceneStepTest, TextSpeedGivesTheRevealItsDelayEffectAndExtraStepsAFrame) {
  // Frames until a line of 20 characters is whole, by text speed.
  auto framesToWhole = [&](int speed) {
    Config().m_TextSpeed = speed;
    scene_->ShowTalk(Line("A", "あいうえおかきくけこさしすせそたちつてと"));
    int frames = 0;
    // The limit of 1000 turns a reveal that never finishes into a failed check instead of an
    // endless loop.
    while (Talk().IsTextAppearing() && frames < 1000) {
      Frame();
      ++frames;
    }
    scene_->CloseTalk();
    return frames;
  };
  scene_->ShowMessageWindow();
  Frames(25);
  EXPECT_LE(framesToWhole(100), 1) << "the whole text at once";
  const int at51 = framesToWhole(51);  // one character a frame, no extra step
  const int at60 = framesToWhole(60);  // the same and two extra steps a frame
  EXPECT_GE(at51, 20);
  // If the line took 30 frames at 51, it would have to take between 10 and 14 at 60: 10 * 3 = 30
  // reaches the lower bound, and 14 * 3 = 42 stays within 30 + 10 + 3.
  EXPECT_GE(at60 * 3, at51) << at60 << " frames at 60 against " << at51 << " at 51";
  EXPECT_LE(at60 * 3, at51 + 10 + 3) << at60 << " frames at 60 against " << at51 << " at 51";
}

// The countdown depends on the text and on m_AutoWait: these 20 bytes give 130 at a wait of 50 and
// 0 at 100. It is set when the line is shown but used up only in frames where the line is whole.
TEST_F(TalkSceneStepTest, AutoModeGoesOnAfterItsWaitOnceTheLineIsWholeAndTheVoiceHasEnded) {
  Config().m_AutoMode = 1;
  Config().m_AutoWait = 50;
  scene_->ShowMessageWindow();
  Frames(25);
  scene_->ShowTalk(Line("A", "ABCDEFGHIJKLMNOPQRST"));  // 20 bytes
  EXPECT_EQ(scene_->GetAutoCountdown(), 130);
  int wholeFrames = 0;
  // Counts the frames that end with the text whole, including the one that clears messageShown, so
  // the total must equal the countdown of 130 exactly.
  while (scene_->GetState().messageShown != 0 && wholeFrames < 1000) {
    Frame();
    if (!Talk().IsTextAppearing()) ++wholeFrames;
  }
  EXPECT_EQ(wholeFrames, 130);
  Config().m_AutoWait = 100;
  scene_->SetAutoCountdown("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(scene_->GetAutoCountdown(), 0);
}

TEST_F(TalkSceneStepTest, SkipModeOneSkipsOnlyWhatWasReadBefore) {
  OpenCounting(3);
  platform::testing::SetKeyState(CTalkScene::kKeyControl, true);
  // The key state reaches the scene only through UpdateInput. Frame() is avoided because it would
  // also run the script and move the current command.
  host_->Game().UpdateInput();
  Config().m_SkipMode = 0;
  EXPECT_TRUE(scene_->IsSkipping()) << "Ctrl skips everything in mode 0";
  Config().m_SkipMode = 1;
  EXPECT_FALSE(scene_->IsSkipping()) << "the next command was never reached";
  IReadTextRecord* read = host_->Game().GetReadTextRecord();
  ASSERT_NE(read, nullptr);
  CAdvCommandControl* control = scene_->GetCommandControl();
  // The read mark is set on the command after the current one, since skipping asks whether the
  // step it is about to take was read before.
  read->SetRead("scr\\test\\count.txt", control->GetNextIdOf(control->GetCurrentId()), true);
  EXPECT_TRUE(scene_->IsSkipping());
  platform::testing::SetKeyState(CTalkScene::kKeyControl, false);
  host_->Game().UpdateInput();
  EXPECT_FALSE(scene_->IsSkipping());
  // Ctrl is up by now, so this shows that forced skipping needs no key held.
  scene_->GetState().forcedSkip = 1;
  EXPECT_TRUE(scene_->IsSkipping()) << "the skip button";
}

// Five commands are enough to keep the script from ending during the test: one runs in the first
// frame, one after the 62-frame wait, and at most one in each of the two frames that later end a
// wait.
TEST_F(TalkSceneStepTest, ACommandTwoWaitEndsOnItsInputsWhileSkippingOrWithWaitsSwitchedOff) {
  OpenCounting(5);
  Frame();
  const int runs = g_Runs;
  scene_->SetWaitState(62, false, false, false, false);
  // The count falls by one a frame. After 61 frames 1 is left; the next frame brings it to 0 and
  // runs the script in that same frame, not in the one after.
  Frames(61);
  EXPECT_EQ(g_Runs, runs);
  Frame();
  EXPECT_EQ(g_Runs, runs + 1) << "the script runs in the 62nd frame";

  // A count of 0 with the hold set has no time limit, so the five frames run nothing until Escape
  // clears waitHold.
  scene_->SetWaitState(0, false, true, false, true);
  Frames(5);
  EXPECT_EQ(g_Runs, runs + 1) << "held";
  scene_->cancelLocked = true;
  Frame({kEscape});
  EXPECT_EQ(scene_->GetState().waitHold, 0) << "a wait that ends on cancel ends on it, locked or not";

  // With the switch off, a wait of 100 is gone after a single frame. The same wait with the second
  // argument true still counts normally, from 100 to 99.
  Config().m_ScriptWaits = 0;
  scene_->SetWaitState(100, false, false, false, false);
  Frame();
  EXPECT_EQ(scene_->GetState().waitCount, 0);
  scene_->SetWaitState(100, true, false, false, false);
  Frame();
  EXPECT_EQ(scene_->GetState().waitCount, 99) << "a wait that ignores the switch";
}

// Each part presses Escape with the lock on and again with it off. The second press matters:
// without it, a cancel that never worked at all would pass the first check too.
TEST_F(TalkSceneStepTest, WithCancelLockedNoCancelReachesTheScenesOwnCancelFunctions) {
  scene_->ShowMessageWindow();
  Frames(25);
  scene_->cancelLocked = true;

  scene_->HideTalkWindow();
  Frame({kEscape});
  EXPECT_FALSE(scene_->IsTalkWindowVisible()) << "the hidden window stays hidden";
  scene_->cancelLocked = false;
  Frame({kEscape});
  EXPECT_TRUE(scene_->IsTalkWindowVisible());

  scene_->ShowTalk(Line("A", "ログに残る行"));
  Frame({kSpace});
  Frames(5);
  Talk().OpenLog();
  ASSERT_TRUE(Talk().IsLogOpen());
  scene_->cancelLocked = true;
  Frame({kEscape});
  EXPECT_TRUE(Talk().IsLogOpen()) << "the log stays open";
  scene_->cancelLocked = false;
  Frame({kEscape});
  EXPECT_FALSE(Talk().IsLogOpen());

  scene_->GetState().forcedSkip = 1;
  scene_->cancelLocked = true;
  Frame({kEscape});
  EXPECT_EQ(scene_->GetState().forcedSkip, 1) << "forced skipping goes on";
  scene_->cancelLocked = false;
  // This lock is separate from cancelLocked, which is off here, and is enough by itself to keep
  // forced skipping going.
  scene_->skipCancelLocked = true;
  Frame({kEscape});
  EXPECT_EQ(scene_->GetState().forcedSkip, 1) << "the screen locked the skip's cancel";
  scene_->skipCancelLocked = false;
  Frame({kEscape});
  EXPECT_EQ(scene_->GetState().forcedSkip, 0);

  CConfirmDialog& confirm = scene_->GetConfirmDialog();
  confirm.SetKind(3);
  confirm.SetOpen();
  scene_->cancelLocked = true;
  // The frame still counts as busy although its cancel is ignored, because the open dialog holds
  // the scene.
  EXPECT_TRUE(Frame({kEscape}));
  EXPECT_EQ(confirm.GetState(), CConfirmDialog::kOpen) << "the dialog is not answered";
  scene_->cancelLocked = false;
  Frame({kEscape});
  EXPECT_NE(confirm.GetState(), CConfirmDialog::kOpen);
}

// A failed open does not report the end by itself; IsScriptEnded turns true only after the next
// frame. Code that starts a script can therefore treat both endings alike.
TEST_F(TalkSceneStepTest, AScriptThatCannotBeLoadedEndsAtTheNextUpdateAndAFinishedOneIsMarkedRead) {
  EXPECT_FALSE(scene_->OpenScript("scr\\test\\none.txt"));
  EXPECT_FALSE(scene_->IsScriptEnded());
  Frame();
  EXPECT_TRUE(scene_->IsScriptEnded());

  OpenCounting(2);
  // The two commands need fewer than five frames; the bound makes a script that never ends fail
  // the check below instead of hanging.
  for (int i = 0; i < 5 && !scene_->IsScriptEnded(); ++i) Frame();
  EXPECT_TRUE(scene_->IsScriptEnded());
  EXPECT_EQ(g_Runs, 2);
  EXPECT_TRUE(host_->Game().GetReadTextRecord()->IsScriptRead("scr\\test\\count.txt"));
}

TEST_F(TalkSceneStepTest, ResetKeepsMusicChannelZeroAndLeavesOnlyTheBlackFill) {
  scene_->SetSoundFile(0, 0, "bgm\\bgm_001.ogg");
  scene_->PlaySound(0, 0, 0, 0);
  scene_->SetSoundFile(0, 3, "bgm\\bgm_002.ogg");
  scene_->LoadLayerImageNow(100, "bg\\bg01.bmp");
  scene_->ShowLayerNow(100);
  // Forgets the calls made while setting up, so the checks below do not mistake them for calls
  // made by the reset.
  host_->Sounds().ClearCalls();
  OpenCounting(2);
  scene_->Reset();
  for (const std::string& call : Calls()) {
    // rfind with position 0 tests only the start of the call and returns 0 on a match, so a call
    // with further arguments after the channel is caught as well.
    EXPECT_NE(call.rfind("Close 0 0", 0), 0u) << call;
    EXPECT_NE(call.rfind("Stop 0 0", 0), 0u) << call;
    EXPECT_NE(call, "CloseAll");
  }
  EXPECT_TRUE(Called("Close 0 3"));
  EXPECT_TRUE(Called("CloseGroup 1"));
  EXPECT_TRUE(Called("CloseGroup 2"));
  EXPECT_EQ(scene_->GetState().sounds[0].looping, 1);
  Frame();
  EXPECT_TRUE(scene_->IsScriptEnded());
  // The layer loaded above keeps its key 100, but its colour is now opaque black.
  ASSERT_EQ(scene_->GetState().layers.size(), 1u);
  EXPECT_EQ(scene_->GetState().layers[0]->key, 100);
  EXPECT_EQ(static_cast<uint32_t>(scene_->GetState().layers[0]->colour), 0xFF000000u);
}

TEST_F(TalkSceneStepTest, AnEventWhoseScriptEndsBecomesReplayableOnlyAtItsEnd) {
  // The replay list is read once per process, at its first use: here.
  std::filesystem::create_directories("cfg");
  std::ofstream("cfg/playview1.txt", std::ios::binary) << "7,rp07,r007,9007,501\r\n8,rp08,r008,9008,502\r\n";
  const std::vector<PlayViewEntry>& list = GetPlayViewList();
  // If an earlier test in the process already caused the list to be read, the file written above
  // has no effect and entry 7 is absent, so the test cannot say anything.
  if (std::none_of(list.begin(), list.end(), [](const PlayViewEntry& e) { return e.replayIndex == 7; }))
    GTEST_SKIP() << "the replay list was read before in this process; ctest runs each test alone";
  CConfigData& config = *host_->Game().GetConfig();
  config.SetAutoSave(false);

  OpenCounting(2);
  for (int i = 0; i < 5 && !scene_->IsScriptEnded(); ++i) Frame();
  ASSERT_TRUE(scene_->IsScriptEnded());
  EXPECT_EQ(config.m_ReplaySeen[7] + config.m_ReplaySeen[8], 0) << "no screen tells an event: nothing is marked";

  std::optional<TalkCurrentEvent> current = std::nullopt;
  // The source captures current by reference, so assigning to current later changes the scene's
  // answer without setting a new source.
  scene_->SetCurrentEventSource([&current] { return current; });
  OpenCounting(2);
  for (int i = 0; i < 5 && !scene_->IsScriptEnded(); ++i) Frame();
  EXPECT_EQ(config.m_ReplaySeen[7] + config.m_ReplaySeen[8], 0) << "no event current";

  current = TalkCurrentEvent{501, nullptr};
  OpenCounting(2);
  // One frame runs the first of the two commands. The event is already current, so an unmarked
  // entry here shows that the mark waits for the script's end.
  Frame();
  EXPECT_EQ(config.m_ReplaySeen[7], 0) << "still playing";
  for (int i = 0; i < 5 && !scene_->IsScriptEnded(); ++i) Frame();
  ASSERT_TRUE(scene_->IsScriptEnded());
  // Only the entry whose row ends in 501, the current event, is marked; the row with 502 stays at
  // 0.
  EXPECT_EQ(config.m_ReplaySeen[7], 1);
  EXPECT_EQ(config.m_ReplaySeen[8], 0);
}

TEST_F(TalkSceneStepTest, ALineWithoutAVoiceLogsNothingAndAMissingVoiceOneLine) {
  struct Case {
    const char* voice;
    size_t logLines;
  };
  for (const Case& c : {Case{"", 0}, Case{"voice\\me9_9999.ogg", 1}}) {
    // Both records are emptied for each case, so the second case does not count what the first one
    // left.
    log_.lines.clear();
    host_->Sounds().ClearCalls();
    EXPECT_FALSE(scene_->ShowTalkWithVoice(Line("A", "line", c.voice))) << c.voice;
    EXPECT_FALSE(scene_->ShowTalkWithVoiceNow(Line("A", "line", c.voice))) << c.voice;
    size_t logged = 0;
    for (const std::string& line : log_.lines) logged += line.rfind("CTalkScene::PlayVoice()", 0) == 0;
    // Both calls are made with the same voice, so the missing file must give 2 * 1 = 2 lines and
    // the empty name 2 * 0 = 0. Only lines with this prefix count.
    EXPECT_EQ(logged, 2 * c.logLines) << c.voice;
    EXPECT_TRUE(Called("Close 2 0")) << "the previous voice is closed either way";
    EXPECT_FALSE(Called("Play 2 0 1 0 0")) << c.voice;
  }
}

}  // namespace
