// The sound channel table of the headless host: every call the game makes is written down as a
// line ("Play 2 0 1 0 0": the operation, then its arguments in order) and then carried out by
// the real table, so what a test reads back is both what was asked and what became of it.
#pragma once

#include <string>
#include <vector>

#include "engine/sound/SoundChannels.h"

class CRecordingSoundChannels : public CSoundChannels {
 public:
  bool OpenList(int group, int channel, int listIndex) override;
  bool OpenFile(int group, int channel, const std::string& fileName) override;
  void Close(int group, int channel) override;
  void CloseAll() override;
  void CloseGroup(int group) override;
  bool SetVolume(int group, int channel, int volume) override;
  bool SetPan(int group, int channel, int pan) override;
  bool Play(int group, int channel, int count, int fadeMs, int positionMs) override;
  bool Stop(int group, int channel, int fadeMs) override;
  bool StopGroup(int group, int fadeMs) override;
  bool SetVolumeFade(int group, int channel, int volume, int ms) override;
  bool SetPanFade(int group, int channel, int pan, int ms) override;
  bool SetPosition(int group, int channel, int ms) override;
  void SetMasterVolume(int group, int percent) override;
  void ClearGroupPlaylists(int group) override;
  void AddGroupPlaylist(int group, int count, const std::string* names, bool shuffle) override;

  // The calls so far, oldest first; queries (volume, position, playing) are not recorded.
  const std::vector<std::string>& Calls() const { return m_Calls; }
  void ClearCalls() { m_Calls.clear(); }

  // The headless host has no sound device, so no sound ever plays. While pretending, a channel
  // plays from its Play until its Stop or Close, as a looping sound does on a device.
  void PretendPlaying(bool on) { m_Pretend = on; }
  bool IsPlaying(int group, int channel) override {
    return m_Pretend ? IsActive(group, channel) : CSoundChannels::IsPlaying(group, channel);
  }

 private:
  template <class... Args>
  void _Record(const char* operation, const Args&... args);

  std::vector<std::string> m_Calls;
  int m_Depth = 0;
  bool m_Pretend = false;
};
