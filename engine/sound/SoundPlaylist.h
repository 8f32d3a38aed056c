// Several sound files played one after another as one sound, in file order or shuffled, once
// or looping the list. Nothing advances without the owner's per-frame Update.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/RandomMT.h"
#include "engine/sound/Sound.h"
#include "platform/window/Window.h"

class CSoundProxy;

class CSoundPlaylist : public ISound {
 public:
  // Items open on the window of the constructing thread's application.
  CSoundPlaylist();
  ~CSoundPlaylist() override;
  CSoundPlaylist(const CSoundPlaylist&) = delete;
  CSoundPlaylist& operator=(const CSoundPlaylist&) = delete;

  // A list of the one name, not shuffled.
  bool Open(const char* name) override;
  void Close() override;
  // loop repeats the whole list; every item plays once through. Only the first item starts
  // at the position. False only for an empty list.
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetPosition(int ms) override;
  int GetPosition() override;
  bool SetVolume(int volume) override;
  int GetVolume() override;
  bool SetPan(int pan) override;
  int GetPan() override;
  bool SetFrequency(int frequency) override;
  int GetFrequency() override;
  // The list's playing flag, not the item's.
  bool IsPlaying() override;
  bool IsPaused() override;
  bool IsLooping() override;
  // The sum of the items' lengths.
  int GetLength() override;
  std::string GetName() override;

  // Once per frame: when the current item has ended, the next one starts at 0 ms.
  virtual void Update();
  // Items that cannot be opened are left out silently; true when at least one opened.
  virtual bool OpenList(int count, const std::string* names, bool shuffle);
  virtual int GetCount();
  virtual std::string GetItemName(int index);
  virtual void SetWindow(HWND window);

  // The play order of the last Play (tests).
  std::vector<int> GetOrder();

 protected:
  // The list's own steps; they never reach an override, so the locked and fading lists can
  // call them while holding the list's lock.
  bool _Play(bool loop, int position);
  bool _Stop();
  void _CloseAll();
  bool _OpenItems(int count, const std::string* names);
  void _BuildOrder(bool shuffle);
  void _Update();
  CSoundProxy* _CurrentItem();
  bool _HasOrder() const { return !m_Items.empty() && !m_Order.empty(); }

  HWND m_hWnd;
  std::vector<std::unique_ptr<CSoundProxy>> m_Items;
  std::vector<int> m_Order;
  int m_Current = 0;
  bool m_Shuffle = false;
  bool m_Playing = false;
  bool m_LoopList = false;
  // One generator for the list's life, so two plays in the same millisecond still differ.
  CRandomMT m_Random;
};

// The same list with every operation (the per-frame Update included) under one lock, so a
// timer callback never replays or re-levels the list while an item is being advanced.
class CSoundPlaylistLock : public CSoundPlaylist {
 public:
  CSoundPlaylistLock() = default;
  ~CSoundPlaylistLock() override;

  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetPosition(int ms) override;
  int GetPosition() override;
  bool SetVolume(int volume) override;
  int GetVolume() override;
  bool SetPan(int pan) override;
  int GetPan() override;
  bool SetFrequency(int frequency) override;
  int GetFrequency() override;
  bool IsPlaying() override;
  bool IsPaused() override;
  bool IsLooping() override;
  int GetLength() override;
  void Update() override;
  bool OpenList(int count, const std::string* names, bool shuffle) override;
  int GetCount() override;
  std::string GetItemName(int index) override;
  void SetWindow(HWND window) override;

 protected:
  CCriticalSection m_Lock;
};
