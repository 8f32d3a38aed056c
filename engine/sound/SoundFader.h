// The volume fade, pan fade and play-n-times repeat that a fading sound or a fading playlist
// runs on its application's timer thread. The state shared with the timer thread has a small
// lock of its own, and no timer-service call is made while that lock or the sound's lock is
// held: the timer service runs its callbacks under its own lock, and the callbacks take those.
#pragma once

#include <atomic>

#include "engine/foundation/Callback.h"
#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Interpolator.h"
#include "platform/kernel/Types.h"

class CAppBase;
class ITimer;

// What a fader drives: the owner's locked operations, and the owner's own Stop (which cancels
// every fade and the repeat before it stops the sound).
class ISoundFadeTarget {
 public:
  virtual bool HasSound() = 0;
  virtual bool LockedPlay(bool loop, int position) = 0;
  virtual bool LockedIsPlaying() = 0;
  virtual int LockedGetLength() = 0;
  virtual bool LockedSetVolume(int volume) = 0;
  virtual int LockedGetVolume() = 0;
  virtual bool LockedSetPan(int pan) = 0;
  virtual int LockedGetPan() = 0;
  virtual bool OwnerStop() = 0;

 protected:
  ~ISoundFadeTarget() = default;
};

class CSoundFader {
 public:
  // A fade ticks first after 10 ms, then every 15 ms, one curve step per tick.
  static constexpr DWORD kFadeFirst = 10;
  static constexpr DWORD kFadePeriod = 15;
  // A repeat polls every millisecond from 20 ms before the sound's end.
  static constexpr int kRepeatLead = 20;

  // The application's timer service runs the fades (none: fades take effect at once).
  CSoundFader(ISoundFadeTarget* target, CAppBase* app);
  ~CSoundFader();
  CSoundFader(const CSoundFader&) = delete;
  CSoundFader& operator=(const CSoundFader&) = delete;

  // Waits until no timer callback of this fader is running any more (none can start once its
  // timers are cancelled). The owner calls it when it goes: a fade's last tick stops the sound,
  // and an owner that deletes the sound as soon as it stops must not pull it from under that tick.
  void WaitForCallbacks();

  bool PlayCount(int count, int position);
  bool PlayFadeIn(int count, int fadeMs, int position);
  bool FadeOutStop(int ms);
  bool FadeVolume(int level, int ms);
  bool FadePan(int level, int ms);
  bool SetVolumeLevel(int level);
  int GetVolumeLevel();
  bool SetPanLevel(int level);
  int GetPanLevel();

  void CancelVolumeFade();
  void CancelPanFade();
  void CancelRepeat();
  void PauseTimers();
  void ResumeTimers();

  bool IsVolumeFadeRunning();
  bool IsPanFadeRunning();
  bool IsRepeatRunning();

 private:
  enum Activity { kVolume, kPan, kRepeat, kActivities };

  ITimer* _Timer();
  bool _ApplyVolumeLevel(int level);
  bool _ApplyPanLevel(int level);
  void _StartVolumeFade(int target, int ms, bool stopAtEnd);
  void _StartPanFade(int target, int ms);
  void _PlayRepeated(int count, int position);
  // Adds the timer of an activity started as generation; a timer whose activity was cancelled
  // meanwhile is killed again.
  void _Arm(Activity activity, unsigned generation, callback_base* callback, DWORD first, DWORD period);
  // Clears the activity and answers its timer id (0 when none) for the caller to kill.
  DWORD _Clear(Activity activity);
  void _OnVolumeFadeTimer();
  void _OnPanFadeTimer();
  void _OnRepeatTimer();
  void _OnFadeTimer(Activity activity);
  static DWORD _RepeatDelay(int length, int lead);

  // Marks a timer callback in flight for its whole run; the decrement is its last use of the fader.
  class CInFlight {
   public:
    explicit CInFlight(CSoundFader* fader);
    ~CInFlight();

   private:
    CSoundFader* m_Fader;
  };

  ISoundFadeTarget* m_Target;
  CAppBase* m_App;
  std::atomic<int> m_InFlight{0};
  std::atomic<DWORD> m_CallbackThread{0};
  CCriticalSection m_StateLock;
  bool m_Running[kActivities] = {};
  DWORD m_TimerId[kActivities] = {};
  unsigned m_Generation[kActivities] = {};
  CLinearInterpolator m_VolumeCurve;
  CLinearInterpolator m_PanCurve;
  bool m_StopAfterFade = false;
  int m_RepeatsLeft = 0;
};


