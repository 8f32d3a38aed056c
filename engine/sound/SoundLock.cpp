/*
 * Runs the CSoundHolder operations under the sound's own lock, so a call from another thread waits
 * until the whole operation is finished, an Open with its file access included.
 */
#include "engine/sound/SoundLock.h"

// Closes under the lock here, because m_Lock is already gone when the base destructor runs.
CSoundLock::~CSoundLock() {
  CCriticalLock lock(&m_Lock);
  CSoundHolder::Close();
}

// Expands to two statements, so it has to be the whole body of a function. The lock is released
// only after the return value is built, which keeps the copying of a returned string inside it.
#define VELMORA_LOCKED(expression)  \
  CCriticalLock lock(&m_Lock);      \
  return expression

// The base Open calls the virtual Close, which arrives at the locked override below, so the lock
// must let the same thread enter twice.
bool CSoundLock::Open(const char* name) { VELMORA_LOCKED(CSoundHolder::Open(name)); }
void CSoundLock::Close() { VELMORA_LOCKED(CSoundHolder::Close()); }
bool CSoundLock::Play(bool loop, int position) { VELMORA_LOCKED(CSoundHolder::Play(loop, position)); }
bool CSoundLock::Stop() { VELMORA_LOCKED(CSoundHolder::Stop()); }
bool CSoundLock::Pause() { VELMORA_LOCKED(CSoundHolder::Pause()); }
bool CSoundLock::Replay() { VELMORA_LOCKED(CSoundHolder::Replay()); }
bool CSoundLock::SetPosition(int ms) { VELMORA_LOCKED(CSoundHolder::SetPosition(ms)); }
int CSoundLock::GetPosition() { VELMORA_LOCKED(CSoundHolder::GetPosition()); }
bool CSoundLock::SetVolume(int volume) { VELMORA_LOCKED(CSoundHolder::SetVolume(volume)); }
int CSoundLock::GetVolume() { VELMORA_LOCKED(CSoundHolder::GetVolume()); }
bool CSoundLock::SetPan(int pan) { VELMORA_LOCKED(CSoundHolder::SetPan(pan)); }
int CSoundLock::GetPan() { VELMORA_LOCKED(CSoundHolder::GetPan()); }
bool CSoundLock::SetFrequency(int frequency) { VELMORA_LOCKED(CSoundHolder::SetFrequency(frequency)); }
int CSoundLock::GetFrequency() { VELMORA_LOCKED(CSoundHolder::GetFrequency()); }
bool CSoundLock::IsPlaying() { VELMORA_LOCKED(CSoundHolder::IsPlaying()); }
bool CSoundLock::IsPaused() { VELMORA_LOCKED(CSoundHolder::IsPaused()); }
bool CSoundLock::IsLooping() { VELMORA_LOCKED(CSoundHolder::IsLooping()); }
int CSoundLock::GetLength() { VELMORA_LOCKED(CSoundHolder::GetLength()); }
std::string CSoundLock::GetName() { VELMORA_LOCKED(CSoundHolder::GetName()); }
void CSoundLock::SetWindow(HWND window) { VELMORA_LOCKED(CSoundHolder::SetWindow(window)); }
bool CSoundLock::IsOpen() { VELMORA_LOCKED(HasSound()); }

#undef VELMORA_LOCKED
