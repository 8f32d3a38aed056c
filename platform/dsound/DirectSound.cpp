#include "platform/dsound/DirectSound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/window/Window.h"

namespace platform {
namespace {

std::mutex g_faultLock;
testing::DirectSoundFaults g_faults;
std::atomic<int> g_liveDevices{0};
std::atomic<bool> g_playing{false};
std::atomic<int> g_lastRate{0}, g_lastChannels{0}, g_lastBits{0};

testing::DirectSoundFaults Faults() {
  std::lock_guard<std::mutex> guard(g_faultLock);
  return g_faults;
}

bool ValidPcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 4000 &&
         f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

class Device;

// The primary buffer: the device's output format and its running state. It holds no samples
// of its own; the device mixes its sources straight into SDL's buffer.
class PrimaryBuffer final : public platform::ComObject<IDirectSoundBuffer> {
 public:
  explicit PrimaryBuffer(Device* device) : m_device(device) {}
  ~PrimaryBuffer() override = default;
  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
  HRESULT GetVolume(LONG* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    *volume = m_volume;
    return DS_OK;
  }
  HRESULT GetPan(LONG* pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    *pan = 0;
    return DS_OK;
  }
  HRESULT GetFrequency(LPDWORD) override { return DSERR_INVALIDCALL; }
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    m_volume = volume;
    return DS_OK;
  }
  HRESULT SetPan(LONG) override { return DSERR_INVALIDCALL; }
  HRESULT SetFrequency(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

  void Detach() { m_device = nullptr; }

 protected:
  // The device forgets its primary buffer before the buffer goes.
  void FinalRelease() override;

 private:
  Device* m_device;
  LONG m_volume = 0;
};

class Device final : public platform::ComObject<IDirectSound> {
 public:
  Device() { ++g_liveDevices; }
  ~Device() override;

  HRESULT Initialize(LPCGUID) override {
    if (m_audio != 0) return DSERR_ALREADYINITIALIZED;
    if (Faults().failInitialize) return DSERR_NODRIVER;
    if (!InitAudio()) return DSERR_NODRIVER;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};  // the system's default primary format
    return Open(format) ? DS_OK : DSERR_NODRIVER;
  }

  HRESULT GetCaps(LPDSCAPS caps) override {
    if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    if (m_audio == 0) return DSERR_UNINITIALIZED;
    testing::DirectSoundFaults faults = Faults();
    std::memset(caps, 0, sizeof(DSCAPS));
    caps->dwSize = sizeof(DSCAPS);
    // A software-mixed device: every format, no hardware buffers.
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                    DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT | faults.extraCapsFlags;
    caps->dwMinSecondarySampleRate = 4000;
    caps->dwMaxSecondarySampleRate = 192000;
    caps->dwPrimaryBuffers = 1;
    caps->dwMaxHwMixingAllBuffers = faults.hardwareBuffers;
    caps->dwMaxHwMixingStaticBuffers = faults.hardwareBuffers;
    caps->dwMaxHwMixingStreamingBuffers = faults.hardwareBuffers;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (m_audio == 0) return DSERR_UNINITIALIZED;
    if (!IsWindow(window) || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    testing::DirectSoundFaults faults = Faults();
    if (level == DSSCL_PRIORITY && faults.refusePriority) return DSERR_ALLOCATED;
    if (level == DSSCL_NORMAL && faults.refuseNormal) return DSERR_ALLOCATED;
    m_level = level;
    return DS_OK;
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) override {
    if (buffer == nullptr || desc == nullptr || outer != nullptr || desc->dwSize != sizeof(DSBUFFERDESC))
      return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (m_audio == 0) return DSERR_UNINITIALIZED;
    if (m_level == 0) return DSERR_PRIOLEVELNEEDED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
      if (Faults().failPrimary) return DSERR_ALLOCATED;
      if (m_primary != nullptr) {
        m_primary->AddRef();
        *buffer = m_primary;
        return DS_OK;
      }
      m_primary = new PrimaryBuffer(this);
      *buffer = m_primary;
      return DS_OK;
    }
    // Secondary buffers come with the mixer.
    return DSERR_UNSUPPORTED;
  }

  // Primary buffer side.
  void PrimaryGone() { m_primary = nullptr; }
  DWORD Level() const { return m_level; }
  const WAVEFORMATEX& Format() const { return m_format; }
  bool Running() const { return m_running; }

  bool Open(const WAVEFORMATEX& format) {
    Close();
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = 1024;
    want.callback = &Device::Callback;
    want.userdata = this;
    m_audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_audio == 0) {
      std::fprintf(stderr, "velmora: cannot open the audio device (%s)\n", SDL_GetError());
      return false;
    }
    m_format = format;
    m_spec = have;
    g_lastRate = have.freq;
    g_lastChannels = have.channels;
    g_lastBits = SDL_AUDIO_BITSIZE(have.format);
    if (m_running) SDL_PauseAudioDevice(m_audio, 0);
    return true;
  }

  void SetRunning(bool running) {
    m_running = running;
    if (m_audio != 0) SDL_PauseAudioDevice(m_audio, running ? 0 : 1);
    g_playing = running;
  }

  void AddSource(AudioMixSource* source) {
    std::lock_guard<std::mutex> guard(m_sourceLock);
    m_sources.push_back(source);
  }
  void RemoveSource(AudioMixSource* source) {
    std::lock_guard<std::mutex> guard(m_sourceLock);
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
  }

 private:

  static bool InitAudio() {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    // A machine without sound still runs every sound's logic, silently.
    std::fprintf(stderr, "velmora: no audio device (%s); sound is silent\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }

  void Close() {
    if (m_audio != 0) {
      SDL_CloseAudioDevice(m_audio);
      m_audio = 0;
    }
  }

  static void Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<Device*>(user);
    int channels = self->m_spec.channels;
    bool eightBit = SDL_AUDIO_BITSIZE(self->m_spec.format) == 8;
    int bytesPerSample = eightBit ? 1 : 2;
    int frames = length / (bytesPerSample * channels);
    std::lock_guard<std::mutex> guard(self->m_sourceLock);
    if (self->m_sources.empty()) {
      std::memset(stream, eightBit ? 0x80 : 0, static_cast<size_t>(length));
      return;
    }
    self->m_mix.assign(static_cast<size_t>(frames) * 2, 0);
    for (AudioMixSource* source : self->m_sources) source->MixInto(self->m_mix.data(), frames, self->m_spec.freq);
    for (int i = 0; i < frames; ++i) {
      for (int c = 0; c < channels; ++c) {
        int32_t v = channels == 2 ? self->m_mix[i * 2 + c] : (self->m_mix[i * 2] + self->m_mix[i * 2 + 1]) / 2;
        v = std::clamp(v, -32768, 32767);
        if (eightBit)
          stream[i * channels + c] = static_cast<Uint8>((v >> 8) + 128);
        else
          reinterpret_cast<int16_t*>(stream)[i * channels + c] = static_cast<int16_t>(v);
      }
    }
  }

  SDL_AudioDeviceID m_audio = 0;
  SDL_AudioSpec m_spec{};
  WAVEFORMATEX m_format{};
  DWORD m_level = 0;
  bool m_running = false;
  PrimaryBuffer* m_primary = nullptr;
  std::mutex m_sourceLock;
  std::vector<AudioMixSource*> m_sources;
  std::vector<int32_t> m_mix;
};

Device::~Device() {
  if (m_primary != nullptr) m_primary->Detach();
  Close();
  if (m_running) g_playing = false;
  --g_liveDevices;
}

void PrimaryBuffer::FinalRelease() {
  if (m_device != nullptr) m_device->PrimaryGone();
  delete this;
}

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  if (m_device == nullptr) return DSERR_BUFFERLOST;
  if (format == nullptr) {
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  *format = m_device->Format();
  if (written) *written = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  if (m_device == nullptr) return DSERR_BUFFERLOST;
  *status = m_device->Running() ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::Play(DWORD, DWORD, DWORD flags) {
  if (m_device == nullptr) return DSERR_BUFFERLOST;
  if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;  // a primary buffer only loops
  if (Faults().failPrimaryPlay) return DSERR_INVALIDCALL;
  m_device->SetRunning(true);
  return DS_OK;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format) {
  if (m_device == nullptr) return DSERR_BUFFERLOST;
  if (format == nullptr || !ValidPcm(*format)) return DSERR_BADFORMAT;
  if (m_device->Level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  return m_device->Open(*format) ? DS_OK : DSERR_BADFORMAT;
}

HRESULT PrimaryBuffer::Stop() {
  if (m_device == nullptr) return DSERR_BUFFERLOST;
  m_device->SetRunning(false);
  return DS_OK;
}

}  // namespace

void AddAudioMixSource(IDirectSound* device, AudioMixSource* source) {
  if (device != nullptr && source != nullptr) static_cast<Device*>(device)->AddSource(source);
}

void RemoveAudioMixSource(IDirectSound* device, AudioMixSource* source) {
  if (device != nullptr && source != nullptr) static_cast<Device*>(device)->RemoveSource(source);
}

namespace testing {

void SetDirectSoundFaults(const DirectSoundFaults& faults) {
  std::lock_guard<std::mutex> guard(g_faultLock);
  g_faults = faults;
}

int LiveDirectSoundDevices() { return g_liveDevices; }

bool IsAudioDevicePlaying() { return g_playing; }

void GetAudioDeviceFormat(int* rate, int* channels, int* bits) {
  if (rate) *rate = g_lastRate;
  if (channels) *channels = g_lastChannels;
  if (bits) *bits = g_lastBits;
}

}  // namespace testing
}  // namespace platform

HRESULT DirectSoundCreateInstance(LPDIRECTSOUND* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (platform::Faults().failCreate) return E_FAIL;
  *out = new platform::Device;
  return S_OK;
}

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND* out, void* outer) {
  if (outer != nullptr) return DSERR_INVALIDPARAM;
  HRESULT hr = DirectSoundCreateInstance(out);
  if (FAILED(hr)) return hr;
  hr = (*out)->Initialize(device);
  if (hr != DS_OK) {
    (*out)->Release();
    *out = nullptr;
  }
  return hr;
}
