// Sound, waits and flow: music, sound effects and voices on the sound channels through the talk
// scene's sound mirror (so looping sounds survive a save), the timed or input-bound wait, the
// colour fade of the whole screen, the jump only event replays take, and the month's report.
// The two commands that only stand in the flow (0 and 1) belong to the command table itself.
#include <cstdint>

#include "engine/effects/ScreenTransition.h"
#include "engine/scene/SceneManager.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/commands/StageCommand.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"

namespace {

constexpr int kMusic = 0;
constexpr int kSoundEffects = 1;
constexpr int kVoices = CTalkScene::kVoiceGroup;
// Voice channel 0 is the talk voice; a script's voice channel n plays on n + 1.
constexpr int kFirstScriptVoice = 1;
// Transition -1 clears the outer screen to a colour.
constexpr int kFillTransition = -1;
// The fade's wait holds the script a little past the fade.
constexpr int32_t kFadeHoldMs = 120;

// The channel a command names in its group, or -1 (with the command's log line) for none.
int Channel(int group, const CAdvCommand& c) {
  const int32_t number = c.args[0];
  const int32_t first = group == kVoices ? kFirstScriptVoice : 0;
  if (number < 0 || number >= CTalkScene::kSoundChannels - first) {
    SkipStageCommand(c, "チャンネル番号", number);
    return -1;
  }
  return number + first;
}

// 2: a wait for a time, input or both.
int Wait(CTalkScene& scene, const CAdvCommand& c) {
  scene.SetWaitState(ScriptFrames(c.args[0]) + 2, c.args[1] != 0, c.args[2] != 0, c.args[3] != 0, c.args[4] != 0);
  return kAdvDoneWait;
}

// 30, 35, 41: a file on a channel: volume, pan, then played (music always loops).
template <int Group>
int PlayFile(CTalkScene& scene, const CAdvCommand& c) {
  const int channel = Channel(Group, c);
  if (channel < 0) return kAdvDoneGoOn;
  const std::string& file = c.sargs[0];
  // A voice whose character the player has silenced is not played; its channel keeps its file.
  if (Group == kVoices && scene.GetGame()->GetConfig()->m_VoiceOn[VoiceNameToCharacter(file)] == 0)
    return kAdvDoneGoOn;
  scene.SetSoundFile(Group, channel, file);
  scene.SetSoundVolume(Group, channel, c.args[1]);
  scene.SetSoundPan(Group, channel, c.args[2]);
  scene.PlaySound(Group, channel, Group == kMusic ? 0 : c.args[4], c.args[3]);
  if (Group == kMusic) scene.GetGame()->MarkBgmHeard(file);
  return kAdvDoneGoOn;
}

// 46, 47, 48: a list of names (one a line) played in order on one channel.
template <int Group>
int PlayList(CTalkScene& scene, const CAdvCommand& c) {
  const int channel = Channel(Group, c);
  if (channel < 0) return kAdvDoneGoOn;
  scene.PlaySoundList(Group, channel, c.sargs[0]);
  scene.SetSoundVolume(Group, channel, c.args[1]);
  scene.SetSoundPan(Group, channel, c.args[2]);
  scene.PlaySound(Group, channel, Group == kMusic ? 0 : c.args[4], c.args[3]);
  return kAdvDoneGoOn;
}

// 31, 36, 42: one channel stops, fading out.
template <int Group>
int Stop(CTalkScene& scene, const CAdvCommand& c) {
  const int channel = Channel(Group, c);
  if (channel >= 0) scene.StopSound(Group, channel, c.args[1]);
  return kAdvDoneGoOn;
}

// 32, 37, 43: a whole group stops (the sound effects take the voices with them).
template <int Group>
int StopGroup(CTalkScene& scene, const CAdvCommand& c) {
  scene.StopSoundKind(Group, c.args[1]);
  return kAdvDoneGoOn;
}

// 40: everything stops.
int StopAll(CTalkScene& scene, const CAdvCommand& c) {
  for (int group : {kMusic, kSoundEffects, kVoices}) scene.StopSoundKind(group, c.args[1]);
  return kAdvDoneGoOn;
}

// 33, 38, 44: a channel's volume fades.
template <int Group>
int FadeVolume(CTalkScene& scene, const CAdvCommand& c) {
  const int channel = Channel(Group, c);
  if (channel >= 0) scene.FadeSoundVolume(Group, channel, c.args[1], c.args[2]);
  return kAdvDoneGoOn;
}

// 34, 39, 45: a channel's pan fades.
template <int Group>
int FadePan(CTalkScene& scene, const CAdvCommand& c) {
  const int channel = Channel(Group, c);
  if (channel >= 0) scene.FadeSoundPan(Group, channel, c.args[1], c.args[2]);
  return kAdvDoneGoOn;
}

// 50: the whole screen fades through a colour while the script waits.
int ColourFade(CTalkScene& scene, const CAdvCommand& c) {
  const int32_t ms = c.args[0];
  TransitionFillColor = 0xFF000000u | (static_cast<uint32_t>(c.args[1]) & 0xFFu) << 16 |
                        (static_cast<uint32_t>(c.args[2]) & 0xFFu) << 8 | (static_cast<uint32_t>(c.args[3]) & 0xFFu);
  if (CSceneManager* scenes = scene.GetGame()->GetSceneManager())
    scenes->StartTransition(kFillTransition, ScriptFrames(ms));
  // Summed as the scripts' unsigned times are, so a huge time cannot overflow.
  const auto held = static_cast<int32_t>(static_cast<uint32_t>(ms) + static_cast<uint32_t>(kFadeHoldMs));
  scene.SetWaitState(ScriptFrames(held), false, false, false, false);
  return kAdvDoneWait;
}

// 60: only an event replay jumps to link 0; a link naming no command ends the script.
int ReplayJump(CTalkScene& scene, const CAdvCommand& c) {
  if (!scene.IsReplay()) return kAdvDoneGoOn;
  scene.GetCommandControl()->JumpToId(c.links[0]);
  return kAdvJumped;
}

// 70: the month's results, paged in the message window.
int MonthReport(CTalkScene& scene, const CAdvCommand&) {
  scene.StartMonthReport();
  return kAdvDoneWait;
}

}  // namespace

std::span<const AdvTranslatorRow> SoundCommandRows() {
  static const AdvTranslatorRow kRows[] = {
      StageRow<Wait>(AdvCommandId::kWait),
      StageRow<PlayFile<kMusic>>(AdvCommandId::kPlayMusic),
      StageRow<Stop<kMusic>>(AdvCommandId::kStopMusic),
      StageRow<StopGroup<kMusic>>(AdvCommandId::kStopAllMusic),
      StageRow<FadeVolume<kMusic>>(AdvCommandId::kFadeMusicVolume),
      StageRow<FadePan<kMusic>>(AdvCommandId::kFadeMusicPan),
      StageRow<PlayFile<kSoundEffects>>(AdvCommandId::kPlaySoundEffect),
      StageRow<Stop<kSoundEffects>>(AdvCommandId::kStopSoundEffect),
      StageRow<StopGroup<kSoundEffects>>(AdvCommandId::kStopAllSoundEffects),
      StageRow<FadeVolume<kSoundEffects>>(AdvCommandId::kFadeSoundEffectVolume),
      StageRow<FadePan<kSoundEffects>>(AdvCommandId::kFadeSoundEffectPan),
      StageRow<StopAll>(AdvCommandId::kStopEverySound),
      StageRow<PlayFile<kVoices>>(AdvCommandId::kPlayVoice),
      StageRow<Stop<kVoices>>(AdvCommandId::kStopVoice),
      StageRow<StopGroup<kVoices>>(AdvCommandId::kStopAllVoices),
      StageRow<FadeVolume<kVoices>>(AdvCommandId::kFadeVoiceVolume),
      StageRow<FadePan<kVoices>>(AdvCommandId::kFadeVoicePan),
      StageRow<PlayList<kMusic>>(AdvCommandId::kPlayMusicList),
      StageRow<PlayList<kSoundEffects>>(AdvCommandId::kPlaySoundEffectList),
      StageRow<PlayList<kVoices>>(AdvCommandId::kPlayVoiceList),
      StageRow<ColourFade>(AdvCommandId::kFadeScreen),
      StageRow<ReplayJump>(AdvCommandId::kReplayJump),
      StageRow<MonthReport>(AdvCommandId::kMonthReport),
  };
  return kRows;
}
