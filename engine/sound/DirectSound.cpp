/*
 * Opens a DirectSound device for a window, records its capabilities, starts a primary buffer where
 * the cooperative level allows it, and gives everything back in reverse order. The manager keeps
 * the devices in a locked list and finds them by window handle. Opening a device also sets the
 * shared hardware option for sound buffers, so the device opened last decides it.
 */
#include "engine/sound/DirectSound.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/ComInitialize.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Singleton.h"
#include "engine/sound/SoundBufferOptions.h"
#include "engine/sound/SoundRegistry.h"

// A constructor cannot return the failure, so it is only logged; _Initialize leaves m_DirectSound
// null on each failing path, and the manager tests that.
CDirectSound::CDirectSound(HWND window, const WAVEFORMATEX* primaryFormat) : m_hWnd(window) {
  if (!_Initialize(primaryFormat)) DebugPrintf("CDirectSound::CDirectSound() DirectSound作成に失敗しました");
}

CDirectSound::~CDirectSound() { _Release(); }

void CDirectSound::GetCaps(DSCAPS* out) const {
  if (out != nullptr) *out = m_Caps;
}

bool CDirectSound::SetCooperativeLevel(DWORD level) {
  if (m_DirectSound == nullptr) return false;
  return m_DirectSound->SetCooperativeLevel(m_hWnd, level) == 0;
}

bool CDirectSound::_Initialize(const WAVEFORMATEX* primaryFormat) {
  if (!ComInitialize()) return false;
  m_ComEntered = true;
  // The platform's class factory stands where the system's CoCreateInstance would.
  if (FAILED(DirectSoundCreateInstance(&m_DirectSound))) {
    m_DirectSound = nullptr;
    DebugPrintf("CDirectSound::_Initialize() CoCreateInstanceに失敗しました");
    ComUninitialize();
    m_ComEntered = false;
    return false;
  }
  if (m_DirectSound->Initialize(nullptr) != 0) {
    DebugPrintf("CDirectSound::_Initialize() Initializeに失敗しました");
    _Release();
    return false;
  }
  std::memset(&m_Caps, 0, sizeof m_Caps);
  // GetCaps needs dwSize filled in beforehand. If the call fails, the whole record is zeroed
  // again, so the test below finds no flags and the hardware option becomes 0.
  m_Caps.dwSize = sizeof(DSCAPS);
  if (FAILED(m_DirectSound->GetCaps(&m_Caps))) std::memset(&m_Caps, 0, sizeof m_Caps);
  // Both secondary buffer flags are required, and more than 16 hardware mixing buffers: a device
  // reporting 16 gives 0, one reporting 17 gives 1.
  bool hardware = (m_Caps.dwFlags & DSCAPS_SECONDARY16BIT) && (m_Caps.dwFlags & DSCAPS_SECONDARYSTEREO) &&
                  m_Caps.dwMaxHwMixingAllBuffers > 16;
  GetSoundBufferOptions().SetHardware(hardware ? 1 : 0);
  // Priority level comes first because setting the primary buffer's format requires it. If the
  // level or the buffer is refused, the device falls back to DSSCL_NORMAL and still counts as
  // opened, so GetPrimaryBuffer can be null on a working device.
  if (m_DirectSound->SetCooperativeLevel(m_hWnd, DSSCL_PRIORITY) == 0) {
    if (_CreatePrimaryBuffer(primaryFormat)) return true;
    DebugPrintf("CDirectSound::_Initialize() PrimaryBuffer作成に失敗しました");
  } else {
    DebugPrintf("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_PRIORITY)に失敗しました");
  }
  if (m_DirectSound->SetCooperativeLevel(m_hWnd, DSSCL_NORMAL) == 0) return true;
  DebugPrintf("CDirectSound::_Initialize() SetCooperativeLevel(DSSCL_NORMAL)に失敗しました");
  _Release();
  return false;
}

bool CDirectSound::_CreatePrimaryBuffer(const WAVEFORMATEX* format) {
  _ReleasePrimaryBuffer();
  // 16-bit stereo PCM: 2 channels x 2 bytes make a block of 4, and 44100 x 4 gives 176400 bytes a
  // second.
  static const WAVEFORMATEX kDefault{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  m_Primary = new CDSPrimaryBuffer(this);
  if (!m_Primary->Create(format != nullptr ? format : &kDefault)) {
    m_Primary->Release();
    delete m_Primary;
    m_Primary = nullptr;
    return false;
  }
  // A buffer that was created but does not play is kept; only the log tells.
  if (m_Primary->Play(true) != 1) DebugPrintf("CDirectSound::_CreatePrimaryBuffer() プライマリバッファ再生失敗");
  return true;
}

void CDirectSound::_ReleasePrimaryBuffer() {
  if (m_Primary == nullptr) return;
  m_Primary->Stop();
  m_Primary->Release();
  delete m_Primary;
  m_Primary = nullptr;
}

// The primary buffer was made from the device, so it goes first, and COM is left only after the
// last interface is released. Members are cleared on the way, which lets the destructor run this
// again after a failed _Initialize.
void CDirectSound::_Release() {
  _ReleasePrimaryBuffer();
  if (m_DirectSound != nullptr) {
    m_DirectSound->SetCooperativeLevel(m_hWnd, DSSCL_NORMAL);
    m_DirectSound->Release();
    m_DirectSound = nullptr;
  }
  // Only a thread that entered COM here leaves it, so a failed entry is not paid back twice.
  if (m_ComEntered) {
    ComUninitialize();
    m_ComEntered = false;
  }
}

CDirectSoundManager& GetDirectSoundManager() { return EngineSingleton<CDirectSoundManager>(); }

CDirectSoundManager::~CDirectSoundManager() {
  CCriticalLock lock(&m_Lock);
  if (!m_Devices.empty()) {
    DebugPrintf("CDirectSoundManager::~CDirectSoundManager() DirectSoundが解放されずにいるものがあります");
    for (CDirectSound* device : m_Devices) delete device;
    m_Devices.clear();
  }
}

bool CDirectSoundManager::Initialize(HWND window, const WAVEFORMATEX* primaryFormat) {
  // Held across the construction too, so two threads cannot both find the window free and open a
  // device for it.
  CCriticalLock lock(&m_Lock);
  for (CDirectSound* device : m_Devices)
    if (device->GetHWnd() == window) {
      DebugPrintf("CDirectSoundManager::Initialize() hWndにDirectSoundが複数作成されようとしました");
      return false;
    }
  auto* device = new CDirectSound(window, primaryFormat);
  if (device->GetDirectSound() == nullptr) {
    delete device;
    return false;
  }
  m_Devices.push_back(device);
  return true;
}

CDirectSound* CDirectSoundManager::Get(HWND window) {
  CCriticalLock lock(&m_Lock);
  for (CDirectSound* device : m_Devices)
    if (device->GetHWnd() == window) return device;
  return nullptr;
}

void CDirectSoundManager::Finalize(HWND window) {
  CCriticalLock lock(&m_Lock);
  auto it = std::find_if(m_Devices.begin(), m_Devices.end(), [window](CDirectSound* d) { return d->GetHWnd() == window; });
  if (it == m_Devices.end()) return;
  // The registry closes the device's sounds while the device still exists; deleting it first would
  // leave them using a dead object.
  GetSoundRegistry().CloseAll(*it);
  delete *it;
  m_Devices.erase(it);
}

size_t CDirectSoundManager::GetCount() {
  CCriticalLock lock(&m_Lock);
  return m_Devices.size();
}
