// A DirectSound buffer behind a lock, with three-valued answers (1 success, 0 failure, -1 lost)
// that let the sound classes tell a lost buffer from other failures. The device's primary
// buffer is the same wrapper.
#pragma once

#include "engine/foundation/CriticalSection.h"
#include "platform/dsound/DirectSound.h"

class CDirectSound;

class CDSBuffer {
 public:
  explicit CDSBuffer(CDirectSound* device);
  virtual ~CDSBuffer();
  CDSBuffer(const CDSBuffer&) = delete;
  CDSBuffer& operator=(const CDSBuffer&) = delete;

  virtual void Release();
  virtual bool SetFormat(const WAVEFORMATEX* format);
  virtual bool GetFormat(WAVEFORMATEX* format);
  virtual bool SetVolume(LONG volume);
  virtual bool GetVolume(LONG* volume);
  virtual int Play(bool loop);
  virtual bool Stop();
  virtual int GetStatus(DWORD* status);
  virtual int Restore();

  bool IsCreated();
  IDirectSoundBuffer* GetInterface() { return m_Buffer; }

 protected:
  static int _Three(HRESULT hr) { return hr == 0 ? 1 : hr == DSERR_BUFFERLOST ? -1 : 0; }

  CDirectSound* m_Device;
  IDirectSoundBuffer* m_Buffer = nullptr;
  CCriticalSection m_Lock;
};

class CDSPrimaryBuffer : public CDSBuffer {
 public:
  explicit CDSPrimaryBuffer(CDirectSound* device) : CDSBuffer(device) {}
  ~CDSPrimaryBuffer() override = default;
  virtual bool Create(const WAVEFORMATEX* format);
};
