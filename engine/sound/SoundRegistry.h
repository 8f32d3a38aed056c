// Every sound object with the device it plays on, so that a device's end closes its sounds.
#pragma once

#include <utility>
#include <vector>

#include "engine/foundation/CriticalSection.h"

class CDirectSound;
class CSoundObject;

class CSoundRegistry {
 public:
  CSoundRegistry() = default;
  CSoundRegistry(const CSoundRegistry&) = delete;
  CSoundRegistry& operator=(const CSoundRegistry&) = delete;

  void Register(CSoundObject* object);
  void Unregister(CSoundObject* object);
  void CloseAll(CDirectSound* device);
  void RestoreAll(CDirectSound* device);
  size_t GetCount(CDirectSound* device);

 private:
  std::vector<std::pair<CDirectSound*, CSoundObject*>> m_Objects;
  CCriticalSection m_Lock;
};

CSoundRegistry& GetSoundRegistry();
