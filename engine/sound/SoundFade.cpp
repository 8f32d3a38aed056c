/*
 * Adds fades and counted repeats to the locked sound. Timed calls go to m_Fader, which comes back
 * through m_Target to the base class's setters and Play, so a tick does not cancel its own fade.
 * The public SetVolume, SetPan, Play and Stop do cancel what is running before they reach the base
 * class.
 */
#include "engine/sound/SoundFade.h"

#include "engine/foundation/app/AppManager.h"

CSoundFade::CSoundFade() : m_Fader(&m_Target, CAppManager::GetApp(0)) {}

CSoundFade::~CSoundFade() {
  CSoundFade::Stop();
  CSoundFade::Close();
  // A fade's last tick may still be inside its stop of this sound.
  m_Fader.WaitForCallbacks();
}

bool CSoundFade::Open(const char* name) {
  Close();
  return CSoundLock::Open(name);
}

void CSoundFade::Close() {
  Stop();
  CSoundLock::Close();
}

bool CSoundFade::Play(bool loop, int position) {
  Stop();
  return CSoundLock::Play(loop, position);
}

bool CSoundFade::Stop() {
  // This can call Stop again when a fade-out is pending. The fader has cleared its flags by then,
  // so the inner Stop finds no fade-out and does not recurse further.
  m_Fader.CancelVolumeFade();
  m_Fader.CancelPanFade();
  m_Fader.CancelRepeat();
  return CSoundLock::Stop();
}

bool CSoundFade::Pause() {
  m_Fader.PauseTimers();
  return CSoundLock::Pause();
}

bool CSoundFade::Replay() {
  m_Fader.ResumeTimers();
  return CSoundLock::Replay();
}

bool CSoundFade::SetVolume(int volume) {
  m_Fader.CancelVolumeFade();
  return CSoundLock::SetVolume(volume);
}

bool CSoundFade::SetPan(int pan) {
  m_Fader.CancelPanFade();
  return CSoundLock::SetPan(pan);
}

bool CSoundFade::PlayCount(int count, int position) { return m_Fader.PlayCount(count, position); }
bool CSoundFade::PlayFadeIn(int count, int fadeMs, int position) { return m_Fader.PlayFadeIn(count, fadeMs, position); }
bool CSoundFade::FadeOutStop(int ms) { return m_Fader.FadeOutStop(ms); }
bool CSoundFade::FadeVolume(int level, int ms) { return m_Fader.FadeVolume(level, ms); }
bool CSoundFade::FadePan(int level, int ms) { return m_Fader.FadePan(level, ms); }
bool CSoundFade::SetVolumeLevel(int level) { return m_Fader.SetVolumeLevel(level); }
int CSoundFade::GetVolumeLevel() { return m_Fader.GetVolumeLevel(); }
bool CSoundFade::SetPanLevel(int level) { return m_Fader.SetPanLevel(level); }
int CSoundFade::GetPanLevel() { return m_Fader.GetPanLevel(); }
