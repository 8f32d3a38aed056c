/*
 * Builds a playing sound in nested layers: the holder owns a proxy, the proxy owns an object bound
 * to its window's device, and the object owns the static or streaming sound. An open travels down
 * creating each layer, and a failure below makes each layer above drop what it had created as the
 * false answer climbs back. The other calls pass straight down, and a layer with nothing inside
 * answers false, 0 or an empty string. A reopen builds new inner layers, and nothing here carries
 * volume, pan or frequency over to them.
 */
#include "engine/sound/SoundObject.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/sound/DirectSound.h"
#include "engine/sound/SoundFile.h"
#include "engine/sound/SoundRegistry.h"
#include "engine/sound/WaveSoundDS.h"
#include "engine/sound/WaveSoundDSStream.h"

// Registration comes before any open, so whoever finds the object in the registry may meet it
// without a sound; the null checks in the methods below cover that.
CSoundObject::CSoundObject(CDirectSound* device) : m_Device(device) { GetSoundRegistry().Register(this); }

CSoundObject::~CSoundObject() {
  // Leaves the registry before the sound is released, so the registry does not list an object that
  // is being torn down.
  GetSoundRegistry().Unregister(this);
  m_Sound.reset();
}

bool CSoundObject::Open(const char* name) {
  Close();
  // Opened once, to measure the length, and then handed on already open to the chosen sound. It is
  // a local, so the sound must not use the pointer after OpenFile returns.
  CSoundFile file;
  if (!file.Open(name)) return false;
  // A file of exactly 4000 ms streams; one of 3999 ms is static.
  m_IsStream = file.GetLengthMs() >= kStreamFromMs;
  if (m_IsStream)
    m_Sound = std::make_unique<CWaveSoundDSStream>(m_Device);
  else
    m_Sound = std::make_unique<CWaveSoundDS>(m_Device);
  if (!m_Sound->OpenFile(name, &file)) {
    // Also clears m_IsStream, which was set before the open could fail.
    Close();
    return false;
  }
  return true;
}

void CSoundObject::Close() {
  if (m_Sound != nullptr) m_Sound->Close();
  m_Sound.reset();
  m_IsStream = false;
}

bool CSoundObject::Play(bool loop, int position) { return m_Sound && m_Sound->Play(loop, position); }
bool CSoundObject::Stop() { return m_Sound && m_Sound->Stop(); }
bool CSoundObject::Pause() { return m_Sound && m_Sound->Pause(); }
bool CSoundObject::Replay() { return m_Sound && m_Sound->Replay(); }
bool CSoundObject::SetPosition(int ms) { return m_Sound && m_Sound->SetPosition(ms); }
int CSoundObject::GetPosition() { return m_Sound ? m_Sound->GetPosition() : 0; }
// No layer here checks ranges: a volume, pan, position or frequency reaches the inner sound as
// given.
bool CSoundObject::SetVolume(int volume) { return m_Sound && m_Sound->SetVolume(volume); }
// The 0 given without a sound is also the value of full volume, so it does not tell whether a
// sound is open.
int CSoundObject::GetVolume() { return m_Sound ? m_Sound->GetVolume() : 0; }
bool CSoundObject::SetPan(int pan) { return m_Sound && m_Sound->SetPan(pan); }
int CSoundObject::GetPan() { return m_Sound ? m_Sound->GetPan() : 0; }
bool CSoundObject::SetFrequency(int frequency) { return m_Sound && m_Sound->SetFrequency(frequency); }
int CSoundObject::GetFrequency() { return m_Sound ? m_Sound->GetFrequency() : 0; }
bool CSoundObject::IsPlaying() { return m_Sound && m_Sound->IsPlaying(); }
bool CSoundObject::IsPaused() { return m_Sound && m_Sound->IsPaused(); }
bool CSoundObject::IsLooping() { return m_Sound && m_Sound->IsLooping(); }
int CSoundObject::GetLength() { return m_Sound ? m_Sound->GetLength() : 0; }
std::string CSoundObject::GetName() { return m_Sound ? m_Sound->GetName() : std::string(); }
bool CSoundObject::Restore() { return m_Sound && m_Sound->Restore(); }

bool CSoundProxy::Open(const char* name) {
  Close();
  // Looked up at every open and not kept in the proxy. The object stores it as a plain pointer for
  // its whole life and does not own it.
  CDirectSound* device = GetDirectSoundManager().Get(m_hWnd);
  if (device == nullptr) return false;
  m_Object = std::make_unique<CSoundObject>(device);
  if (!m_Object->Open(name)) {
    // Destroys the object as well, which takes it out of the registry again.
    Close();
    return false;
  }
  return true;
}

void CSoundProxy::Close() {
  if (m_Object != nullptr) m_Object->Close();
  m_Object.reset();
}

bool CSoundProxy::Play(bool loop, int position) { return m_Object && m_Object->Play(loop, position); }
bool CSoundProxy::Stop() { return m_Object && m_Object->Stop(); }
bool CSoundProxy::Pause() { return m_Object && m_Object->Pause(); }
bool CSoundProxy::Replay() { return m_Object && m_Object->Replay(); }
bool CSoundProxy::SetPosition(int ms) { return m_Object && m_Object->SetPosition(ms); }
int CSoundProxy::GetPosition() { return m_Object ? m_Object->GetPosition() : 0; }
bool CSoundProxy::SetVolume(int volume) { return m_Object && m_Object->SetVolume(volume); }
int CSoundProxy::GetVolume() { return m_Object ? m_Object->GetVolume() : 0; }
bool CSoundProxy::SetPan(int pan) { return m_Object && m_Object->SetPan(pan); }
int CSoundProxy::GetPan() { return m_Object ? m_Object->GetPan() : 0; }
bool CSoundProxy::SetFrequency(int frequency) { return m_Object && m_Object->SetFrequency(frequency); }
int CSoundProxy::GetFrequency() { return m_Object ? m_Object->GetFrequency() : 0; }
bool CSoundProxy::IsPlaying() { return m_Object && m_Object->IsPlaying(); }
bool CSoundProxy::IsPaused() { return m_Object && m_Object->IsPaused(); }
bool CSoundProxy::IsLooping() { return m_Object && m_Object->IsLooping(); }
int CSoundProxy::GetLength() { return m_Object ? m_Object->GetLength() : 0; }
std::string CSoundProxy::GetName() { return m_Object ? m_Object->GetName() : std::string(); }
// The forwarding of Restore ends here: the holder has none, so its users have to go through
// GetProxy.
bool CSoundProxy::Restore() { return m_Object && m_Object->Restore(); }

// The window is read once. A later change reaches the holder only through SetWindow.
CSoundHolder::CSoundHolder() : m_hWnd(CAppManager::GetHWnd()) {}

bool CSoundHolder::Open(const char* name) {
  Close();
  // The proxy copies the window, so SetWindow on an open sound does not move it to another device.
  m_Proxy = std::make_unique<CSoundProxy>(m_hWnd);
  if (!m_Proxy->Open(name)) {
    // Without this a failed open would leave an empty proxy behind, and HasSound, which only tests
    // the pointer, would answer true.
    Close();
    return false;
  }
  return true;
}

void CSoundHolder::Close() {
  if (m_Proxy != nullptr) m_Proxy->Close();
  m_Proxy.reset();
}

bool CSoundHolder::Play(bool loop, int position) { return m_Proxy && m_Proxy->Play(loop, position); }
bool CSoundHolder::Stop() { return m_Proxy && m_Proxy->Stop(); }
bool CSoundHolder::Pause() { return m_Proxy && m_Proxy->Pause(); }
bool CSoundHolder::Replay() { return m_Proxy && m_Proxy->Replay(); }
bool CSoundHolder::SetPosition(int ms) { return m_Proxy && m_Proxy->SetPosition(ms); }
int CSoundHolder::GetPosition() { return m_Proxy ? m_Proxy->GetPosition() : 0; }
bool CSoundHolder::SetVolume(int volume) { return m_Proxy && m_Proxy->SetVolume(volume); }
int CSoundHolder::GetVolume() { return m_Proxy ? m_Proxy->GetVolume() : 0; }
bool CSoundHolder::SetPan(int pan) { return m_Proxy && m_Proxy->SetPan(pan); }
int CSoundHolder::GetPan() { return m_Proxy ? m_Proxy->GetPan() : 0; }
bool CSoundHolder::SetFrequency(int frequency) { return m_Proxy && m_Proxy->SetFrequency(frequency); }
int CSoundHolder::GetFrequency() { return m_Proxy ? m_Proxy->GetFrequency() : 0; }
// False means either a sound that is not playing or no sound at all; HasSound tells the two apart.
bool CSoundHolder::IsPlaying() { return m_Proxy && m_Proxy->IsPlaying(); }
bool CSoundHolder::IsPaused() { return m_Proxy && m_Proxy->IsPaused(); }
bool CSoundHolder::IsLooping() { return m_Proxy && m_Proxy->IsLooping(); }
int CSoundHolder::GetLength() { return m_Proxy ? m_Proxy->GetLength() : 0; }
// Returned by value, so the text stays valid after the sound is closed.
std::string CSoundHolder::GetName() { return m_Proxy ? m_Proxy->GetName() : std::string(); }
