// The talk scene's sound operations with their mirror in the script state, and the capture and
// restore of the whole stage around a save.
#include <strings.h>

#include <array>
#include <vector>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/script/AdvCommand.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"

namespace {

// Character voices that scripts play as sound effects: they go to the voice group, and stay
// silent while their character's voice is switched off.
struct SoundEffectVoice {
  // Compared exactly, letter case and backslashes included, with the name the script gives.
  const char* file;
  // Index into the configuration's m_VoiceOn; 0 is a valid switch.
  int voiceSwitch;
};
constexpr std::array<SoundEffectVoice, 5> kSoundEffectVoices = {{
    {"se\\voice\\lu1_0010.ogg", 0},
    {"se\\voice\\me3_0165.ogg", 1},
    {"se\\voice\\pa3_0115.ogg", 3},
    {"se\\voice\\pa3_0152.ogg", 3},
    {"se\\voice\\py1_0067.ogg", 7},
}};

// Indexed by group number, so the order must follow the groups. PlaySoundList builds its paths
// from it.
constexpr const char* kGroupFolders[CTalkScene::kSoundGroups] = {"bgm", "se", "voice"};

}  // namespace

// Returns -1 for a file that is not in the table. Callers must test for >= 0, because 0 is a real
// switch.
int CTalkScene::SoundEffectVoiceSwitch(const std::string& file) {
  for (const SoundEffectVoice& voice : kSoundEffectVoices)
    if (file == voice.file) return voice.voiceSwitch;
  return -1;
}

// Has to run before _Mirror or the channels are used with these numbers. Calls that concern a
// whole group pass channel 0, so that just the group is tested.
bool CTalkScene::_CheckSound(int group, int channel, const char* method) {
  if (IsValidSoundChannel(group, channel)) return true;
  DebugPrintf("CTalkScene::%s() サウンドの番号が範囲外です。<%d, %d>", method, group, channel);
  return false;
}

// Scripts go on naming group 1 for a listed voice that SetSoundFile opened in the voice group.
// While the voice mirror of the same channel holds a listed file name, calls for group 1 are sent
// to the voice group, so that volume, pan, play and stop reach the sound that was opened.
int CTalkScene::_SoundGroup(int group, int channel) {
  if (group == 1 && SoundEffectVoiceSwitch(_Mirror(kVoiceGroup, channel).fileName) >= 0) return kVoiceGroup;
  return group;
}

// Decides the group by the new file and not through _SoundGroup, because the mirror still names
// the previous file at this point. A listed voice goes to the voice group whichever group was
// asked for.
bool CTalkScene::SetSoundFile(int group, int channel, const std::string& file) {
  if (!_CheckSound(group, channel, "SetSoundFile")) return false;
  if (const int voice = SoundEffectVoiceSwitch(file); voice >= 0) {
    // A voice that is switched off counts as success, and neither the mirror nor the channel is
    // touched.
    if (_Config()->m_VoiceOn[voice] == 0) return true;
    group = kVoiceGroup;
  }
  TalkSoundRecord& mirror = _Mirror(group, channel);
  // Opening a file does not make it loop: PlaySound sets the flag later for a count of 0. Until
  // then RestoreState would not bring this sound back.
  mirror.looping = 0;
  mirror.isList = 0;
  mirror.fileName = file;
  return _Sounds()->OpenFile(group, channel, file);
}

// Takes a CSV text of sound names and opens it as the group's playlist. The call replaces all
// playlists of the group, not just the one of this channel.
bool CTalkScene::PlaySoundList(int group, int channel, const std::string& text) {
  if (!_CheckSound(group, channel, "PlaySoundList")) return false;
  group = _SoundGroup(group, channel);
  TalkSoundRecord& mirror = _Mirror(group, channel);
  mirror.looping = 0;
  mirror.isList = 1;
  // The raw text is kept, not the built paths, because RestoreState hands it to this method again.
  mirror.fileName = text;
  std::vector<std::string> entries;
  CCsvReader reader;
  if (!text.empty()) reader.LoadMemory(text.data(), static_cast<uint32_t>(text.size()));
  std::string name;
  while (!text.empty() && reader.ReadFields(1, &name)) {
    // Empty fields add no entry. The folder comes from the group after _SoundGroup has chosen it,
    // so a rerouted list looks in the voice folder.
    if (!name.empty()) entries.push_back(MakePath(name, kGroupFolders[group], "ogg"));
    name.clear();
  }
  CSoundChannels* sounds = _Sounds();
  sounds->ClearGroupPlaylists(group);
  sounds->AddGroupPlaylist(group, static_cast<int>(entries.size()), entries.data(), false);
  return sounds->OpenList(group, channel, 0);
}

// The mirror takes the requested value even if the channel call fails. It is the value that
// RestoreState and _FadeLoopingChannels work from.
bool CTalkScene::SetSoundVolume(int group, int channel, int volume) {
  if (!_CheckSound(group, channel, "SetSoundVolume")) return false;
  group = _SoundGroup(group, channel);
  _Mirror(group, channel).volume = volume;
  return _Sounds()->SetVolume(group, channel, volume);
}

bool CTalkScene::SetSoundPan(int group, int channel, int pan) {
  if (!_CheckSound(group, channel, "SetSoundPan")) return false;
  group = _SoundGroup(group, channel);
  _Mirror(group, channel).pan = pan;
  return _Sounds()->SetPan(group, channel, pan);
}

// The mirror takes the target at once, not the volume of the moment. A state captured halfway
// through a fade from 100 to 0 holds 0, and the restored sound starts at the end of the fade.
bool CTalkScene::FadeSoundVolume(int group, int channel, int volume, int ms) {
  if (!_CheckSound(group, channel, "FadeSoundVolume")) return false;
  group = _SoundGroup(group, channel);
  _Mirror(group, channel).volume = volume;
  return _Sounds()->SetVolumeFade(group, channel, volume, ms);
}

// As with the volume, the mirror holds the pan the fade is heading for.
bool CTalkScene::FadeSoundPan(int group, int channel, int pan, int ms) {
  if (!_CheckSound(group, channel, "FadeSoundPan")) return false;
  group = _SoundGroup(group, channel);
  _Mirror(group, channel).pan = pan;
  return _Sounds()->SetPanFade(group, channel, pan, ms);
}

// A count of 0 marks the channel as looping, which makes CaptureState note its position and
// RestoreState start it again. Other counts leave the flag as the opening call set it, so a
// one-shot effect is not repeated after a load.
bool CTalkScene::PlaySound(int group, int channel, int count, int fadeIn) {
  if (!_CheckSound(group, channel, "PlaySound")) return false;
  group = _SoundGroup(group, channel);
  if (count == 0) _Mirror(group, channel).looping = 1;
  return _Sounds()->Play(group, channel, count, fadeIn, 0);
}

// The flag drops when the fade-out begins, so a save made during the fade does not bring the sound
// back.
bool CTalkScene::StopSound(int group, int channel, int fadeOut) {
  if (!_CheckSound(group, channel, "StopSound")) return false;
  group = _SoundGroup(group, channel);
  _Mirror(group, channel).looping = 0;
  return _Sounds()->Stop(group, channel, fadeOut);
}

// Stopping the effects also stops the voice group, where listed effects play. That includes the
// talk voice, which uses channel 0 of the same group.
bool CTalkScene::StopSoundKind(int group, int fadeOut) {
  if (!_CheckSound(group, 0, "StopSoundKind")) return false;
  for (int channel = 0; channel < kSoundChannels; ++channel) _Mirror(group, channel).looping = 0;
  bool stopped = _Sounds()->StopGroup(group, fadeOut);
  if (group == 1) {
    for (int channel = 0; channel < kSoundChannels; ++channel) _Mirror(kVoiceGroup, channel).looping = 0;
    // The call stands before the && so that the voice group is stopped even when stopping the
    // first group returned false.
    stopped = _Sounds()->StopGroup(kVoiceGroup, fadeOut) && stopped;
  }
  return stopped;
}

// Compares names without regard to case. Channels with a playlist are passed over, since their
// fileName holds the list's text. A track at volume 0 does not count as playing, even if its
// channel still runs.
bool CTalkScene::IsMusicPlaying(const std::string& file) {
  CSoundChannels* sounds = _Sounds();
  if (sounds == nullptr) return false;
  for (int channel = 0; channel < kSoundChannels; ++channel) {
    const TalkSoundRecord& mirror = _Mirror(kMusicGroup, channel);
    if (mirror.isList != 0 || strcasecmp(mirror.fileName.c_str(), file.c_str()) != 0) continue;
    if (sounds->IsPlaying(kMusicGroup, channel) && sounds->GetVolume(kMusicGroup, channel) > 0) return true;
  }
  return false;
}

// Unlike StopSoundKind this also forgets the file names. For the voice group that ends the
// rerouting in _SoundGroup, which goes by those names.
void CTalkScene::ClearSoundGroup(int group) {
  if (!_CheckSound(group, 0, "ClearSoundGroup")) return;
  for (int channel = 0; channel < kSoundChannels; ++channel) {
    _Mirror(group, channel).looping = 0;
    _Mirror(group, channel).fileName.clear();
  }
  _Sounds()->CloseGroup(group);
}

// ---------------------------------------------------------------------------------------------
// Capture and restore

CScriptState& CTalkScene::CaptureState() {
  for (int group = 0; group < kSoundGroups; ++group)
    for (int channel = 0; channel < kSoundChannels; ++channel) {
      TalkSoundRecord& mirror = _Mirror(group, channel);
      // Positions are needed for looping channels alone, because RestoreState starts no others.
      // The rest of the mirror is already up to date from the sound calls.
      if (mirror.looping != 0) mirror.position = _Sounds()->GetPosition(group, channel);
    }
  m_State.scriptPath = m_Control->GetFileName();
  m_State.commandId = static_cast<int32_t>(m_Control->GetCurrentId());
  m_State.log.clear();
  // Index 0 is the newest record, so counting down stores the oldest first: three records are read
  // as 2, 1, 0. RestoreState can then add them in list order and get the same log.
  for (int n = m_TalkWindow->GetLogCount(); n-- > 0;)
    if (const TalkRecord* record = m_TalkWindow->GetLogRecord(n)) m_State.log.push_back(*record);
  // This is the scene's live state, not a copy; what the scene does afterwards changes it.
  return m_State;
}

// Rebuilds one layer in a fixed order: the picture by its kind, then effects, visibility,
// placement and key text. The setters address the layer by its key, so it has to be made first.
void CTalkScene::_RestoreLayer(const TalkCgLayerRecord& r) {
  switch (r.kind) {
    case 0:
      m_Game->MarkCgSeen(r.file);
      m_State.RecordImageLayer(r.key, r.file);
      m_CgManager->SetImageLayerNow(r.file, r.key);
      break;
    case 1:
      m_Game->MarkCgSeen(r.file);
      m_State.RecordAnimeLayer(r.key, r.file, r.frameCount, r.frameWait, r.crossFade != 0);
      m_CgManager->SetAnimeLayerNow(r.file, r.key, r.frameCount, r.frameWait, r.crossFade != 0);
      break;
    case 2:
      m_State.RecordColorLayer(r.key, static_cast<uint32_t>(r.colour));
      m_CgManager->SetColorLayerNow(800, 600, static_cast<D3DCOLOR>(r.colour), r.key);
      break;
    case 3:
      m_State.RecordNoiseLayer(r.key);
      m_CgManager->SetNoiseLayerNow(r.key);
      break;
    case 4:
      m_State.RecordBackdropLayer(r.key, r.backdropType);
      m_CgManager->SetBackdropLayerNow(r.backdropType, r.key);
      break;
    default:
      // Returns before the setters below, as no layer was made for this key.
      DebugPrintf("CTalkScene::RestoreState() 絵の種類が不正です。<%d>", r.kind);
      return;
  }
  SetLayerShowEffect(r.key, r.showEffect, r.showFrames);
  SetLayerHideEffect(r.key, r.hideEffect, r.hideFrames);
  if (r.shown != 0) ShowLayerNow(r.key);
  SetLayerPosition(r.key, r.position.x, r.position.y);
  SetLayerRotation(r.key, r.rotationAngle, r.rotationCentre.x, r.rotationCentre.y);
  SetLayerScale(r.key, r.scaleX, r.scaleY, r.scaleCentre.x, r.scaleCentre.y);
  SetLayerAlpha(r.key, r.alpha);
  if (r.keysSet != 0) {
    // A looping text is set and started anew on top of the base values applied above. For a
    // one-shot text those base values are overwritten with the final ones.
    if (r.keysLoop != 0) {
      SetKeyText(r.key, r.keyText);
      StartKeyAnimation(r.key, true);
    } else {
      // A one-shot text counts as run: the layer holds its end values.
      SetLayerPosition(r.key, r.finalPosition.x, r.finalPosition.y);
      SetLayerRotation(r.key, r.finalRotationAngle, r.finalRotationCentre.x, r.finalRotationCentre.y);
      SetLayerScale(r.key, r.finalScaleX, r.finalScaleY, r.finalScaleCentre.x, r.finalScaleCentre.y);
      SetLayerAlpha(r.key, r.finalAlpha);
    }
  }
}

// Resets the scene and rebuilds it from the saved state: script, window and message, log,
// balloons, layers, quake, sounds and hint panel. The rebuilding calls write to m_State as they
// go, so the saved values are copied over it at the end.
void CTalkScene::RestoreState(const CScriptState& saved) {
  // The saved state may be this scene's own, which the reset clears: rebuild from a copy.
  CScriptState s;
  s.CopyFrom(saved);
  // What is on the stage now is mostly what comes back: its pictures are not read again.
  m_CgManager->HoldPictures();
  // The destructor lets go of the held pictures and parts when the method is left, after the
  // layers have had their chance to use them again.
  struct DropHeld {
    CTalkCgManager* manager;
    CTalkWindow* window;
    ~DropHeld() {
      manager->DropHeldPictures();
      window->DropHeldParts();
    }
  } dropHeld{m_CgManager.get(), m_TalkWindow.get()};
  ResetAll();
  m_TalkWindow->ClearLog();
  // A script captured after its last command (a save between events) has nowhere to go on
  // from: the scene stays ended over the stage it left.
  const bool ended = !s.scriptPath.empty() && s.commandId == static_cast<int32_t>(CAdvCommand::kNoId);
  if (ended) m_ScriptEnded = true;
  // A script that cannot be reopened ends at once; the saved stage still comes back around it.
  const bool lost = !s.scriptPath.empty() && !ended && !OpenScriptAt(s.scriptPath, static_cast<uint32_t>(s.commandId));
  // The script has been opened by now: OpenScriptAt is the last operand of the condition above and
  // runs just for a named script that has not ended.
  if (lost) {
    DebugPrintf("CTalkScene::RestoreState() 保存されたスクリプトを開けません。<%s>", s.scriptPath.c_str());
    m_Control->Reset();
    m_ScriptEnded = true;
  }
  if (s.windowShown != 0) {
    m_State.windowShown = 1;
    m_TalkWindow->ShowWindowNow();
  }
  if (s.messageShown != 0) ShowTalkWithVoiceNow(s.message);
  // Showing the message started its voice. A restored line stands on the screen without being
  // spoken again.
  StopVoice();
  for (const TalkRecord& record : s.log) m_TalkWindow->AddLogRecord(record);
  for (int i = 0; i < kBalloonCount; ++i) {
    const size_t n = static_cast<size_t>(i);
    if (s.balloonHasText[n] == 0) continue;
    // Effects and position go in before the text, because RestoreBalloonTalk shows the balloon at
    // once.
    m_TalkWindow->SetBalloonShowEffect(i, s.balloonShowEffect[n], s.balloonShowFrames[n]);
    m_TalkWindow->SetBalloonHideEffect(i, s.balloonHideEffect[n], s.balloonHideFrames[n]);
    m_TalkWindow->SetBalloonRevealEffect(i, s.balloonRevealOn[n], s.balloonRevealFrames[n]);
    m_TalkWindow->SetBalloonVanishEffect(i, s.balloonVanishOn[n], s.balloonVanishFrames[n]);
    m_TalkWindow->SetBalloonPosition(i, s.balloonPosition[n].x, s.balloonPosition[n].y);
    RestoreBalloonTalk(i, s.balloonFrame[n], s.balloonMessage[n], s.balloonKeep[n] != 0);
  }
  // RestoreBalloonTalk may have started a voice for a balloon, so the channel is silenced a second
  // time.
  StopVoice();
  for (const auto& layer : s.layers)
    if (layer->inUse != 0) _RestoreLayer(*layer);
  if (s.quakeActive != 0 && s.quakeMode != 4 && s.quakeMode != 5 && s.quakeMode != 8) StartQuake(s.quakeMode);
  for (int group = 0; group < kSoundGroups; ++group)
    for (int channel = 0; channel < kSoundChannels; ++channel) {
      // The records lie in one flat array, group after group, with kSoundChannels entries for
      // each.
      const TalkSoundRecord& record = s.sounds[static_cast<size_t>(group * kSoundChannels + channel)];
      if (record.looping == 0) continue;
      if (record.isList != 0)
        PlaySoundList(group, channel, record.fileName);
      else
        SetSoundFile(group, channel, record.fileName);
      SetSoundVolume(group, channel, record.volume);
      SetSoundPan(group, channel, record.pan);
      // Calls the channels directly because PlaySound cannot pass a start position. Reopening the
      // file cleared the mirror's looping flag, and this call does not set it; the copy of the
      // saved state below does.
      _Sounds()->Play(group, channel, 0, 500, record.position);
    }
  // The picture is loaded even if the panel stays closed, so that it is there when the player
  // opens the panel.
  if (s.hintShown != 0) m_HintPanel.Load(s.hintPicture, s.hintEventId);
  cancelLocked = false;
  skipCancelLocked = false;
  if (_Config()->m_Hints != 0 && s.hintShown != 0 && GetHintFlag() == 1 && s.hintSuppressed == 0) {
    m_HintPanel.OpenNow();
    m_HintPanelOpen = true;
  }
  // Has to come after the rebuilding, which leaves its own marks in m_State: ShowTalkWithVoiceNow
  // sets screenText to 1, _BalloonTalk sets balloonDone to 0 and SetSoundFile clears looping.
  m_State.CopyFrom(s);
  if (lost) {
    // No script runs: a save taken now names none.
    m_State.scriptPath.clear();
    m_State.commandId = 0;
  }
}
