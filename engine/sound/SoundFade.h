// A locked sound with volume and pan fades and play-n-times, run by the timer thread of the
// application that built it, and the level scales the game passes (volume 0..1000, pan
// -1000..1000). Must be built on the application thread whose timer is to run its fades.
#pragma once

#include "engine/sound/SoundFader.h"
#include "engine/sound/SoundLock.h"

class CSoundFade : public CSoundLock {
 public:
  CSoundFade();
  ~CSoundFade() override;

  // A new open, close or play cancels every fade and the repeat first.
  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  // The running fades and repeat pause with the sound and resume with it.
  bool Pause() override;
  bool Replay() override;
  bool SetVolume(int volume) override;
  bool SetPan(int pan) override;

  // count 0 loops, 1 plays once, n plays n times (from the position, then from 0).
  virtual bool PlayCount(int count, int position);
  // Plays from level 0 up to the level set before.
  virtual bool PlayFadeIn(int count, int fadeMs, int position);
  virtual bool FadeOutStop(int ms);
  virtual bool FadeVolume(int level, int ms);
  virtual bool FadePan(int level, int ms);
  virtual bool SetVolumeLevel(int level);
  virtual int GetVolumeLevel();
  virtual bool SetPanLevel(int level);
  virtual int GetPanLevel();

  CSoundFader& GetFader() { return m_Fader; }

 private:
  class CTarget final : public ISoundFadeTarget {
   public:
    explicit CTarget(CSoundFade* owner) : m_Owner(owner) {}
    bool HasSound() override { return m_Owner->IsOpen(); }
    bool LockedPlay(bool loop, int position) override { return m_Owner->CSoundLock::Play(loop, position); }
    bool LockedIsPlaying() override { return m_Owner->CSoundLock::IsPlaying(); }
    int LockedGetLength() override { return m_Owner->CSoundLock::GetLength(); }
    bool LockedSetVolume(int volume) override { return m_Owner->CSoundLock::SetVolume(volume); }
    int LockedGetVolume() override { return m_Owner->CSoundLock::GetVolume(); }
    bool LockedSetPan(int pan) override { return m_Owner->CSoundLock::SetPan(pan); }
    int LockedGetPan() override { return m_Owner->CSoundLock::GetPan(); }
    bool OwnerStop() override { return m_Owner->Stop(); }

   private:
    CSoundFade* m_Owner;
  };

  CTarget m_Target{this};
  CSoundFader m_Fader;
};
