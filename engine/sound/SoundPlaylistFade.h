// The locked playlist with the fades, play-n-times and level scales of the fading sound, over
// the whole list: levels set every item and read the current one, a repeat replays the list.
// Each sound channel is one; must be built on the application thread whose timer runs it.
#pragma once

#include "engine/sound/SoundFader.h"
#include "engine/sound/SoundPlaylist.h"

class CSoundPlaylistFade : public CSoundPlaylistLock {
 public:
  CSoundPlaylistFade();
  ~CSoundPlaylistFade() override;

  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetVolume(int volume) override;
  bool SetPan(int pan) override;
  bool OpenList(int count, const std::string* names, bool shuffle) override;

  // count 0 loops the list, 1 plays it once, n plays it n times.
  virtual bool PlayCount(int count, int position);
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
    explicit CTarget(CSoundPlaylistFade* owner) : m_Owner(owner) {}
    bool HasSound() override { return m_Owner->CSoundPlaylistLock::GetCount() > 0; }
    bool LockedPlay(bool loop, int position) override { return m_Owner->CSoundPlaylistLock::Play(loop, position); }
    bool LockedIsPlaying() override { return m_Owner->CSoundPlaylistLock::IsPlaying(); }
    int LockedGetLength() override { return m_Owner->CSoundPlaylistLock::GetLength(); }
    bool LockedSetVolume(int volume) override { return m_Owner->CSoundPlaylistLock::SetVolume(volume); }
    int LockedGetVolume() override { return m_Owner->CSoundPlaylistLock::GetVolume(); }
    bool LockedSetPan(int pan) override { return m_Owner->CSoundPlaylistLock::SetPan(pan); }
    int LockedGetPan() override { return m_Owner->CSoundPlaylistLock::GetPan(); }
    bool OwnerStop() override { return m_Owner->Stop(); }

   private:
    CSoundPlaylistFade* m_Owner;
  };

  CTarget m_Target{this};
  CSoundFader m_Fader;
};
