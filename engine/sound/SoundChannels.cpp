/*
 * Runs a table of 90 channels in three groups and scales each channel's volume by its group's
 * master volume. A channel is opened from a file or a group playlist, given volume and pan, then
 * played. Play sets the active flag, which decides whether later volume, pan, position and fade
 * calls reach the sound; on an inactive channel SetVolume and SetPan only store values for the
 * next Play. Serialize rebuilds looping channels through the same open, set and play sequence.
 * Group and channel must be in range, since the lookups do not check them.
 */
#include "engine/sound/SoundChannels.h"

#include "engine/sound/KeyedBlob.h"

namespace {

// Keys of the stored table: 0-2 the master volumes, then 20 keys per channel around
// 102 + 4096 x group + 20 x channel.
int ChannelKey(int group, int channel) { return 102 + 4096 * group + 20 * channel; }

}  // namespace

CSoundChannels::CSoundChannels() = default;

CSoundChannels::~CSoundChannels() {
  for (int g = 0; g < kGroups; ++g) CloseGroup(g);
}

int CSoundChannels::GetLevel(int group, int channel) {
  // The division comes before the final factor, so levels are multiples of 10: master 75 and
  // volume 33 give 2475 / 100 = 24, then 240. Full master and volume give 1000.
  return m_MasterVolume[group] * GetChannel(group, channel).volume / 100 * 10;
}

bool CSoundChannels::OpenList(int group, int channel, int listIndex) {
  SoundChannel& c = GetChannel(group, channel);
  if (c.active) Close(group, channel);
  // Set after Close, which resets both fields. They keep the request even when the index is out of
  // range and the open fails.
  c.kind = 1;
  c.listIndex = listIndex;
  const std::vector<SoundPlaylistEntry>& lists = m_Playlists[group];
  if (listIndex < 0 || listIndex >= static_cast<int>(lists.size())) return false;
  const SoundPlaylistEntry& entry = lists[listIndex];
  return c.sound.OpenList(static_cast<int>(entry.names.size()), entry.names.data(), entry.shuffle);
}

bool CSoundChannels::OpenFile(int group, int channel, const std::string& fileName) {
  SoundChannel& c = GetChannel(group, channel);
  if (c.active) Close(group, channel);
  c.kind = 0;
  c.fileName = fileName;
  return c.sound.Open(fileName.c_str());
}

void CSoundChannels::Close(int group, int channel) {
  SoundChannel& c = GetChannel(group, channel);
  // Stop without a fade calls Close again, but clears the active flag first, so the recursion ends
  // after one level. Volume and pan survive a close.
  if (c.active) Stop(group, channel, 0);
  c.active = false;
  c.loop = false;
  c.kind = 0;
  c.listIndex = 0;
  c.fileName.clear();
  c.sound.Close();
}

void CSoundChannels::CloseAll() {
  for (int g = 0; g < kGroups; ++g) CloseGroup(g);
}

void CSoundChannels::CloseGroup(int group) {
  for (int s = 0; s < kChannels; ++s) Close(group, s);
}

bool CSoundChannels::SetVolume(int group, int channel, int volume) {
  SoundChannel& c = GetChannel(group, channel);
  c.volume = volume;
  if (c.active) c.sound.SetVolumeLevel(GetLevel(group, channel));
  return true;
}

bool CSoundChannels::SetPan(int group, int channel, int pan) {
  SoundChannel& c = GetChannel(group, channel);
  c.pan = pan;
  // Pan is kept as -100..100 and passed on as a level of -1000..1000.
  if (c.active) c.sound.SetPanLevel(pan * 10);
  return true;
}

bool CSoundChannels::Play(int group, int channel, int count, int fadeMs, int positionMs) {
  SoundChannel& c = GetChannel(group, channel);
  // The listener hears of the start before it is attempted, whatever Play then returns. A list
  // index that the group's table no longer covers is passed over.
  if (const auto& told = m_StartListeners[group]) {
    const std::vector<SoundPlaylistEntry>& lists = m_Playlists[group];
    if (c.kind == 0 && !c.fileName.empty()) {
      told(c.fileName);
    } else if (c.kind == 1 && c.listIndex >= 0 && c.listIndex < static_cast<int>(lists.size())) {
      for (const std::string& name : lists[c.listIndex].names) told(name);
    }
  }
  // Remembered because Serialize restores only channels that were playing endlessly.
  c.loop = count == 0;
  c.active = true;
  c.sound.Stop();
  // The level has to be in place before the start, because a fade-in rises to the level set before
  // it.
  c.sound.SetVolumeLevel(GetLevel(group, channel));
  c.sound.SetPanLevel(c.pan * 10);
  if (fadeMs == 0) return c.sound.PlayCount(count, positionMs);
  return c.sound.PlayFadeIn(count, fadeMs, positionMs);
}

bool CSoundChannels::Stop(int group, int channel, int fadeMs) {
  SoundChannel& c = GetChannel(group, channel);
  // The channel counts as inactive from here on, even while a fade-out is still audible: GetVolume
  // and GetPosition answer 0 and new fades are refused.
  c.active = false;
  c.loop = false;
  if (fadeMs == 0) {
    c.sound.Stop();
    Close(group, channel);
  } else {
    c.sound.FadeOutStop(fadeMs);
  }
  return true;
}

bool CSoundChannels::StopGroup(int group, int fadeMs) {
  for (int s = 0; s < kChannels; ++s) Stop(group, s, fadeMs);
  return true;
}

bool CSoundChannels::SetVolumeFade(int group, int channel, int volume, int ms) {
  SoundChannel& c = GetChannel(group, channel);
  if (!c.active) return false;
  // Stored before GetLevel reads it. GetVolume therefore answers the target from the start of the
  // fade, not the momentary volume.
  c.volume = volume;
  c.sound.FadeVolume(GetLevel(group, channel), ms);
  return true;
}

bool CSoundChannels::SetPanFade(int group, int channel, int pan, int ms) {
  SoundChannel& c = GetChannel(group, channel);
  if (!c.active) return false;
  c.pan = pan;
  c.sound.FadePan(pan * 10, ms);
  return true;
}

int CSoundChannels::GetVolume(int group, int channel) {
  SoundChannel& c = GetChannel(group, channel);
  return c.active ? c.volume : 0;
}

bool CSoundChannels::SetPosition(int group, int channel, int ms) {
  SoundChannel& c = GetChannel(group, channel);
  return c.active && c.sound.SetPosition(ms);
}

int CSoundChannels::GetPosition(int group, int channel) {
  SoundChannel& c = GetChannel(group, channel);
  return c.active ? c.sound.GetPosition() : 0;
}

bool CSoundChannels::IsPlaying(int group, int channel) {
  SoundChannel& c = GetChannel(group, channel);
  return c.active && c.sound.IsPlaying();
}

bool CSoundChannels::IsActive(int group, int channel) { return GetChannel(group, channel).active; }

void CSoundChannels::SetMasterVolume(int group, int percent) {
  if (m_MasterVolume[group] == percent) return;
  m_MasterVolume[group] = percent;
  // Setting each channel's own volume again recomputes its level with the new master; inactive
  // channels pick it up at their next Play.
  for (int s = 0; s < kChannels; ++s) SetVolume(group, s, GetChannel(group, s).volume);
}

// Channels keep their list index, which then refers to whatever is added in that place.
void CSoundChannels::ClearGroupPlaylists(int group) { m_Playlists[group].clear(); }

void CSoundChannels::AddGroupPlaylist(int group, int count, const std::string* names, bool shuffle) {
  SoundPlaylistEntry entry;
  entry.shuffle = shuffle;
  // Null names or a count of 0 still add an empty playlist, so the indexes of later ones follow
  // the order of the calls.
  for (int i = 0; i < count && names != nullptr; ++i) entry.names.push_back(names[i]);
  m_Playlists[group].push_back(std::move(entry));
}

void CSoundChannels::Update() {
  for (SoundChannel& c : m_Channels) c.sound.Update();
}

void CSoundChannels::Serialize(CSerialStream& stream) {
  CKeyedBlob blob;
  if (stream.IsStoring()) {
    for (int g = 0; g < kGroups; ++g) blob.Put(g, &m_MasterVolume[g], 4);
    for (int g = 0; g < kGroups; ++g)
      for (int s = 0; s < kChannels; ++s) {
        SoundChannel& c = GetChannel(g, s);
        int k = ChannelKey(g, s);
        uint8_t active = c.active ? 1 : 0;
        uint8_t loop = c.loop ? 1 : 0;
        int32_t position = c.sound.GetPosition();
        blob.Put(k - 2, &active, 1);
        blob.Put(k - 1, &c.kind, 4);
        blob.PutString(k, c.fileName);
        blob.Put(k + 1, &c.listIndex, 4);
        blob.Put(k + 2, &c.volume, 4);
        blob.Put(k + 3, &c.pan, 4);
        blob.Put(k + 4, &loop, 1);
        blob.Put(k + 5, &position, 4);
      }
    stream.Serialize(blob);
    return;
  }
  stream.Serialize(blob);
  // The master volumes come from the settings, not from here.
  for (int g = 0; g < kGroups; ++g)
    for (int s = 0; s < kChannels; ++s) {
      int k = ChannelKey(g, s);
      // Zeroed first, so that a flag Get leaves untouched reads as inactive.
      uint8_t active = 0, loop = 0;
      int32_t kind = 0, listIndex = 0, volume = 0, pan = 0, position = 0;
      std::string fileName;
      blob.Get(k - 2, &active, 1);
      blob.Get(k - 1, &kind, 4);
      blob.GetString(k, fileName);
      blob.Get(k + 1, &listIndex, 4);
      blob.Get(k + 2, &volume, 4);
      blob.Get(k + 3, &pan, 4);
      blob.Get(k + 4, &loop, 1);
      // Music starts over; effects and voices go on where they were.
      if (g != 0) blob.Get(k + 5, &position, 4);
      if (active && loop) {
        if (kind == 0)
          OpenFile(g, s, fileName);
        else if (kind == 1)
          OpenList(g, s, listIndex);
        // The channel is inactive after the open, so volume and pan are only stored here and Play
        // applies them. Play also tells the start listener about the restored channel.
        SetVolume(g, s, volume);
        SetPan(g, s, pan);
        Play(g, s, 0, 0, position);
      } else {
        Close(g, s);
        SoundChannel& c = GetChannel(g, s);
        // A channel that is not restarted still gets its volume and pan back for its next Play.
        c.volume = volume;
        c.pan = pan;
      }
    }
}
