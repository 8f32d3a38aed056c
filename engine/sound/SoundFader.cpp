/*
 * Runs volume fades, pan fades and counted replays from timer callbacks on a sound reached through
 * ISoundFadeTarget. Each of these activities has a running flag, a timer id and a generation
 * number, guarded by m_StateLock. A start sets the state and then arms a timer; ticks do the work
 * until the end or a cancel clears the state and kills the timer. Starting and clearing both raise
 * the generation, so work begun for an earlier run notices that it is out of date. The target and
 * the timer are called outside the lock.
 */
#include "engine/sound/SoundFader.h"

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/TimerThread.h"
#include "engine/sound/SoundLevel.h"
#include "platform/kernel/Thread.h"

CSoundFader::CSoundFader(ISoundFadeTarget* target, CAppBase* app) : m_Target(target), m_App(app) {}

CSoundFader::~CSoundFader() { WaitForCallbacks(); }

// Lives on the stack of a timer callback, so each way out of the callback lowers the count that
// WaitForCallbacks polls.
CSoundFader::CInFlight::CInFlight(CSoundFader* fader) : m_Fader(fader) {
  m_Fader->m_CallbackThread = GetCurrentThreadId();
  ++m_Fader->m_InFlight;
}

CSoundFader::CInFlight::~CInFlight() { --m_Fader->m_InFlight; }

// Only waits for callbacks already inside; it cancels nothing, so the owner has to stop its fades
// and repeat first.
void CSoundFader::WaitForCallbacks() {
  // A callback that deletes its own sound runs on the timer thread: it cannot wait for itself.
  if (m_CallbackThread == GetCurrentThreadId()) return;
  while (m_InFlight != 0) Sleep(1);
}

ITimer* CSoundFader::_Timer() { return m_App != nullptr ? m_App->GetTimer() : nullptr; }

// A length of 5000 with a lead of 100 gives 4900; a length of 80 gives 0.
DWORD CSoundFader::_RepeatDelay(int length, int lead) {
  // A sound shorter than the lead is polled from the start, never from a wrapped delay.
  return length > lead ? static_cast<DWORD>(length - lead) : 0;
}

// Uses the locked setter, which leaves the fade alone, so ticks can call it.
bool CSoundFader::_ApplyVolumeLevel(int level) { return m_Target->LockedSetVolume(SoundVolumeFromLevel(level)); }

bool CSoundFader::_ApplyPanLevel(int level) { return m_Target->LockedSetPan(SoundPanFromLevel(level)); }

bool CSoundFader::IsVolumeFadeRunning() {
  CCriticalLock lock(&m_StateLock);
  return m_Running[kVolume];
}

bool CSoundFader::IsPanFadeRunning() {
  CCriticalLock lock(&m_StateLock);
  return m_Running[kPan];
}

bool CSoundFader::IsRepeatRunning() {
  CCriticalLock lock(&m_StateLock);
  return m_Running[kRepeat];
}

// The caller must hold m_StateLock and kill the returned timer after leaving it. An id of 0 means
// there is no timer to kill, either because none ran or because _Arm has not stored it yet.
DWORD CSoundFader::_Clear(Activity activity) {
  m_Running[activity] = false;
  ++m_Generation[activity];
  DWORD id = m_TimerId[activity];
  m_TimerId[activity] = 0;
  return id;
}

void CSoundFader::_Arm(Activity activity, unsigned generation, callback_base* callback, DWORD first, DWORD period) {
  ITimer* timer = _Timer();
  if (timer == nullptr) {
    delete callback;
    return;
  }
  // The timer may tick, or another thread may cancel, before the id is stored. _Clear then had no
  // id to return, so the generation test below fails and the new timer is killed here.
  DWORD id = timer->Add(callback, first, period, 0);
  bool kept;
  {
    CCriticalLock lock(&m_StateLock);
    kept = m_Running[activity] && m_Generation[activity] == generation;
    if (kept) m_TimerId[activity] = id;
  }
  if (!kept && id != 0) timer->Kill(id);
}

void CSoundFader::CancelVolumeFade() {
  bool stop = false;
  DWORD id;
  {
    CCriticalLock lock(&m_StateLock);
    if (m_Running[kVolume] && m_StopAfterFade) {
      // A fade-out cut short still stops its sound.
      m_StopAfterFade = false;
      stop = true;
    }
    id = _Clear(kVolume);
  }
  // Called outside the lock and with the flags already cleared, because the owner's Stop leads
  // back into this method.
  if (stop) m_Target->OwnerStop();
  if (id != 0 && _Timer() != nullptr) _Timer()->Kill(id);
}

void CSoundFader::CancelPanFade() {
  DWORD id;
  {
    CCriticalLock lock(&m_StateLock);
    id = _Clear(kPan);
  }
  if (id != 0 && _Timer() != nullptr) _Timer()->Kill(id);
}

void CSoundFader::CancelRepeat() {
  DWORD id;
  {
    CCriticalLock lock(&m_StateLock);
    id = _Clear(kRepeat);
  }
  if (id != 0 && _Timer() != nullptr) _Timer()->Kill(id);
}

void CSoundFader::PauseTimers() {
  // The ids are copied under the lock and used after it; activities that are not running stay at 0
  // and are skipped.
  DWORD ids[kActivities] = {};
  {
    CCriticalLock lock(&m_StateLock);
    for (int a = 0; a < kActivities; ++a)
      if (m_Running[a]) ids[a] = m_TimerId[a];
  }
  ITimer* timer = _Timer();
  for (DWORD id : ids)
    if (id != 0 && timer != nullptr) timer->Pause(id);
}

void CSoundFader::ResumeTimers() {
  DWORD ids[kActivities] = {};
  {
    CCriticalLock lock(&m_StateLock);
    for (int a = 0; a < kActivities; ++a)
      if (m_Running[a]) ids[a] = m_TimerId[a];
  }
  ITimer* timer = _Timer();
  for (DWORD id : ids)
    if (id != 0 && timer != nullptr) timer->Resume(id);
}

void CSoundFader::_StartVolumeFade(int target, int ms, bool stopAtEnd) {
  CancelVolumeFade();
  // One step per timer period; a negative time counts as 0 and gives no steps.
  int steps = static_cast<int>(static_cast<unsigned>(ms < 0 ? 0 : ms) / kFadePeriod);
  // Read after the cancel, so a new fade goes on from the level the old one had reached.
  int from = GetVolumeLevel();
  // With no timer to run the fade, it jumps to its target at once and a fade-out stops the sound
  // right away.
  if (_Timer() == nullptr) {
    _ApplyVolumeLevel(target);
    if (stopAtEnd) m_Target->OwnerStop();
    return;
  }
  unsigned generation;
  {
    CCriticalLock lock(&m_StateLock);
    m_VolumeCurve.Set(from, target, steps);
    m_StopAfterFade = stopAtEnd;
    m_Running[kVolume] = true;
    generation = ++m_Generation[kVolume];
  }
  // Armed last, since the first tick may come before _Arm returns and needs the curve and flags in
  // place.
  _Arm(kVolume, generation, MakeMemberCallback<CSoundFader>(this, &CSoundFader::_OnVolumeFadeTimer), kFadeFirst,
       kFadePeriod);
}

void CSoundFader::_StartPanFade(int target, int ms) {
  CancelPanFade();
  int steps = static_cast<int>(static_cast<unsigned>(ms < 0 ? 0 : ms) / kFadePeriod);
  int from = GetPanLevel();
  if (_Timer() == nullptr) {
    _ApplyPanLevel(target);
    return;
  }
  unsigned generation;
  {
    CCriticalLock lock(&m_StateLock);
    m_PanCurve.Set(from, target, steps);
    m_Running[kPan] = true;
    generation = ++m_Generation[kPan];
  }
  _Arm(kPan, generation, MakeMemberCallback<CSoundFader>(this, &CSoundFader::_OnPanFadeTimer), kFadeFirst, kFadePeriod);
}

void CSoundFader::_OnVolumeFadeTimer() {
  CInFlight running(this);
  _OnFadeTimer(kVolume);
}

void CSoundFader::_OnPanFadeTimer() {
  CInFlight running(this);
  _OnFadeTimer(kPan);
}

// One tick: the curve's current value is applied, then the curve steps on, or at its end the
// fade finishes (stopping the sound when it was a fade-out) and its timer goes.
void CSoundFader::_OnFadeTimer(Activity activity) {
  CLinearInterpolator& curve = activity == kVolume ? m_VolumeCurve : m_PanCurve;
  int value;
  unsigned generation;
  {
    CCriticalLock lock(&m_StateLock);
    // A tick that was already on its way when the fade was cancelled ends here.
    if (!m_Running[activity]) return;
    value = curve.GetValue();
    generation = m_Generation[activity];
  }
  if (activity == kVolume)
    _ApplyVolumeLevel(value);
  else
    _ApplyPanLevel(value);
  bool stop = false;
  DWORD id = 0;
  {
    CCriticalLock lock(&m_StateLock);
    // The fade may have been cancelled or replaced while the value was being applied. The curve
    // then belongs to another run and must not be stepped.
    if (!m_Running[activity] || m_Generation[activity] != generation) return;
    // The value was applied before this test, so the curve's last value is set before the fade
    // finishes.
    if (!curve.IsAtEnd()) {
      curve.Next();
      return;
    }
    id = _Clear(activity);
    if (activity == kVolume && m_StopAfterFade) {
      m_StopAfterFade = false;
      stop = true;
    }
  }
  if (stop) m_Target->OwnerStop();
  if (id != 0) _Timer()->Kill(id);
}

void CSoundFader::_PlayRepeated(int count, int position) {
  CancelRepeat();
  // A negative count plays endlessly and needs no timer.
  if (count < 0) {
    m_Target->LockedPlay(true, position);
    return;
  }
  unsigned generation;
  {
    CCriticalLock lock(&m_StateLock);
    m_Running[kRepeat] = true;
    // The first play is started here. With a count of 3, 2 are left: the first restart leaves 1
    // and arms another poll, the second leaves 0 and ends the repeat, for 3 plays in all.
    m_RepeatsLeft = count - 1;
    generation = ++m_Generation[kRepeat];
  }
  m_Target->LockedPlay(false, position);
  // The first play starts at the position, so it ends that much earlier than the whole length.
  int remaining = m_Target->LockedGetLength() - (position > 0 ? position : 0);
  // With a length of 10000 and a position of 4000, 6000 ms remain, and polling starts kRepeatLead
  // before that, then goes on every millisecond.
  _Arm(kRepeat, generation, MakeMemberCallback<CSoundFader>(this, &CSoundFader::_OnRepeatTimer),
       _RepeatDelay(remaining, kRepeatLead), 1);
}

// Polls every millisecond near the end; once the sound has stopped it starts again from 0 and
// the next poll is set up near the new end, until the count is used up.
void CSoundFader::_OnRepeatTimer() {
  CInFlight running(this);
  unsigned generation;
  bool finished = false;
  DWORD id = 0;
  {
    CCriticalLock lock(&m_StateLock);
    if (!m_Running[kRepeat]) return;
    generation = m_Generation[kRepeat];
    if (m_RepeatsLeft <= 0) {
      id = _Clear(kRepeat);
      finished = true;
    }
  }
  if (finished) {
    if (id != 0) _Timer()->Kill(id);
    return;
  }
  // Not at the end yet; the timer's 1 ms period brings the next look.
  if (m_Target->LockedIsPlaying()) return;
  m_Target->LockedPlay(false, 0);
  bool again = false;
  {
    CCriticalLock lock(&m_StateLock);
    // A cancel during the restart has already taken the timer, so the count is left alone.
    if (!m_Running[kRepeat] || m_Generation[kRepeat] != generation) return;
    --m_RepeatsLeft;
    if (m_RepeatsLeft > 0) {
      again = true;
      // The current timer ticks every millisecond, so it is given up for a new one with a long
      // first delay. The raised generation ties the next _Arm to this round.
      id = m_TimerId[kRepeat];
      m_TimerId[kRepeat] = 0;
      generation = ++m_Generation[kRepeat];
    } else {
      id = _Clear(kRepeat);
    }
  }
  if (id != 0) _Timer()->Kill(id);
  if (again)
    _Arm(kRepeat, generation, MakeMemberCallback<CSoundFader>(this, &CSoundFader::_OnRepeatTimer),
         _RepeatDelay(m_Target->LockedGetLength(), kRepeatLead - 1), 1);
}

bool CSoundFader::PlayCount(int count, int position) {
  // Ends earlier fades and repeats first, even when there turns out to be no sound to play.
  m_Target->OwnerStop();
  if (!m_Target->HasSound()) return false;
  if (count == 0) return m_Target->LockedPlay(true, position);
  if (count == 1) return m_Target->LockedPlay(false, position);
  // Covers counts of 2 and more, and negative ones.
  _PlayRepeated(count, position);
  return true;
}

bool CSoundFader::PlayFadeIn(int count, int fadeMs, int position) {
  m_Target->OwnerStop();
  if (!m_Target->HasSound()) return false;
  // Read before the level drops to 0, as this is where the fade has to end.
  int level = GetVolumeLevel();
  SetVolumeLevel(0);
  PlayCount(count, position);
  // Started after PlayCount, whose stop would otherwise cancel it.
  _StartVolumeFade(level, fadeMs, false);
  return true;
}

bool CSoundFader::FadeOutStop(int ms) {
  if (!m_Target->HasSound()) return false;
  // Returns as soon as the fade is set up; the stop follows from its last tick.
  _StartVolumeFade(0, ms, true);
  return true;
}

bool CSoundFader::FadeVolume(int level, int ms) {
  if (!m_Target->HasSound()) return false;
  _StartVolumeFade(level, ms, false);
  return true;
}

bool CSoundFader::FadePan(int level, int ms) {
  if (!m_Target->HasSound()) return false;
  _StartPanFade(level, ms);
  return true;
}

bool CSoundFader::SetVolumeLevel(int level) {
  // Without the cancel, the next tick would overwrite the new level. If the running fade was a
  // fade-out, the cancel also stops the sound.
  CancelVolumeFade();
  return _ApplyVolumeLevel(level);
}

// Worked out from the target's current volume rather than stored, so during a fade it answers the
// momentary level.
int CSoundFader::GetVolumeLevel() { return SoundLevelFromVolume(m_Target->LockedGetVolume()); }

bool CSoundFader::SetPanLevel(int level) {
  CancelPanFade();
  return _ApplyPanLevel(level);
}

int CSoundFader::GetPanLevel() { return SoundLevelFromPan(m_Target->LockedGetPan()); }
