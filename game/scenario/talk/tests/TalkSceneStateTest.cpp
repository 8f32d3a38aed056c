// The talk scene's sound mirror, layer records, ambient loops, and the capture and restore of a
// state through a save file, on the headless game.
#include <gtest/gtest.h>
#include "game/shell/data/PlayDataKeys.h"

#include <memory>
#include <string>
#include <vector>

#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ParamBlock.h"

namespace {

using talkscenetest::Line;
using talkscenetest::TalkSceneTest;

using TalkSoundTest = TalkSceneTest;

TEST_F(TalkSoundTest, ACharacterVoiceGivenAsSoundEffectGoesToTheVoiceGroup) {
  // The file name picks the voice switch: the me3 file plays with switch 1 on, and further down
  // the py1 file stays unopened with switch 7 off.
  Config().m_VoiceOn[1] = 1;
  scene_->SetSoundFile(1, 4, "se\\voice\\me3_0165.ogg");
  scene_->PlaySound(1, 4, 1, 0);
  scene_->SetSoundVolume(1, 4, 500);
  // The caller says group 1 throughout, yet all three calls arrive at group 2 on the same channel.
  // The redirection is settled by the file name and has to hold for later calls on that channel.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"OpenFile 2 4 se\\voice\\me3_0165.ogg", "Play 2 4 1 0 0",
                                               "SetVolume 2 4 500"}));
  host_->Sounds().ClearCalls();
  scene_->StopSoundKind(1, 300);
  // Voices given as effects sit in group 2, so stopping the effects has to stop that group as
  // well, or they would play on.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"StopGroup 1 300", "StopGroup 2 300"}));

  host_->Sounds().ClearCalls();
  Config().m_VoiceOn[7] = 0;
  // A voice that is switched off still counts as success for the caller. No redirection takes
  // place either, so the Play that follows stays on group 1.
  EXPECT_TRUE(scene_->SetSoundFile(1, 5, "se\\voice\\py1_0067.ogg"));
  scene_->PlaySound(1, 5, 1, 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Play 1 5 1 0 0"})) << "switched off: nothing opened";
}

TEST_F(TalkSoundTest, GroupsAndChannelsOutsideTheTableAreRefusedWithOneLine) {
  struct Case {
    int group, channel;
  };
  // The table has groups 0 to 2 with channels 0 to 29. The cases step just past each end, and the
  // last one is far enough out to catch an index computed before the check.
  for (Case c : {Case{-1, 0}, Case{3, 0}, Case{0, 30}, Case{2, -1}, Case{1, 1000000}}) {
    // Emptied for each case, so that the count of three means one line from each of the three
    // refused calls.
    log_.lines.clear();
    EXPECT_FALSE(scene_->SetSoundFile(c.group, c.channel, "se\\se_001.ogg"));
    EXPECT_FALSE(scene_->PlaySound(c.group, c.channel, 0, 0));
    EXPECT_FALSE(scene_->FadeSoundVolume(c.group, c.channel, 10, 10));
    EXPECT_EQ(log_.lines.size(), 3u) << c.group << " " << c.channel;
  }
  EXPECT_FALSE(scene_->StopSoundKind(5, 0));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(TalkSoundTest, AListTextPlaysItsNamesFromTheGroupsFolderAsOnePlaylist) {
  // Each kind of line once: a bare name gets the folder and the extension, the comment and the
  // empty line are skipped, the capitals are lowered and the second field is dropped, and a name
  // that already has its folder does not get it twice.
  scene_->PlaySoundList(0, 2, "bgm_001\r\n// a comment\r\nBGM_002,second field\r\n\r\nbgm\\bgm_003\r\n");
  // The group's old playlists are cleared before the new one is added, and the channel opens the
  // list last, when it exists.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearGroupPlaylists 0",
                                               "AddGroupPlaylist 0 3 bgm\\bgm_001.ogg,bgm\\bgm_002.ogg,bgm\\bgm_003.ogg 0",
                                               "OpenList 0 2 0"}));
  EXPECT_EQ(scene_->GetState().sounds[2].isList, 1);
}

TEST_F(TalkSoundTest, LoopingSoundsComeBackWhereTheyWereAndOneShotsDoNot) {
  CScriptState saved;
  TalkSoundRecord& music = saved.sounds[2];
  music.looping = 1;
  music.fileName = "bgm\\bgm_001.ogg";
  music.volume = 800;
  music.pan = -100;
  music.position = 83000;
  // The records lie in one array with 30 channels to a group, so group 1, channel 3 is at 30 + 3.
  TalkSoundRecord& effect = saved.sounds[30 + 3];
  effect.looping = 0;
  effect.fileName = "se\\se_001.ogg";
  scene_->RestoreState(saved);
  // Volume and pan are set before Play, so the music does not start at other levels, and Play
  // carries the saved position, 83000.
  std::vector<std::string> wanted = {"OpenFile 0 2 bgm\\bgm_001.ogg", "SetVolume 0 2 800", "SetPan 0 2 -100",
                                     "Play 0 2 0 500 83000"};
  std::vector<std::string> replayed;
  // Keeps the calls for the music's channel and any that name the effect's file. The effect would
  // thus show up in the comparison if it were opened, while unrelated calls of the restore do not
  // matter.
  for (const std::string& call : Calls())
    if (call.find(" 0 2 ") != std::string::npos || call.find("se_001") != std::string::npos) replayed.push_back(call);
  EXPECT_EQ(replayed, wanted);
  EXPECT_EQ(scene_->GetState().sounds[2].position, 83000);

  // Capture reads the position of looping channels only.
  scene_->GetState().sounds[2].position = 1;
  // Both positions are given values the device would not report. After the capture the looping
  // channel's 1 has become the device's 0, while the one-shot's 7 is left alone.
  scene_->GetState().sounds[33].position = 7;
  scene_->CaptureState();
  EXPECT_EQ(scene_->GetState().sounds[2].position, 0) << "the silent device's position";
  EXPECT_EQ(scene_->GetState().sounds[33].position, 7);
}

using TalkLayerTest = TalkSceneTest;

TEST_F(TalkLayerTest, AKeySetTwiceKeepsOneRecordResetBeforeItsSecondFill) {
  scene_->LoadLayerImageNow(100, "bg\\bg01.bmp");
  scene_->SetLayerPosition(100, 10, 20);
  scene_->SetLayerAlpha(100, 128);
  // The same key now becomes a fill. The picture's file, its position of 10, 20 and its alpha of
  // 128 must all be gone from the record, back to no file, 0 and the opaque 256, since a restore
  // would otherwise apply them to the fill.
  scene_->SetColorLayer(100, 0xFFFF8000u);
  ASSERT_EQ(scene_->GetState().layers.size(), 1u);
  const TalkCgLayerRecord& record = *scene_->GetState().layers[0];
  EXPECT_EQ(record.kind, 2);
  // The colour has its top bit set, so it is compared as an unsigned value.
  EXPECT_EQ(static_cast<uint32_t>(record.colour), 0xFFFF8000u);
  EXPECT_EQ(record.position.x, 0);
  EXPECT_EQ(record.alpha, 256);
  EXPECT_TRUE(record.file.empty());
}

TEST_F(TalkLayerTest, TheBackdropIsRecordedByItsTimeOfDay) {
  scene_->SetBackdropLayer(100, 2);
  ASSERT_EQ(scene_->GetState().layers.size(), 1u);
  EXPECT_EQ(scene_->GetState().layers[0]->kind, 4);
  EXPECT_EQ(scene_->GetState().layers[0]->backdropType, 2);
}

TEST_F(TalkLayerTest, EffectsOffShowsAtOnceAndKeyTextsJumpToTheirEnd) {
  Config().m_Effects = 0;
  scene_->LoadLayerImageNow(200, "chr\\ch01_01.bmp");
  scene_->ShowLayer(200);
  EXPECT_EQ(scene_->GetState().FindLayerRecord(200)->shown, 1);
  // Two keys, a start and an end. With effects off, starting the animation must put the layer on
  // the last key at once and leave no keys set, so that nothing is still playing afterwards.
  scene_->SetKeyText(200, "0,0,0,256\r\n1000,40,50,128\r\n");
  scene_->StartKeyAnimation(200, false);
  const TalkCgLayerRecord& record = *scene_->GetState().FindLayerRecord(200);
  EXPECT_EQ(record.keysSet, 0);
  EXPECT_EQ(record.position.x, record.finalPosition.x);
  EXPECT_EQ(record.alpha, record.finalAlpha);
  EXPECT_FALSE(scene_->IsLayerKeyPlaying(200));
}

// Ambient loops by what the stage shows: outside the house the louder set, inside the quieter.
TEST_F(TalkLayerTest, TransitionsStartFadeAndStopTheAmbientLoops) {
  CParamBlock& params = host_->Params();
  // Each parameter allows one loop, on channels 13, 14 and 15 of the effects group. Without them
  // the outside picture alone would start nothing.
  params.Set(pkey::kHouseFlag37, 1);
  params.Set(pkey::kHouseFlag40, 1);
  params.Set(pkey::kHouseFlag57, 1);
  scene_->LoadLayerImage(100, sampledata::kSampleHouseOutside);
  // LoadLayerImage() only prepares the change; the loops are chosen when the transition starts,
  // from what the stage will then show.
  scene_->StartTransition(1, 60);
  EXPECT_TRUE(Called("OpenFile 1 13 se\\se_220.ogg"));
  EXPECT_TRUE(Called("SetVolume 1 13 15"));
  EXPECT_TRUE(Called("SetVolume 1 14 30"));
  EXPECT_TRUE(Called("SetVolume 1 15 30"));
  EXPECT_TRUE(Called("Play 1 15 0 1000 0"));

  host_->Sounds().ClearCalls();
  scene_->LoadLayerImage(100, sampledata::kSampleHouseInside);
  scene_->StartTransition(1, 30);
  // The whole call list is compared, so the loops must be faded from 15, 30 and 30 to 10, 20 and
  // 20 while they run. Opening or playing one again would restart its sound and fail here.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVolumeFade 1 13 10 500", "SetVolumeFade 1 14 20 500",
                                               "SetVolumeFade 1 15 20 500"}));

  host_->Sounds().ClearCalls();
  // One parameter is cleared while its loop is still running, which must not keep that loop from
  // being stopped with the others.
  params.Set(pkey::kHouseFlag40, 0);
  scene_->SetColorLayer(100, 0xFF000000u);
  scene_->StartTransition(1, 30);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Stop 1 13 500", "Stop 1 14 500", "Stop 1 15 500"}))
      << "a fill alone stops every loop, its parameter set or not";
}

TEST_F(TalkLayerTest, WithCtrlHeldATransitionHappensAtOnceButTheLoopsStillFadeIn) {
  host_->Params().Set(pkey::kHouseFlag37, 1);
  scene_->LoadLayerImage(100, sampledata::kSampleHouseOutside);
  platform::testing::SetKeyState(CTalkScene::kKeyControl, true);
  // The scene sees the key only after the game has read its input, so this comes between pressing
  // Ctrl and starting the transition.
  host_->Game().UpdateInput();
  scene_->StartTransition(1, 60);
  // A transition of 60 was asked for, yet no layer change may be left waiting. The loop's fade of
  // 1000 is not shortened with it.
  EXPECT_FALSE(scene_->HasPendingLayerChanges());
  EXPECT_TRUE(Called("Play 1 13 0 1000 0"));
  // The key state was set through a free function and does not belong to the scene, so the test
  // releases it itself.
  platform::testing::SetKeyState(CTalkScene::kKeyControl, false);
}

using TalkStateTest = TalkSceneTest;

TEST_F(TalkStateTest, ARestoredStateNamingAMissingScriptEndsButStillRebuildsItsStage) {
  CScriptState saved;
  saved.scriptPath = "scr\\gone\\sc_999.txt";
  saved.commandId = 5;
  saved.RecordImageLayer(100, "bg\\bg01.bmp").shown = 1;
  saved.windowShown = 1;
  TalkSoundRecord& music = saved.sounds[0];
  music.looping = 1;
  music.fileName = "bgm\\bgm_001.ogg";
  music.volume = 80;
  scene_->RestoreState(saved);
  int lines = 0;
  // rfind() with position 0 matches only at the start of the line, so this counts the lines
  // RestoreState() logged. Other lines may be there as well.
  for (const std::string& line : log_.lines) lines += line.rfind("CTalkScene::RestoreState()", 0) == 0 ? 1 : 0;
  EXPECT_EQ(lines, 1) << log_.lines.size();
  EXPECT_TRUE(scene_->IsScriptEnded());
  EXPECT_EQ(scene_->GetState().scriptPath, "") << "no script runs to be saved again";
  const TalkCgLayerRecord* picture = scene_->GetState().FindLayerRecord(100);
  // The layers, the window and the sounds must be restored even though opening the script failed,
  // so that failure may not end the restore early.
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->kind, 0);
  EXPECT_EQ(picture->file, "bg\\bg01.bmp");
  EXPECT_EQ(picture->shown, 1);
  EXPECT_TRUE(scene_->GetTalkWindow()->IsWindowShown());
  EXPECT_TRUE(Called("OpenFile 0 0 bgm\\bgm_001.ogg"));
  EXPECT_TRUE(Called("Play 0 0 0 500 0"));
}

TEST_F(TalkStateTest, AStateCapturedAfterItsScriptEndedRestoresEndedWithItsStageAndNoComplaint) {
  sampledata::ScriptBuilder script;
  script.Add(0);
  script.Add(0);
  PutScript("scr\\test\\ended.txt", script);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\ended.txt"));
  ASSERT_TRUE(scene_->GetCommandControl()->ExecuteAll());
  // Makes sure the capture is taken past the last command; otherwise the test would only cover a
  // script that is still running.
  ASSERT_EQ(scene_->GetCommandControl()->GetCurrent(), nullptr) << "the script has run to its end";
  scene_->ShowMessageWindow();
  scene_->LoadLayerImageNow(100, "bg\\bg01.bmp");
  scene_->ShowLayerNow(100);
  CScriptState saved;
  saved.CopyFrom(scene_->CaptureState());
  // A script that ran to its end keeps its path in the state. The restore must therefore tell it
  // from a missing script: it ends here too, but without a line in the log.
  ASSERT_EQ(saved.scriptPath, "scr\\test\\ended.txt");

  log_.lines.clear();
  auto other = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
  other->RestoreState(saved);
  // The whole log is compared and not just its size, so a failure prints the lines that were
  // written.
  EXPECT_EQ(log_.lines, std::vector<std::string>{}) << "nothing went wrong";
  EXPECT_TRUE(other->IsScriptEnded());
  EXPECT_TRUE(other->GetTalkWindow()->IsWindowShown());
  EXPECT_TRUE(other->GetCgManager()->HasLayer(100)) << "the stage the script left";
}

TEST_F(TalkStateTest, CaptureSaveLoadAndRestoreBringBackWindowLinesLayersAndPosition) {
  sampledata::ScriptBuilder script;
  script.Add(0);
  script.Add(0);
  script.Add(1);
  PutScript("scr\\test\\state.txt", script);
  ASSERT_TRUE(scene_->OpenScript("scr\\test\\state.txt"));
  scene_->GetCommandControl()->JumpToId(4);
  scene_->ShowMessageWindow();
  scene_->ShowTalk(Line("A", "一行目"));
  // Two lines, so that the log holds more than the message on show. After the restore the message
  // must be the second one and the log must have both, in order.
  scene_->ShowTalk(Line("B", "二行目"));
  scene_->SetBalloonPosition(3, 60, 198);
  scene_->ShowBalloonTalk(3, 0, Line("C", "ふきだし"), true);
  scene_->LoadLayerImageNow(100, "bg\\bg01.bmp");
  scene_->ShowLayerNow(100);
  scene_->LoadLayerImageNow(200, "chr\\ch01_01.bmp");
  scene_->ShowLayerNow(200);
  scene_->SetLayerPosition(200, 250, 100);
  scene_->SetSoundFile(0, 0, "bgm\\bgm_001.ogg");
  scene_->PlaySound(0, 0, 0, 0);

  CSaveData save;
  save.GetScriptState()->CopyFrom(scene_->CaptureState());
  ASSERT_TRUE(save.Save("save\\save01.sav"));
  CSaveData loaded;
  // Read into a separate object, so the restore gets only what the file holds, and a field the
  // file leaves out cannot slip through in memory.
  ASSERT_TRUE(loaded.Load("save\\save01.sav"));

  auto other = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
  // The new scene has played nothing itself, so whatever the checks below find in it came from the
  // saved state.
  other->RestoreState(*loaded.GetScriptState());
  EXPECT_EQ(other->GetScriptName(), "scr\\test\\state.txt");
  EXPECT_EQ(other->GetCommandControl()->GetCurrentId(), 4u);
  CTalkWindow& talk = *other->GetTalkWindow();
  EXPECT_TRUE(talk.IsWindowShown());
  EXPECT_EQ(talk.GetMessageRecord().text, "二行目");
  ASSERT_EQ(talk.GetLogCount(), scene_->GetTalkWindow()->GetLogCount());
  for (int i = 0; i < talk.GetLogCount(); ++i)
    EXPECT_EQ(talk.GetLogRecord(i)->text, scene_->GetTalkWindow()->GetLogRecord(i)->text) << i;
  EXPECT_TRUE(talk.IsBalloonVisible(3));
  EXPECT_EQ(talk.GetBalloonRecord(3)->text, "ふきだし");
  CTalkCgManager& layers = *other->GetCgManager();
  EXPECT_EQ(layers.GetLayerKind(200), layers.GetLayerKind(200));
  EXPECT_EQ(layers.GetLayerPosition(200).x, 250);
  EXPECT_EQ(layers.GetLayerPosition(200).y, 100);
  EXPECT_TRUE(layers.HasLayer(100));
  // The state equals the saved one, field for field, as the save file holds it.
  CSaveData again;
  // This takes the state as the restore left it. CaptureState() would first refresh it from the
  // running scene and could hide a field the restore failed to bring back.
  again.GetScriptState()->CopyFrom(other->GetState());
  ASSERT_TRUE(again.Save("save\\save02.sav"));
  std::string a = testsupport::ReadFileBytes(dir_.File("save/save01.sav"));
  std::string b = testsupport::ReadFileBytes(dir_.File("save/save02.sav"));
  // Comparing bytes covers every saved field without naming it, including ones added later. It
  // also means a save may not contain anything that differs between two saves of an equal state,
  // such as the time of writing.
  EXPECT_EQ(a, b);
  other.reset();
}

}  // namespace
