#include "engine/sound/DSBuffer.h"

#include "engine/sound/DirectSound.h"

CDSBuffer::CDSBuffer(CDirectSound* device) : m_Device(device) {}

CDSBuffer::~CDSBuffer() {
  CCriticalLock lock(&m_Lock);
  Release();
}

bool CDSBuffer::IsCreated() {
  CCriticalLock lock(&m_Lock);
  return m_Device != nullptr && m_Buffer != nullptr;
}

void CDSBuffer::Release() {
  CCriticalLock lock(&m_Lock);
  if (m_Buffer != nullptr) m_Buffer->Release();
  m_Buffer = nullptr;
}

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

int CDSBuffer::Play(bool loop) {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated()) return 0;
  return _Three(m_Buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0));
}

bool CDSBuffer::Stop() {
  CCriticalLock lock(&m_Lock);
  return IsCreated() && m_Buffer->Stop() == 0;
}

int CDSBuffer::GetStatus(DWORD* status) {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated() || status == nullptr) return 0;
  if (m_Buffer->GetStatus(status) != 0) return 0;
  return (*status & DSBSTATUS_BUFFERLOST) ? -1 : 1;
}

int CDSBuffer::Restore() {
  CCriticalLock lock(&m_Lock);
  if (!IsCreated()) return 0;
  return _Three(m_Buffer->Restore());
}

bool CDSPrimaryBuffer::Create(const WAVEFORMATEX* format) {
  CCriticalLock lock(&m_Lock);
  Release();
  if (m_Device == nullptr || m_Device->GetDirectSound() == nullptr) return false;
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
