// A DirectSound buffer behind a lock, with three-valued answers (1 success, 0 failure, -1 lost)
// that let the sound classes tell a lost buffer from other failures. The device's primary
// buffer is the same wrapper.
#pragma once

#include "engine/foundation/CriticalSection.h"
#include "platform/dsound/DirectSound.h"

class CDirectSound;

class IDSBuffer {
 public:
  virtual bool Create(const WAVEFORMATEX* format, DWORD bytes, bool notify) = 0;
  virtual void Release() = 0;
  virtual bool SetFormat(const WAVEFORMATEX* format) = 0;
  virtual bool GetFormat(WAVEFORMATEX* format) = 0;
  virtual bool SetVolume(LONG volume) = 0;
  virtual bool GetVolume(LONG* volume) = 0;
  virtual bool SetPan(LONG pan) = 0;
  virtual bool GetPan(LONG* pan) = 0;
  virtual bool SetFrequency(DWORD frequency) = 0;
  virtual bool GetFrequency(DWORD* frequency) = 0;
  virtual bool SetCurrentPosition(DWORD position) = 0;
  virtual bool GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual int Play(bool loop) = 0;
  virtual bool Stop() = 0;
  virtual int Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes) = 0;
  virtual bool Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
  virtual int GetStatus(DWORD* status) = 0;
  virtual int Restore() = 0;
  virtual IDirectSoundNotify* GetNotify() = 0;
  virtual ~IDSBuffer() = default;
};

class CDSBuffer : public IDSBuffer {
 public:
  explicit CDSBuffer(CDirectSound* device);
  ~CDSBuffer() override;
  CDSBuffer(const CDSBuffer&) = delete;
  CDSBuffer& operator=(const CDSBuffer&) = delete;

  // A zero-filled secondary buffer with the flags of the buffer options.
  bool Create(const WAVEFORMATEX* format, DWORD bytes, bool notify) override;
  void Release() override;
  bool SetFormat(const WAVEFORMATEX* format) override;
  bool GetFormat(WAVEFORMATEX* format) override;
  bool SetVolume(LONG volume) override;
  bool GetVolume(LONG* volume) override;
  bool SetPan(LONG pan) override;
  bool GetPan(LONG* pan) override;
  bool SetFrequency(DWORD frequency) override;
  bool GetFrequency(DWORD* frequency) override;
  bool SetCurrentPosition(DWORD position) override;
  bool GetCurrentPosition(DWORD* play, DWORD* write) override;
  int Play(bool loop) override;
  bool Stop() override;
  int Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes) override;
  bool Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override;
  // -1 when the status has DSBSTATUS_BUFFERLOST; the status bits are filled in either way.
  int GetStatus(DWORD* status) override;
  int Restore() override;
  IDirectSoundNotify* GetNotify() override { return m_Notify; }

  // Stops the buffer at once and leaves its fade-out to the device's mixer: one volume per
  // millisecond of the device's clock. Answers as Stop.
  bool StopFadingOut(const LONG* volumes, DWORD count);

  bool IsCreated();
  IDirectSoundBuffer* GetInterface() { return m_Buffer; }
  // The creation flags of a secondary buffer under the current buffer options.
  static DWORD GetCreationFlags(bool notify);

 protected:
  static int _Three(HRESULT hr) { return hr == 0 ? 1 : hr == DSERR_BUFFERLOST ? -1 : 0; }

  CDirectSound* m_Device;
  IDirectSoundBuffer* m_Buffer = nullptr;
  IDirectSoundNotify* m_Notify = nullptr;
  CCriticalSection m_Lock;
};

class CDSPrimaryBuffer : public CDSBuffer {
 public:
  explicit CDSPrimaryBuffer(CDirectSound* device) : CDSBuffer(device) {}
  ~CDSPrimaryBuffer() override = default;
  using CDSBuffer::Create;
  virtual bool Create(const WAVEFORMATEX* format);
};
