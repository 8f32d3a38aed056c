// The talk scene's lines, windows, balloons and the talk voice on voice channel 0.
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/GameHelpers.h"

namespace {

// Reveal settings for the message window, worked out from the player's text speed; balloons use
// the delay alone.
struct TextSpeed {
  int delay;
  int effect;
  int frames;
};

// From 100 up there is neither delay nor effect. From 51 to 99 the delay stays 1 and the frames go
// in steps of five: 73 gives 23 / 5 * 5 = 20. From 50 down the delay grows while the frames stay
// at 10: 50 gives a delay of 1, 30 gives 5 and 0 gives 11.
TextSpeed TextSpeedOf(int v) {
  if (v >= 100) return {0, 0, 0};
  if (v > 50) return {1, 1, (v - 50) / 5 * 5};
  return {(50 - v) / 5 + 1, 1, 10};
}

}  // namespace

// Must pass before the index is used, since the balloon arrays in m_State are indexed with it
// directly.
bool CTalkScene::_CheckBalloon(int index, const char* method) {
  if (index >= 0 && index < kBalloonCount) return true;
  DebugPrintf("CTalkScene::%s() ふきだし番号が範囲外です。<%d>", method, index);
  return false;
}

void CTalkScene::ApplyTextSpeed() {
  const TextSpeed speed = TextSpeedOf(_Config()->m_TextSpeed);
  m_TalkWindow->SetTextRevealDelay(speed.delay);
  m_TalkWindow->SetTextRevealEffect(speed.effect, speed.frames);
}

// Balloons have a reveal effect of their own from SetBalloonTextEffects, so the setting normally
// changes just the delay. At 100 the effect is switched off in the window too, while m_State keeps
// the script's values.
void CTalkScene::ApplyBalloonTextSpeed(int index) {
  const int v = _Config()->m_TextSpeed;
  m_TalkWindow->SetBalloonRevealDelay(index, TextSpeedOf(v).delay);
  if (v >= 100) m_TalkWindow->SetBalloonRevealEffect(index, 0, 0);
}

// Shows a line and returns whether its voice started; while skipping the answer is true and no
// voice plays. The speed is read from the configuration for each line, so a changed setting counts
// from the next one.
bool CTalkScene::ShowTalk(const TalkRecord& line) {
  if (IsSkipping()) {
    m_State.windowShown = 1;
    m_TalkWindow->ShowWindowNow();
    return ShowTalkSkipping(line);
  }
  m_State.message = line;
  m_State.messageShown = 1;
  ApplyTextSpeed();
  SetAutoCountdown(line.text);
  m_TalkWindow->ShowMessage(line);
  m_TalkWindow->RequestShowText();
  // Must follow RequestShowText: ReplayVoice takes the line from what the window shows, not from
  // the argument.
  const bool voiced = ReplayVoice();
  m_State.screenText = 0;
  return voiced;
}

// Also usable when the scene is not skipping. The text then still appears at once, but its voice
// is played.
bool CTalkScene::ShowTalkSkipping(const TalkRecord& line) {
  m_State.message = line;
  m_State.messageShown = 1;
  ApplyTextSpeed();
  SetAutoCountdown(line.text);
  m_TalkWindow->ShowMessage(line);
  m_TalkWindow->ShowTextNow();
  m_State.screenText = 0;
  if (IsSkipping()) return true;
  return ReplayVoice();
}

// The shared first half of the balloon calls: it records the line in m_State and hands it to the
// window, and the caller then shows the balloon. The caller must have checked the index.
void CTalkScene::_BalloonTalk(int index, int frame, const TalkRecord& line, bool keep, bool log) {
  const size_t n = static_cast<size_t>(index);
  m_State.balloonHasText[n] = 1;
  m_State.balloonFrame[n] = frame;
  m_State.balloonMessage[n] = line;
  m_State.balloonKeep[n] = keep ? 1 : 0;
  // Marks the balloon as still waiting, which SeenLine requires before it offers the line for its
  // voice.
  m_State.balloonDone[n] = 0;
  ApplyBalloonTextSpeed(index);
  // A balloon still on the screen is taken away at once, so the caller's show starts from a hidden
  // one.
  if (m_TalkWindow->IsBalloonVisible(index)) m_TalkWindow->HideBalloonNow(index);
  SetAutoCountdown(line.text);
  // RestoreBalloonTalk passes false: RestoreState refills the log from the save, and logging the
  // line here would enter it twice.
  if (log)
    m_TalkWindow->SetBalloonMessage(index, line, frame);
  else
    m_TalkWindow->SetBalloonRecord(index, line, frame);
}

bool CTalkScene::ShowBalloonTalk(int index, int frame, const TalkRecord& line, bool keep) {
  if (!_CheckBalloon(index, "ShowBalloonTalk")) return false;
  if (IsSkipping()) return ShowBalloonTalkSkipping(index, frame, line, keep);
  _BalloonTalk(index, frame, line, keep, true);
  m_TalkWindow->ShowBalloon(index);
  // Comes after ShowBalloon because SeenLine passes over balloons that are not visible.
  return ReplayVoice();
}

bool CTalkScene::ShowBalloonTalkSkipping(int index, int frame, const TalkRecord& line, bool keep) {
  if (!_CheckBalloon(index, "ShowBalloonTalkSkipping")) return false;
  _BalloonTalk(index, frame, line, keep, true);
  m_TalkWindow->ShowBalloonNow(index);
  if (IsSkipping()) return true;
  return ReplayVoice();
}

void CTalkScene::RestoreBalloonTalk(int index, int frame, const TalkRecord& line, bool keep) {
  if (!_CheckBalloon(index, "RestoreBalloonTalk")) return;
  _BalloonTalk(index, frame, line, keep, false);
  m_TalkWindow->ShowBalloonNow(index);
  if (!IsSkipping()) ReplayVoice();
}

// Unlike ShowTalk this leaves m_State.message and messageShown alone, so a save still holds the
// last line that ShowTalk recorded.
void CTalkScene::ShowTalkNow(const TalkRecord& line) {
  ApplyTextSpeed();
  m_TalkWindow->SetMessage(line);
  m_TalkWindow->RequestShowText();
  m_State.screenText = 1;
}

// Plays through PlayVoiceFile, so the voice switches are not consulted and the line's own volume
// and pan are not used.
bool CTalkScene::ShowTalkWithVoice(const TalkRecord& line) {
  ShowTalkNow(line);
  return PlayVoiceFile(line.voice);
}

bool CTalkScene::ShowTalkWithVoiceNow(const TalkRecord& line) {
  ApplyTextSpeed();
  m_TalkWindow->SetMessage(line);
  m_TalkWindow->ShowTextNow();
  m_State.screenText = 1;
  return PlayVoiceFile(line.voice);
}

CMessageWindow* CTalkScene::GetMessageWindow() { return m_TalkWindow->GetMessageWindow(); }

void CTalkScene::CloseTalk() {
  m_State.messageShown = 0;
  m_State.screenText = 0;
  m_TalkWindow->HideTextNow();
}

// Returns true if the window was shown at once, false if it was asked to slide in and the caller
// may have to wait.
bool CTalkScene::ShowMessageWindow() {
  m_State.windowShown = 1;
  const bool skipping = IsSkipping();
  if (skipping)
    m_TalkWindow->ShowWindowNow();
  else
    m_TalkWindow->RequestShowWindow();
  return skipping;
}

void CTalkScene::HideMessageWindow() {
  m_State.windowShown = 0;
  if (IsSkipping())
    m_TalkWindow->HideWindowNow();
  else
    m_TalkWindow->RequestHideWindow();
}

// The flag drops before the hide effect has run, so a save made meanwhile does not bring the
// balloon back.
void CTalkScene::HideBalloon(int index) {
  if (!_CheckBalloon(index, "HideBalloon")) return;
  m_State.balloonHasText[static_cast<size_t>(index)] = 0;
  if (IsSkipping())
    m_TalkWindow->HideBalloonNow(index);
  else
    m_TalkWindow->HideBalloon(index);
}

void CTalkScene::HideBalloonNow(int index) {
  if (!_CheckBalloon(index, "HideBalloonNow")) return;
  m_State.balloonHasText[static_cast<size_t>(index)] = 0;
  m_TalkWindow->HideBalloonNow(index);
}

// Kept in m_State as well as in the window, because RestoreState sets the effects again from
// there.
void CTalkScene::SetBalloonEffects(int index, int showEffect, int showFrames, int hideEffect, int hideFrames) {
  if (!_CheckBalloon(index, "SetBalloonEffects")) return;
  const size_t n = static_cast<size_t>(index);
  m_State.balloonShowEffect[n] = showEffect;
  m_State.balloonShowFrames[n] = showFrames;
  m_State.balloonHideEffect[n] = hideEffect;
  m_State.balloonHideFrames[n] = hideFrames;
  m_TalkWindow->SetBalloonShowEffect(index, showEffect, showFrames);
  m_TalkWindow->SetBalloonHideEffect(index, hideEffect, hideFrames);
}

void CTalkScene::SetBalloonTextEffects(int index, int revealOn, int revealFrames, int vanishOn, int vanishFrames) {
  if (!_CheckBalloon(index, "SetBalloonTextEffects")) return;
  const size_t n = static_cast<size_t>(index);
  m_State.balloonRevealOn[n] = revealOn;
  m_State.balloonRevealFrames[n] = revealFrames;
  m_State.balloonVanishOn[n] = vanishOn;
  m_State.balloonVanishFrames[n] = vanishFrames;
  m_TalkWindow->SetBalloonRevealEffect(index, revealOn, revealFrames);
  m_TalkWindow->SetBalloonVanishEffect(index, vanishOn, vanishFrames);
}

void CTalkScene::SetBalloonPosition(int index, int x, int y) {
  if (!_CheckBalloon(index, "SetBalloonPosition")) return;
  m_State.balloonPosition[static_cast<size_t>(index)] = SavePoint{x, y};
  m_TalkWindow->SetBalloonPosition(index, x, y);
}

// ---------------------------------------------------------------------------------------------
// The talk voice

bool CTalkScene::PlayVoice(const TalkRecord* line) {
  // A line without a voice (the screens' help lines) is no missing file.
  if (line == nullptr || line->voice.empty()) return false;
  // A voice the data does not hold: the line goes on without it.
  if (CFile probe; !probe.Open(line->voice.c_str())) {
    DebugPrintf("CTalkScene::PlayVoice() ボイスがありません。<%s>", line->voice.c_str());
    return false;
  }
  // Channel 0 is used without touching the sound mirror. The talk voice is therefore not recorded
  // as looping, and a load does not start it again.
  CSoundChannels* sounds = _Sounds();
  sounds->OpenFile(kVoiceGroup, 0, line->voice);
  sounds->SetVolume(kVoiceGroup, 0, line->voiceVolume);
  sounds->SetPan(kVoiceGroup, 0, line->voicePan);
  return sounds->Play(kVoiceGroup, 0, 1, 0, 0);
}

// Closes the channel first, so an empty or missing file leaves silence and not the previous voice.
bool CTalkScene::PlayVoiceFile(const std::string& file) {
  _Sounds()->Close(kVoiceGroup, 0);
  TalkRecord line;
  line.voice = file;
  line.voiceVolume = 100;
  return PlayVoice(&line);
}

namespace {

// The line the player sees: the log's shown line, the message, or the first waiting balloon.
const TalkRecord* SeenLine(CTalkWindow& talk, const CScriptState& state) {
  // While the log is open, just its line counts, even if a message or balloon stands behind it.
  // The records belong to the window, so the pointer is meant for use right away.
  if (talk.IsLogOpen()) return talk.GetShownLogRecord();
  // A text on its way out counts as gone, and the search goes on to the balloons.
  if (talk.IsTextShown() && !talk.IsTextDisappearing()) return &talk.GetMessageRecord();
  for (int i = 0; i < CTalkWindow::kBalloonCount; ++i)
    if (talk.IsBalloonVisible(i) && !talk.IsBalloonDisappearing(i) && state.balloonDone[static_cast<size_t>(i)] == 0)
      return talk.GetBalloonRecord(i);
  return nullptr;
}

}  // namespace

// Tells whether the seen line has a voice whose character is switched on. A name that maps to
// kVoiceCharacterCount or above is refused before it can index m_VoiceOn.
bool CTalkScene::CanReplayVoice() {
  const TalkRecord* line = SeenLine(*m_TalkWindow, m_State);
  if (line == nullptr || line->voice.empty()) return false;
  const int character = VoiceNameToCharacter(line->voice);
  return character < kVoiceCharacterCount && _Config()->m_VoiceOn[character] != 0;
}

// The channel is closed before the check, so a new line without a playable voice still cuts off
// the voice of the line before.
bool CTalkScene::ReplayVoice() {
  _Sounds()->Close(kVoiceGroup, 0);
  if (!CanReplayVoice()) return false;
  return PlayVoice(SeenLine(*m_TalkWindow, m_State));
}

void CTalkScene::StopVoice() {
  _Sounds()->Stop(kVoiceGroup, 0, 0);
  _Sounds()->Close(kVoiceGroup, 0);
}

bool CTalkScene::IsVoicePlaying() { return _Sounds()->IsPlaying(kVoiceGroup, 0); }
