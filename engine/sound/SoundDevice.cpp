#include "engine/sound/SoundDevice.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/sound/DirectSound.h"

CSoundDevice::CSoundDevice() : m_hWnd(CAppManager::GetHWnd()) {
  // Without a device the game runs silent; the manager has logged why.
  GetDirectSoundManager().Initialize(m_hWnd, nullptr);
  CAppManager::SetSoundDevice(this, 0);
}

CSoundDevice::~CSoundDevice() {
  CAppManager::UnsetSoundDevice(this);
  GetDirectSoundManager().Finalize(m_hWnd);
}
