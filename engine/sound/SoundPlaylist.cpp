/*
 * Plays a list of opened sounds one after another. Opening fills m_Items; Play lays out m_Order, a
 * sequence of item indices, and starts its first entry. Nothing advances by itself: Update has to
 * be called repeatedly to notice that the current item has ended and to start the next. m_Current
 * is an index into m_Items, not a place in m_Order. CSoundPlaylistLock runs the same operations
 * under a lock, using the underscored steps or the base versions.
 */
#include "engine/sound/SoundPlaylist.h"

#include <algorithm>

#include "engine/foundation/app/AppManager.h"
#include "engine/sound/SoundObject.h"

CSoundPlaylist::CSoundPlaylist() : m_hWnd(CAppManager::GetHWnd()) {}

CSoundPlaylist::~CSoundPlaylist() {
  _Stop();
  _CloseAll();
}

bool CSoundPlaylist::Open(const char* name) {
  Close();
  std::string one = name != nullptr ? name : "";
  // A single name becomes a list of one, so its looping also depends on Update: without those
  // calls it plays once even when loop is set.
  return OpenList(1, &one, false);
}

void CSoundPlaylist::Close() {
  _Stop();
  _CloseAll();
}

// Leaves m_Playing alone, so callers run _Stop first; otherwise an emptied list would still count
// as playing.
void CSoundPlaylist::_CloseAll() {
  for (auto& item : m_Items) item->Close();
  m_Items.clear();
  m_Order.clear();
  m_Current = 0;
}

bool CSoundPlaylist::OpenList(int count, const std::string* names, bool shuffle) {
  Close();
  m_Shuffle = shuffle;
  return _OpenItems(count, names);
}

// Names that fail to open are left out, so item indices can differ from the caller's: with a, b
// and c where b is missing, c becomes item 1 and the count is 2. One opened item is enough for
// success; null names give an empty list and false.
bool CSoundPlaylist::_OpenItems(int count, const std::string* names) {
  _CloseAll();
  for (int i = 0; i < count && names != nullptr; ++i) {
    auto item = std::make_unique<CSoundProxy>(m_hWnd);
    if (item->Open(names[i].c_str())) m_Items.push_back(std::move(item));
  }
  return !m_Items.empty();
}

void CSoundPlaylist::_BuildOrder(bool shuffle) {
  int n = static_cast<int>(m_Items.size());
  m_Order.resize(n);
  for (int i = 0; i < n; ++i) m_Order[i] = i;
  if (!shuffle) return;
  // Swaps only exchange entries, so each item still appears exactly once in the order.
  for (int i = 0; i < n; ++i) std::swap(m_Order[i], m_Order[m_Random.NextBelow(static_cast<uint32_t>(n))]);
}

CSoundProxy* CSoundPlaylist::_CurrentItem() {
  // After a close m_Current is 0 with no items, and this check turns that into null.
  if (m_Current < 0 || m_Current >= static_cast<int>(m_Items.size())) return nullptr;
  return m_Items[m_Current].get();
}

bool CSoundPlaylist::Play(bool loop, int position) { return _Play(loop, position); }

bool CSoundPlaylist::_Play(bool loop, int position) {
  if (m_Items.empty()) return false;
  if (m_Playing) _Stop();
  // Built anew at each Play, so a shuffled list is shuffled again at every start.
  _BuildOrder(m_Shuffle);
  m_Current = m_Order[0];
  // The item is played without looping even for a looping list, because one that repeated itself
  // would not end and Update could not move on. The position applies to this first item only.
  m_Items[m_Current]->Play(false, position);
  m_Playing = true;
  m_LoopList = loop;
  return true;
}

bool CSoundPlaylist::Stop() { return _Stop(); }

// Stops all the items and goes back to item 0 but keeps m_Order, so GetOrder still gives the last
// order. Answers true even when nothing was playing.
bool CSoundPlaylist::_Stop() {
  if (_HasOrder() && m_Playing) {
    for (auto& item : m_Items) item->Stop();
    m_Current = 0;
    m_Playing = false;
    m_LoopList = false;
  }
  return true;
}

bool CSoundPlaylist::Pause() {
  if (!_HasOrder() || !m_Playing || _CurrentItem() == nullptr) return false;
  _CurrentItem()->Pause();
  return true;
}

bool CSoundPlaylist::Replay() {
  if (!_HasOrder() || !m_Playing || _CurrentItem() == nullptr) return false;
  _CurrentItem()->Replay();
  return true;
}

bool CSoundPlaylist::SetPosition(int ms) {
  CSoundProxy* item = _CurrentItem();
  return _HasOrder() && item != nullptr && item->SetPosition(ms);
}

// Counts from the start of the current item, while GetLength adds up all of them: 1000 ms into the
// second of two items of 3000 and 5000 ms gives 1000, against a length of 8000.
int CSoundPlaylist::GetPosition() {
  CSoundProxy* item = _CurrentItem();
  return _HasOrder() && item != nullptr ? item->GetPosition() : 0;
}

// Goes to every item, so the ones that play later have the same volume. True says only that the
// list has items, not that each accepted the value.
bool CSoundPlaylist::SetVolume(int volume) {
  for (auto& item : m_Items) item->SetVolume(volume);
  return !m_Items.empty();
}

int CSoundPlaylist::GetVolume() {
  CSoundProxy* item = _CurrentItem();
  return item != nullptr ? item->GetVolume() : 0;
}

bool CSoundPlaylist::SetPan(int pan) {
  for (auto& item : m_Items) item->SetPan(pan);
  return !m_Items.empty();
}

int CSoundPlaylist::GetPan() {
  CSoundProxy* item = _CurrentItem();
  return item != nullptr ? item->GetPan() : 0;
}

bool CSoundPlaylist::SetFrequency(int frequency) {
  for (auto& item : m_Items) item->SetFrequency(frequency);
  return !m_Items.empty();
}

int CSoundPlaylist::GetFrequency() {
  CSoundProxy* item = _CurrentItem();
  return item != nullptr ? item->GetFrequency() : 0;
}

bool CSoundPlaylist::IsPlaying() { return m_Playing; }
bool CSoundPlaylist::IsPaused() { return false; }
bool CSoundPlaylist::IsLooping() { return !m_Items.empty() && m_LoopList; }

int CSoundPlaylist::GetLength() {
  int total = 0;
  for (auto& item : m_Items) total += item->GetLength();
  return total;
}

std::string CSoundPlaylist::GetName() { return std::string(); }

void CSoundPlaylist::Update() { _Update(); }

void CSoundPlaylist::_Update() {
  if (!_HasOrder() || !m_Playing) return;
  CSoundProxy* item = _CurrentItem();
  // Pause leaves m_Playing set, so the item's own paused state is what keeps a paused list from
  // skipping ahead.
  if (item == nullptr || item->IsPaused() || item->IsPlaying()) return;
  // The place has to be looked up from the item index: with order 2, 0, 1 and item 0 just ended,
  // the search stops at the second place and item 1 comes next.
  auto at = std::find(m_Order.begin(), m_Order.end(), m_Current);
  if (at == m_Order.end() || at + 1 == m_Order.end()) {
    // A looping list plays the same order again; a shuffled one is not reshuffled.
    if (m_LoopList)
      m_Current = m_Order[0];
    else
      _Stop();
  } else {
    m_Current = *(at + 1);
  }
  // At the end of a list that does not loop, _Stop has cleared m_Playing and set m_Current to 0;
  // without this test item 0 would start again.
  if (m_Playing) m_Items[m_Current]->Play(false, 0);
}

int CSoundPlaylist::GetCount() { return static_cast<int>(m_Items.size()); }

// The index follows the order of opening, not the play order.
std::string CSoundPlaylist::GetItemName(int index) {
  if (index < 0 || index >= static_cast<int>(m_Items.size())) return std::string();
  return m_Items[index]->GetName();
}

// Items already open keep the window they were built with; the new one serves the next open.
void CSoundPlaylist::SetWindow(HWND window) { m_hWnd = window; }

std::vector<int> CSoundPlaylist::GetOrder() { return m_Order; }

// The base destructor repeats these steps without the lock, so the items are stopped and closed
// here first.
CSoundPlaylistLock::~CSoundPlaylistLock() {
  CCriticalLock lock(&m_Lock);
  _Stop();
  _CloseAll();
}

#define VELMORA_LOCKED(expression) \
  CCriticalLock lock(&m_Lock);     \
  return expression

// Written out in the underscored steps because the base Open goes through Close and OpenList,
// which this class locks for themselves. One lock over all the steps also keeps other threads from
// seeing the list between closing and opening.
bool CSoundPlaylistLock::Open(const char* name) {
  CCriticalLock lock(&m_Lock);
  _Stop();
  _CloseAll();
  std::string one = name != nullptr ? name : "";
  m_Shuffle = false;
  return _OpenItems(1, &one);
}

void CSoundPlaylistLock::Close() {
  CCriticalLock lock(&m_Lock);
  _Stop();
  _CloseAll();
}

bool CSoundPlaylistLock::OpenList(int count, const std::string* names, bool shuffle) {
  CCriticalLock lock(&m_Lock);
  _Stop();
  _CloseAll();
  m_Shuffle = shuffle;
  return _OpenItems(count, names);
}

bool CSoundPlaylistLock::Play(bool loop, int position) { VELMORA_LOCKED(_Play(loop, position)); }
bool CSoundPlaylistLock::Stop() { VELMORA_LOCKED(_Stop()); }
bool CSoundPlaylistLock::Pause() { VELMORA_LOCKED(CSoundPlaylist::Pause()); }
bool CSoundPlaylistLock::Replay() { VELMORA_LOCKED(CSoundPlaylist::Replay()); }
bool CSoundPlaylistLock::SetPosition(int ms) { VELMORA_LOCKED(CSoundPlaylist::SetPosition(ms)); }
int CSoundPlaylistLock::GetPosition() { VELMORA_LOCKED(CSoundPlaylist::GetPosition()); }
bool CSoundPlaylistLock::SetVolume(int volume) { VELMORA_LOCKED(CSoundPlaylist::SetVolume(volume)); }
int CSoundPlaylistLock::GetVolume() { VELMORA_LOCKED(CSoundPlaylist::GetVolume()); }
bool CSoundPlaylistLock::SetPan(int pan) { VELMORA_LOCKED(CSoundPlaylist::SetPan(pan)); }
int CSoundPlaylistLock::GetPan() { VELMORA_LOCKED(CSoundPlaylist::GetPan()); }
bool CSoundPlaylistLock::SetFrequency(int frequency) { VELMORA_LOCKED(CSoundPlaylist::SetFrequency(frequency)); }
int CSoundPlaylistLock::GetFrequency() { VELMORA_LOCKED(CSoundPlaylist::GetFrequency()); }
bool CSoundPlaylistLock::IsPlaying() { VELMORA_LOCKED(CSoundPlaylist::IsPlaying()); }
bool CSoundPlaylistLock::IsPaused() { VELMORA_LOCKED(CSoundPlaylist::IsPaused()); }
bool CSoundPlaylistLock::IsLooping() { VELMORA_LOCKED(CSoundPlaylist::IsLooping()); }
int CSoundPlaylistLock::GetLength() { VELMORA_LOCKED(CSoundPlaylist::GetLength()); }
// The lock spans the whole step, so a Stop from another thread cannot fall between finding that an
// item has ended and starting the next.
void CSoundPlaylistLock::Update() { VELMORA_LOCKED(_Update()); }
int CSoundPlaylistLock::GetCount() { VELMORA_LOCKED(CSoundPlaylist::GetCount()); }
std::string CSoundPlaylistLock::GetItemName(int index) { VELMORA_LOCKED(CSoundPlaylist::GetItemName(index)); }
void CSoundPlaylistLock::SetWindow(HWND window) { VELMORA_LOCKED(CSoundPlaylist::SetWindow(window)); }

#undef VELMORA_LOCKED
