// The music room: the game's 19 tracks that the player has heard, played on a player of their
// own with play, pause, stop, previous and next and three play modes (repeat one, play all,
// random). While it is open every sound channel of the game is faded to silence; leaving fades
// each back to the volume it had.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/graphics/Image.h"
#include "engine/sound/SoundChannels.h"
#include "game/screens/system/SystemTabBar.h"
#include "game/shell/Scene.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/FillOverlay.h"
#include "game/shell/ui/ImageButton.h"

class CGameMain;

// The room's own player: the game object's music-room sound, or a test's stand-in.
class IMusicRoomPlayer {
 public:
  virtual ~IMusicRoomPlayer() = default;
  virtual bool Open(const std::string& path) = 0;
  // 0 to 1000.
  virtual void SetVolume(int level) = 0;
  virtual void SetPan(int pan) = 0;
  virtual void PlayOnce() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual void FadeOutStop(int ms) = 0;
  virtual bool IsPlaying() = 0;
};

std::unique_ptr<IMusicRoomPlayer> MakeMusicRoomPlayer(CGameMain* game);

class CMusicRoomScene : public CScene {
 public:
  static constexpr int kTracks = 19;
  enum Control { kPlay, kPause, kStop, kPrevious, kNext, kBack, kControlCount };
  enum Mode { kRepeatOne, kPlayAll, kRandom, kModeCount };
  static constexpr int kGroups = 3;
  static constexpr int kChannels = CSoundChannels::kChannels;
  static constexpr int kFadeMs = 500;
  static constexpr int kLeaveFadeMs = 450;

  ~CMusicRoomScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  void PlayTrack(int track);
  void PlayNext();
  void Stop();
  void StepToNextHeard();
  void StepToPreviousHeard();
  void CheckTrackEnd();
  void MuteGameSounds();
  void RestoreGameSounds();

  // The track's file, track 0 first.
  static const char* TrackPath(int track);

  // Replaces the player and the random draws (tests); a draw returns 0 to 18.
  void SetPlayer(std::unique_ptr<IMusicRoomPlayer> player) { m_Player = std::move(player); }
  void SetDraw(int (*draw)()) { m_Draw = draw; }

  // What the player sees (tests).
  bool IsPlaying() const { return m_Playing; }
  bool IsPaused() const { return m_Paused; }
  int GetCurrentTrack() const { return m_Current; }
  bool IsModeOn(int mode) const { return m_Modes[static_cast<size_t>(mode)]; }
  bool IsAnyHeard() const;
  bool IsHeard(int track) const;
  int GetRememberedVolume(int group, int channel) const {
    return m_Volumes[static_cast<size_t>(group * kChannels + channel)];
  }
  CButtonBase& GetControl(int button) { return m_Controls[static_cast<size_t>(button)]; }
  CButtonBase& GetModeButton(int button) { return m_ModeButtons[static_cast<size_t>(button)]; }
  CButtonBase& GetTrackButton(int track) { return m_TrackButtons[static_cast<size_t>(track)]; }
  CSystemTabBar& GetTabBar() { return m_TabBar; }

 private:
  IMusicRoomPlayer& _Player();
  int _Draw();
  void _Leave();
  void _UpdateModes();

  CFillOverlay m_Dim;
  CImage m_Heading;
  CImage m_HeaderStrip;
  CSystemTabBar m_TabBar;
  std::array<CFlashImageButton, kControlCount> m_Controls;
  std::array<CFlashImageButton, kModeCount> m_ModeButtons;
  CImage m_ControlSheet;
  CImage m_ModeSheet;
  CImage m_TitleSheet;
  CCellImage m_Titles;
  CImage m_TrackSheet;
  std::array<CImageButton, kTracks> m_TrackButtons;
  std::array<int, kGroups * kChannels> m_Volumes{};
  std::array<bool, kModeCount> m_Modes{};
  bool m_Playing = false;
  bool m_Paused = false;
  int m_Current = 0;
  bool m_BackdropTaken = false;
  bool m_Muted = false;
  std::unique_ptr<IMusicRoomPlayer> m_Player;
  int (*m_Draw)() = nullptr;
};
