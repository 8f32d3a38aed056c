// The command types a script may use, by name: each is a slot of the translator table, and
// kAdvCommandNames is the one list of them with the words the trace and the log use. Types
// missing here (23-29, 49, 55-59, 61-69, 71-199) have no translator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

enum class AdvCommandId : int32_t {
  // Commands that only stand in the flow: they are recorded as read and do nothing else.
  kFlow0 = 0,
  kFlow1 = 1,
  kWait = 2,
  // Talk lines, voices and windows.
  kShowWindow = 3,
  kHideWindow = 4,
  kLine = 5,
  kBalloonLine = 6,
  kHideBalloon = 7,
  kHideEveryBalloon = 8,
  // Pictures and effects.
  kTransition = 9,
  kBackground = 10,
  kBackgroundPicture = 11,
  kBackgroundColour = 12,
  kCharacter = 13,
  kRemoveCharacter = 14,
  kPicture = 15,
  kFrameStrip = 16,
  kRemoveLayer = 17,
  kLayerProperties = 18,
  kStartKeyFrames = 19,
  kStopKeyFrames = 20,
  kRemoveCharacters = 21,
  kRemoveEveryPicture = 22,
  // Sound: music, sound effects and voices, each on its own channels.
  kPlayMusic = 30,
  kStopMusic = 31,
  kStopAllMusic = 32,
  kFadeMusicVolume = 33,
  kFadeMusicPan = 34,
  kPlaySoundEffect = 35,
  kStopSoundEffect = 36,
  kStopAllSoundEffects = 37,
  kFadeSoundEffectVolume = 38,
  kFadeSoundEffectPan = 39,
  kStopEverySound = 40,
  kPlayVoice = 41,
  kStopVoice = 42,
  kStopAllVoices = 43,
  kFadeVoiceVolume = 44,
  kFadeVoicePan = 45,
  kPlayMusicList = 46,
  kPlaySoundEffectList = 47,
  kPlayVoiceList = 48,
  kFadeScreen = 50,
  kNoiseOn = 51,
  kNoiseOff = 52,
  kStartQuake = 53,
  kStopQuake = 54,
  kReplayJump = 60,
  kMonthReport = 70,
};

struct AdvCommandName {
  AdvCommandId id;
  const char* name;
};

// Every command type with its name, by type.
inline constexpr AdvCommandName kAdvCommandNames[] = {
    {AdvCommandId::kFlow0, "flow 0"},
    {AdvCommandId::kFlow1, "flow 1"},
    {AdvCommandId::kWait, "wait"},
    {AdvCommandId::kShowWindow, "show window"},
    {AdvCommandId::kHideWindow, "hide window"},
    {AdvCommandId::kLine, "line"},
    {AdvCommandId::kBalloonLine, "balloon line"},
    {AdvCommandId::kHideBalloon, "hide balloon"},
    {AdvCommandId::kHideEveryBalloon, "hide every balloon"},
    {AdvCommandId::kTransition, "transition"},
    {AdvCommandId::kBackground, "background"},
    {AdvCommandId::kBackgroundPicture, "background picture"},
    {AdvCommandId::kBackgroundColour, "background colour"},
    {AdvCommandId::kCharacter, "character"},
    {AdvCommandId::kRemoveCharacter, "remove character"},
    {AdvCommandId::kPicture, "picture"},
    {AdvCommandId::kFrameStrip, "frame strip"},
    {AdvCommandId::kRemoveLayer, "remove layer"},
    {AdvCommandId::kLayerProperties, "layer properties"},
    {AdvCommandId::kStartKeyFrames, "start key frames"},
    {AdvCommandId::kStopKeyFrames, "stop key frames"},
    {AdvCommandId::kRemoveCharacters, "remove characters"},
    {AdvCommandId::kRemoveEveryPicture, "remove every picture"},
    {AdvCommandId::kPlayMusic, "play music"},
    {AdvCommandId::kStopMusic, "stop music"},
    {AdvCommandId::kStopAllMusic, "stop all music"},
    {AdvCommandId::kFadeMusicVolume, "fade music volume"},
    {AdvCommandId::kFadeMusicPan, "fade music pan"},
    {AdvCommandId::kPlaySoundEffect, "play sound effect"},
    {AdvCommandId::kStopSoundEffect, "stop sound effect"},
    {AdvCommandId::kStopAllSoundEffects, "stop all sound effects"},
    {AdvCommandId::kFadeSoundEffectVolume, "fade sound effect volume"},
    {AdvCommandId::kFadeSoundEffectPan, "fade sound effect pan"},
    {AdvCommandId::kStopEverySound, "stop every sound"},
    {AdvCommandId::kPlayVoice, "play voice"},
    {AdvCommandId::kStopVoice, "stop voice"},
    {AdvCommandId::kStopAllVoices, "stop all voices"},
    {AdvCommandId::kFadeVoiceVolume, "fade voice volume"},
    {AdvCommandId::kFadeVoicePan, "fade voice pan"},
    {AdvCommandId::kPlayMusicList, "play music list"},
    {AdvCommandId::kPlaySoundEffectList, "play sound effect list"},
    {AdvCommandId::kPlayVoiceList, "play voice list"},
    {AdvCommandId::kFadeScreen, "fade screen"},
    {AdvCommandId::kNoiseOn, "noise on"},
    {AdvCommandId::kNoiseOff, "noise off"},
    {AdvCommandId::kStartQuake, "start quake"},
    {AdvCommandId::kStopQuake, "stop quake"},
    {AdvCommandId::kReplayJump, "replay jump"},
    {AdvCommandId::kMonthReport, "month report"},
};

// The name of a command type; null for a type no command has.
constexpr const char* AdvCommandNameOf(int32_t type) {
  for (const AdvCommandName& row : kAdvCommandNames)
    if (static_cast<int32_t>(row.id) == type) return row.name;
  return nullptr;
}

constexpr int32_t AdvCommandType(AdvCommandId id) { return static_cast<int32_t>(id); }

// The list stays in type order with no type or name twice, so a row added in the wrong place or
// copied without its name changed does not build.
constexpr bool AdvCommandNamesAreOrderedAndDistinct() {
  for (size_t i = 0; i < std::size(kAdvCommandNames); ++i) {
    const std::string_view name = kAdvCommandNames[i].name;
    if (name.empty()) return false;
    if (i > 0 && AdvCommandType(kAdvCommandNames[i - 1].id) >= AdvCommandType(kAdvCommandNames[i].id)) return false;
    for (size_t j = 0; j < i; ++j)
      if (name == kAdvCommandNames[j].name) return false;
  }
  return true;
}
static_assert(AdvCommandNamesAreOrderedAndDistinct());
