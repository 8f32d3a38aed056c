// One DirectSound device per application window, with its capability record and its primary
// buffer, and the manager that owns the devices.
#pragma once

#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "engine/sound/DSBuffer.h"
#include "platform/dsound/DirectSound.h"

class CDirectSound {
 public:
  CDirectSound(HWND window, const WAVEFORMATEX* primaryFormat);
  virtual ~CDirectSound();
  CDirectSound(const CDirectSound&) = delete;
  CDirectSound& operator=(const CDirectSound&) = delete;

  HWND GetHWnd() const { return m_hWnd; }
  IDirectSound* GetDirectSound() const { return m_DirectSound; }
  CDSPrimaryBuffer* GetPrimaryBuffer() const { return m_Primary; }
  void GetCaps(DSCAPS* out) const;
  bool SetCooperativeLevel(DWORD level);

 private:
  bool _Initialize(const WAVEFORMATEX* primaryFormat);
  bool _CreatePrimaryBuffer(const WAVEFORMATEX* format);
  void _ReleasePrimaryBuffer();
  void _Release();

  HWND m_hWnd;
  IDirectSound* m_DirectSound = nullptr;
  DSCAPS m_Caps{};
  CDSPrimaryBuffer* m_Primary = nullptr;
  bool m_ComEntered = false;
};

class CDirectSoundManager {
 public:
  CDirectSoundManager() = default;
  virtual ~CDirectSoundManager();
  CDirectSoundManager(const CDirectSoundManager&) = delete;
  CDirectSoundManager& operator=(const CDirectSoundManager&) = delete;

  // Makes and keeps the device of a window; one per window.
  bool Initialize(HWND window, const WAVEFORMATEX* primaryFormat);
  CDirectSound* Get(HWND window);
  // Closes the sounds of the window's device and deletes it.
  void Finalize(HWND window);

  size_t GetCount();

 private:
  std::vector<CDirectSound*> m_Devices;
  CCriticalSection m_Lock;
};

CDirectSoundManager& GetDirectSoundManager();
