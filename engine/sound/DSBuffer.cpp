/*
 * Owns one DirectSound buffer and its notification interface and passes calls on to them under a
 * lock. Create asks for the buffer, fills it with zeros and leaves the object empty on failure;
 * the other calls first check IsCreated and then reduce the HRESULT to a bool or to the
 * three-valued answer. Methods call each other while holding m_Lock, as Create does with Release,
 * Lock and Unlock, so the lock must let the same thread enter again. The primary buffer shares all
 * of this except its creation.
 */
#include "engine/sound/DSBuffer.h"

#include <cstring>

#include "engine/sound/DirectSound.h"
#include "engine/sound/SoundBufferOptions.h"

// Stores the device without taking ownership; the device has to stay valid for as long as Create
// and IsCreated may use it.
CDSBuffer::CDSBuffer(CDirectSound* device) : m_Device(device) {}

CDSBuffer::~CDSBuffer() {
  CCriticalLock lock(&m_Lock);
  Release();
}

bool CDSBuffer::IsCreated() {
  CCriticalLock lock(&m_Lock);
  return m_Device != nullptr && m_Buffer != nullptr;
}

// Reads the options at each call, so a changed option takes effect at the next Create. DirectSound
// grants a control only when it was requested at creation, so SetPan and SetFrequency depend on
// these flags.
DWORD CDSBuffer::GetCreationFlags(bool notify) {
  const CSoundBufferOptions& options = GetSoundBufferOptions();
  DWORD flags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;
  if (options.GetPanControl()) flags |= DSBCAPS_CTRLPAN;
  if (options.GetFrequencyControl()) flags |= DSBCAPS_CTRLFREQUENCY;
  if (!options.GetHardware()) flags |= DSBCAPS_LOCSOFTWARE;
  if (options.GetGlobalFocus()) flags |= DSBCAPS_GLOBALFOCUS;
  if (notify) flags |= DSBCAPS_CTRLPOSITIONNOTIFY;
  return flags;
}

bool CDSBuffer::Create(const WAVEFORMATEX* format, DWORD bytes, bool notify) {
  CCriticalLock lock(&m_Lock);
  // The old buffer goes before the arguments are checked, so a Create that fails leaves no buffer
  // at all.
  Release();
  if (m_Device == nullptr || m_Device->GetDirectSound() == nullptr || format == nullptr) return false;
  // The descriptor's format pointer is not const, so it gets a local copy that lives through the
  // call.
  WAVEFORMATEX copy = *format;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = GetCreationFlags(notify);
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &copy;
  if (m_Device->GetDirectSound()->CreateSoundBuffer(&desc, &m_Buffer, nullptr) != 0) {
    m_Buffer = nullptr;
    return false;
  }
  if (notify) {
    void* object = nullptr;
    // Failure here does not fail Create: m_Notify stays null, so a caller that asked for
    // notifications must check GetNotify. On success the interface holds its own reference, which
    // Release gives back separately.
    if (m_Buffer->QueryInterface(IID_IDirectSoundNotify, &object) >= 0) m_Notify = static_cast<IDirectSoundNotify*>(object);
  }
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  // Compares with 1 because a lost buffer answers -1, which a plain truth test would take for
  // success. Locking from offset 0 for the full length does not wrap, so the first part covers the
  // whole buffer.
  if (Lock(0, bytes, &first, &firstBytes, &second, &secondBytes) != 1) {
    Release();
    return false;
  }
  std::memset(first, 0, firstBytes);
  if (!Unlock(first, firstBytes, second, secondBytes)) {
    Release();
    return false;
  }
  return true;
}

// Sets both pointers to null, so a second call does nothing and IsCreated turns false.
void CDSBuffer::Release() {
  CCriticalLock lock(&m_Lock);
  if (m_Notify != nullptr) m_Notify->Release();
  m_Notify = nullptr;
  if (m_Buffer != nullptr) m_Buffer->Release();
  m_Buffer = nullptr;
}

// The check comes first in the && so that a missing buffer is never dereferenced. The bool answer
// does not tell a lost buffer from other failures; this holds for the setters and getters below as
// well.
bool CDSBuffer::SetFormat(const WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->SetFormat(format) == 0;
}

bool CDSBuffer::GetFormat(WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->GetFormat(format, sizeof(WAVEFORMATEX), nullptr) == 0;
}

bool CDSBuffer::SetVolume(LONG volume) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->SetVolume(volume) == 0;
}

bool CDSBuffer::GetVolume(LONG* volume) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->GetVolume(volume) == 0;
}

bool CDSBuffer::SetPan(LONG pan) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->SetPan(pan) == 0;
}

bool CDSBuffer::GetPan(LONG* pan) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->GetPan(pan) == 0;
}

bool CDSBuffer::SetFrequency(DWORD frequency) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->SetFrequency(frequency) == 0;
}

bool CDSBuffer::GetFrequency(DWORD* frequency) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->GetFrequency(frequency) == 0;
}

bool CDSBuffer::SetCurrentPosition(DWORD position) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->SetCurrentPosition(position) == 0;
}

bool CDSBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->GetCurrentPosition(play, write) == 0;
}

int CDSBuffer::Play(bool loop) {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated()) return 0;
  // 1 means playing, -1 means that the buffer is lost and needs Restore before another try, and 0
  // is any other failure.
  return _Three(m_Buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0));
}

bool CDSBuffer::Stop() {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->Stop() == 0;
}

bool CDSBuffer::StopFadingOut(const LONG* volumes, DWORD count) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && platform::StopWithFadeOut(m_Buffer, volumes, count) == 0;
}

// m_Lock is held for this call and not until Unlock. The caller must hand the returned pointers
// and sizes back to Unlock, and must not let the buffer be released in between.
int CDSBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes) {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated()) return 0;
  return _Three(m_Buffer->Lock(offset, bytes, first, firstBytes, second, secondBytes, 0));
}

bool CDSBuffer::Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->Unlock(first, firstBytes, second, secondBytes) == 0;
}

int CDSBuffer::GetStatus(DWORD* status) {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated() || status == nullptr) return 0;
  if (m_Buffer->GetStatus(status) != 0) return 0;
  // A lost buffer still answers the query with success, so the loss has to be read from the status
  // bits.
  return (*status & DSBSTATUS_BUFFERLOST) ? -1 : 1;
}

// DirectSound gives back the memory but not the sound in it, so after a 1 the caller has to write
// the data again.
int CDSBuffer::Restore() {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated()) return 0;
  return _Three(m_Buffer->Restore());
}

bool CDSPrimaryBuffer::Create(const WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Lock);
  Release();
  if (m_Device == nullptr || m_Device->GetDirectSound() == nullptr) return false;
  // DirectSound wants a primary buffer described with no size and no format, so both stay zero
  // here and the format is set once the buffer exists.
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
  if (m_Device->GetDirectSound()->CreateSoundBuffer(&desc, &m_Buffer, nullptr) != 0) {
    m_Buffer = nullptr;
    return false;
  }
  if (!SetFormat(format)) {
    Release();
    return false;
  }
  return true;
}
