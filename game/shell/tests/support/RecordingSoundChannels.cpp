/*
 * Writes each overridden sound call as one line of text and forwards it to the base table. The
 * overrides share one order: record, raise the depth counter until the function returns, call the
 * base. While the depth is above zero nothing is written, so an override that the base reaches
 * from inside a call still runs but leaves no line.
 */
#include "game/shell/tests/support/RecordingSoundChannels.h"

#include <sstream>

namespace {

// What the table calls on itself while carrying out a call (CloseAll closes each group) is not
// the game's call.
struct Nested {
  // Counts up for the guard's lifetime; the destructor counts down after the base call has
  // returned, which lets the next outside call be recorded.
  explicit Nested(int& depth) : m_Depth(depth) { ++m_Depth; }
  ~Nested() { --m_Depth; }
  int& m_Depth;
};

}  // namespace

// Joins the operation and its arguments with single spaces. It has to run before the caller makes
// its Nested guard, or the depth would already be 1 and the line would be dropped.
template <class... Args>
void CRecordingSoundChannels::_Record(const char* operation, const Args&... args) {
  if (m_Depth != 0) return;
  std::ostringstream line;
  line << operation;
  ((line << ' ' << args), ...);
  m_Calls.push_back(line.str());
}

// The line is written before the base runs, so a call that returns false is recorded like one that
// succeeds.
bool CRecordingSoundChannels::OpenList(int group, int channel, int listIndex) {
  _Record("OpenList", group, channel, listIndex);
  Nested nested(m_Depth);
  return CSoundChannels::OpenList(group, channel, listIndex);
}

bool CRecordingSoundChannels::OpenFile(int group, int channel, const std::string& fileName) {
  _Record("OpenFile", group, channel, fileName);
  Nested nested(m_Depth);
  return CSoundChannels::OpenFile(group, channel, fileName);
}

void CRecordingSoundChannels::Close(int group, int channel) {
  _Record("Close", group, channel);
  Nested nested(m_Depth);
  CSoundChannels::Close(group, channel);
}

void CRecordingSoundChannels::CloseAll() {
  _Record("CloseAll");
  Nested nested(m_Depth);
  CSoundChannels::CloseAll();
}

void CRecordingSoundChannels::CloseGroup(int group) {
  _Record("CloseGroup", group);
  Nested nested(m_Depth);
  CSoundChannels::CloseGroup(group);
}

bool CRecordingSoundChannels::SetVolume(int group, int channel, int volume) {
  _Record("SetVolume", group, channel, volume);
  Nested nested(m_Depth);
  return CSoundChannels::SetVolume(group, channel, volume);
}

bool CRecordingSoundChannels::SetPan(int group, int channel, int pan) {
  _Record("SetPan", group, channel, pan);
  Nested nested(m_Depth);
  return CSoundChannels::SetPan(group, channel, pan);
}

bool CRecordingSoundChannels::Play(int group, int channel, int count, int fadeMs, int positionMs) {
  _Record("Play", group, channel, count, fadeMs, positionMs);
  Nested nested(m_Depth);
  return CSoundChannels::Play(group, channel, count, fadeMs, positionMs);
}

bool CRecordingSoundChannels::Stop(int group, int channel, int fadeMs) {
  _Record("Stop", group, channel, fadeMs);
  Nested nested(m_Depth);
  return CSoundChannels::Stop(group, channel, fadeMs);
}

bool CRecordingSoundChannels::StopGroup(int group, int fadeMs) {
  _Record("StopGroup", group, fadeMs);
  Nested nested(m_Depth);
  return CSoundChannels::StopGroup(group, fadeMs);
}

bool CRecordingSoundChannels::SetVolumeFade(int group, int channel, int volume, int ms) {
  _Record("SetVolumeFade", group, channel, volume, ms);
  Nested nested(m_Depth);
  return CSoundChannels::SetVolumeFade(group, channel, volume, ms);
}

bool CRecordingSoundChannels::SetPanFade(int group, int channel, int pan, int ms) {
  _Record("SetPanFade", group, channel, pan, ms);
  Nested nested(m_Depth);
  return CSoundChannels::SetPanFade(group, channel, pan, ms);
}

bool CRecordingSoundChannels::SetPosition(int group, int channel, int ms) {
  _Record("SetPosition", group, channel, ms);
  Nested nested(m_Depth);
  return CSoundChannels::SetPosition(group, channel, ms);
}

void CRecordingSoundChannels::SetMasterVolume(int group, int percent) {
  _Record("SetMasterVolume", group, percent);
  Nested nested(m_Depth);
  CSoundChannels::SetMasterVolume(group, percent);
}

void CRecordingSoundChannels::ClearGroupPlaylists(int group) {
  _Record("ClearGroupPlaylists", group);
  Nested nested(m_Depth);
  CSoundChannels::ClearGroupPlaylists(group);
}

void CRecordingSoundChannels::AddGroupPlaylist(int group, int count, const std::string* names, bool shuffle) {
  std::string joined;
  // Names are joined by commas: two names a and b read "a,b". A null list gives an empty string,
  // which shows as two spaces in a row in the recorded line.
  for (int i = 0; i < count && names != nullptr; ++i) joined += (i != 0 ? "," : "") + names[i];
  _Record("AddGroupPlaylist", group, count, joined, shuffle ? 1 : 0);
  Nested nested(m_Depth);
  // The base gets the caller's own pointer and count, not the joined text, a null list included.
  CSoundChannels::AddGroupPlaylist(group, count, names, shuffle);
}
