// The game's mixing desk: three groups of sound (0 music, 1 effects, 2 voice) of 30 channels,
// a master volume in percent per group, and per group a table of playlists a channel can be
// opened with. Used on the application thread only; ticked once per frame.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "engine/sound/SoundPlaylistFade.h"

struct SoundChannel {
  CSoundPlaylistFade sound;
  bool active = false;
  int32_t kind = 0;  // 0 opened from one file, 1 from a group playlist
  std::string fileName;
  int32_t listIndex = 0;
  int32_t volume = 0;  // percent of the group's master volume
  int32_t pan = 0;     // -100 left .. 100 right
  bool loop = false;   // the last Play asked for endless play
};

struct SoundPlaylistEntry {
  bool shuffle = false;
  std::vector<std::string> names;
};

class CSoundChannels : public CSerializable {
 public:
  static constexpr int kGroups = 3;
  static constexpr int kChannels = 30;

  // Must be built on the application thread whose timer runs the channels' fades.
  CSoundChannels();
  ~CSoundChannels() override;
  CSoundChannels(const CSoundChannels&) = delete;
  CSoundChannels& operator=(const CSoundChannels&) = delete;

  // Stores or restores the whole table; a restore reopens only the looping channels.
  void Serialize(CSerialStream& stream) override;
  virtual bool OpenList(int group, int channel, int listIndex);
  virtual bool OpenFile(int group, int channel, const std::string& fileName);
  virtual void Close(int group, int channel);
  virtual void CloseAll();
  virtual void CloseGroup(int group);
  virtual bool SetVolume(int group, int channel, int volume);
  virtual bool SetPan(int group, int channel, int pan);
  // count 0 plays endlessly; a fade fades up from silence to the channel's level.
  virtual bool Play(int group, int channel, int count, int fadeMs, int positionMs);
  // With a fade the channel stays open while it fades out; without, it closes.
  virtual bool Stop(int group, int channel, int fadeMs);
  virtual bool StopGroup(int group, int fadeMs);
  virtual bool SetVolumeFade(int group, int channel, int volume, int ms);
  virtual bool SetPanFade(int group, int channel, int pan, int ms);
  virtual int GetVolume(int group, int channel);
  virtual bool SetPosition(int group, int channel, int ms);
  virtual int GetPosition(int group, int channel);
  virtual bool IsPlaying(int group, int channel);
  virtual bool IsActive(int group, int channel);
  virtual void SetMasterVolume(int group, int percent);
  virtual void ClearGroupPlaylists(int group);
  virtual void AddGroupPlaylist(int group, int count, const std::string* names, bool shuffle);

  // Told the file of every start on a channel of the group (each name of a playlist channel's
  // list), so that the game can note the music the player has heard.
  void SetStartListener(int group, std::function<void(const std::string& fileName)> listener) {
    m_StartListeners[group] = std::move(listener);
  }

  // Once per frame: every channel's playlist steps on.
  void Update();

  int GetMasterVolume(int group) const { return m_MasterVolume[group]; }
  SoundChannel& GetChannel(int group, int channel) { return m_Channels[group * kChannels + channel]; }
  // The channel's volume level: master x volume / 100 x 10.
  int GetLevel(int group, int channel);

 private:
  std::array<SoundChannel, kGroups * kChannels> m_Channels;
  std::array<int32_t, kGroups> m_MasterVolume{100, 100, 100};
  std::array<std::vector<SoundPlaylistEntry>, kGroups> m_Playlists;
  std::array<std::function<void(const std::string&)>, kGroups> m_StartListeners;
};
