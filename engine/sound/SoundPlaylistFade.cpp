/*
 * Puts timed fades and repeats on top of the locked list. A caller's command first cancels or
 * pauses timers in m_Fader, then runs the matching CSoundPlaylistLock step; Open and OpenList get
 * there through Close, and Close and Play through Stop. The fader works on the list through
 * m_Target, whose Locked calls go straight to the base steps and so do not set off the cancelling
 * done here; only OwnerStop takes the full Stop.
 */
#include "engine/sound/SoundPlaylistFade.h"

#include "engine/foundation/app/AppManager.h"

// m_Target is declared before m_Fader, so it is already built when the fader is given its address.
CSoundPlaylistFade::CSoundPlaylistFade() : m_Fader(&m_Target, CAppManager::GetApp(0)) {}

CSoundPlaylistFade::~CSoundPlaylistFade() {
  CSoundPlaylistFade::Stop();
  CSoundPlaylistFade::Close();
  // A fade's last tick may still be inside its stop of this sound.
  m_Fader.WaitForCallbacks();
}

// The fades and the repeat are cancelled here, outside the list's lock; the locked steps below
// only stop and close the items.
bool CSoundPlaylistFade::Open(const char* name) {
  Close();
  return CSoundPlaylistLock::Open(name);
}

void CSoundPlaylistFade::Close() {
  Stop();
  CSoundPlaylistLock::Close();
}

bool CSoundPlaylistFade::OpenList(int count, const std::string* names, bool shuffle) {
  Close();
  return CSoundPlaylistLock::OpenList(count, names, shuffle);
}

bool CSoundPlaylistFade::Play(bool loop, int position) {
  Stop();
  return CSoundPlaylistLock::Play(loop, position);
}

bool CSoundPlaylistFade::Stop() {
  // Timers go first: with the list stopped before them, a repeat still pending could start it
  // again.
  m_Fader.CancelVolumeFade();
  m_Fader.CancelPanFade();
  m_Fader.CancelRepeat();
  return CSoundPlaylistLock::Stop();
}

bool CSoundPlaylistFade::Pause() {
  m_Fader.PauseTimers();
  return CSoundPlaylistLock::Pause();
}

bool CSoundPlaylistFade::Replay() {
  m_Fader.ResumeTimers();
  return CSoundPlaylistLock::Replay();
}

// A volume set directly ends a running volume fade, whose next tick would overwrite it; a pan fade
// runs on.
bool CSoundPlaylistFade::SetVolume(int volume) {
  m_Fader.CancelVolumeFade();
  return CSoundPlaylistLock::SetVolume(volume);
}

bool CSoundPlaylistFade::SetPan(int pan) {
  m_Fader.CancelPanFade();
  return CSoundPlaylistLock::SetPan(pan);
}

bool CSoundPlaylistFade::PlayCount(int count, int position) { return m_Fader.PlayCount(count, position); }
bool CSoundPlaylistFade::PlayFadeIn(int count, int fadeMs, int position) {
  return m_Fader.PlayFadeIn(count, fadeMs, position);
}
bool CSoundPlaylistFade::FadeOutStop(int ms) { return m_Fader.FadeOutStop(ms); }
bool CSoundPlaylistFade::FadeVolume(int level, int ms) { return m_Fader.FadeVolume(level, ms); }
bool CSoundPlaylistFade::FadePan(int level, int ms) { return m_Fader.FadePan(level, ms); }
bool CSoundPlaylistFade::SetVolumeLevel(int level) { return m_Fader.SetVolumeLevel(level); }
int CSoundPlaylistFade::GetVolumeLevel() { return m_Fader.GetVolumeLevel(); }
bool CSoundPlaylistFade::SetPanLevel(int level) { return m_Fader.SetPanLevel(level); }
int CSoundPlaylistFade::GetPanLevel() { return m_Fader.GetPanLevel(); }
