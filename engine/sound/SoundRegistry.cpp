/*
 * Keeps raw pointers to sound objects, each paired with the device it reported when registered,
 * and closes, restores or counts those of one device under a single lock. It owns none of them, so
 * an object must unregister before it is destroyed.
 */
#include "engine/sound/SoundRegistry.h"

#include <algorithm>

#include "engine/foundation/Singleton.h"
#include "engine/sound/SoundObject.h"

CSoundRegistry& GetSoundRegistry() { return EngineSingleton<CSoundRegistry>(); }

void CSoundRegistry::Register(CSoundObject* object) {
  CCriticalLock lock(&m_Lock);
  m_Objects.emplace_back(object->GetDevice(), object);
}

void CSoundRegistry::Unregister(CSoundObject* object) {
  CCriticalLock lock(&m_Lock);
  // An object that is not in the list is ignored.
  auto it = std::find_if(m_Objects.begin(), m_Objects.end(), [object](const auto& p) { return p.second == object; });
  if (it != m_Objects.end()) m_Objects.erase(it);
}

void CSoundRegistry::CloseAll(CDirectSound* device) {
  CCriticalLock lock(&m_Lock);
  // Close runs inside the loop with the lock held, so it must not register or unregister an
  // object: changing m_Objects here would invalidate the iteration.
  for (const auto& [owner, object] : m_Objects)
    if (owner == device) object->Close();
}

void CSoundRegistry::RestoreAll(CDirectSound* device) {
  CCriticalLock lock(&m_Lock);
  for (const auto& [owner, object] : m_Objects)
    if (owner == device) object->Restore();
}

size_t CSoundRegistry::GetCount(CDirectSound* device) {
  CCriticalLock lock(&m_Lock);
  return static_cast<size_t>(
      std::count_if(m_Objects.begin(), m_Objects.end(), [device](const auto& p) { return p.first == device; }));
}
