// One sound whose every operation runs under its own lock, so the application thread and the
// timer thread that runs its fades can call it at the same time.
#pragma once

#include "engine/foundation/CriticalSection.h"
#include "engine/sound/SoundObject.h"

class CSoundLock : public CSoundHolder {
 public:
  CSoundLock() = default;
  ~CSoundLock() override;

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
  std::string GetName() override;
  void SetWindow(HWND window) override;

  bool IsOpen();

 protected:
  CCriticalSection m_Lock;
};
