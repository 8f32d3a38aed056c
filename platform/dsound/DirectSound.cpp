/*
 * Implements the DirectSound device and its primary buffer over a software mixer, with the calls
 * that let other sources join that mixer and the faults and counters tests use. A device must be
 * initialized and given a cooperative level before it makes buffers. Secondary buffers are created
 * on the device's mixer, while the primary buffer holds no sound and only sets the format and
 * running state of the one AudioOutput that pulls from the mixer. The output opens late, on the
 * first call that needs it. Each device guards its output with its own lock, and a process-wide
 * list ties devices to windows.
 */
#include "platform/dsound/DirectSound.h"

#include <algorithm>
#include <atomic>
#include <vector>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/dsound/AudioOutput.h"
#include "platform/dsound/DeviceHooks.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/SecondaryBuffer.h"
#include "platform/dsound/SharedMixer.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

std::mutex g_faultLock;
testing::DirectSoundFaults g_faults;
std::atomic<int> g_liveDevices{0};
// One flag for the process, not one per device: the latest SetRunning on any device sets it.
std::atomic<bool> g_playing{false};
// The format last asked for, recorded even when the output that opened is the silent one; all zero
// until the first open.
std::atomic<int> g_lastRate{0}, g_lastChannels{0}, g_lastBits{0};
std::atomic<int> g_openCount{0};
std::atomic<int> g_liveBuffers{0};
std::atomic<int> g_madeBuffers{0};

// Returns a copy, so a caller sees one consistent set and holds no lock while it acts on it.
testing::DirectSoundFaults Faults() {
  std::lock_guard<std::mutex> guard(g_faultLock);
  return g_faults;
}

// The block size must agree with the other fields: 2 channels of 16 bits need nBlockAlign 2 * 16 /
// 8 = 4, and any other value is refused.
bool ValidPcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 4000 &&
         f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

class Device;

// Live devices and the window each was made for, so another layer can mix into a window's device.
std::mutex g_deviceListLock;
// Plain pointers without references: the constructor adds the entry and the destructor erases it.
// The window stays null until SetCooperativeLevel names one.
std::vector<std::pair<Device*, HWND>> g_deviceList;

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
  // Not a reference, so the buffer does not keep its device alive. It turns null when the device
  // goes first, and the methods that need the device then answer DSERR_BUFFERLOST.
  Device* m_device;
  LONG m_volume = 0;
};

class Device final : public platform::ComObject<IDirectSound> {
 public:
  // Listed at once with no window, so Attach can already fall back on this device before a window
  // is set.
  Device() {
    ++g_liveDevices;
    std::lock_guard<std::mutex> guard(g_deviceListLock);
    g_deviceList.emplace_back(this, nullptr);
  }
  ~Device() override;

  HRESULT Initialize(LPCGUID) override {
    if (m_initialized) return DSERR_ALREADYINITIALIZED;
    if (Faults().failInitialize) return DSERR_NODRIVER;
    // Nothing is opened yet: the output opens once, at the format the primary buffer sets, or
    // at the default format when a secondary buffer comes first. Without an audio system (or
    // without a usable output device) the output is a silent clock, so this cannot fail.
    AudioOutput::InitSystem();
    m_initialized = true;
    return DS_OK;
  }

  HRESULT GetCaps(LPDSCAPS caps) override {
    if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    if (!m_initialized) return DSERR_UNINITIALIZED;
    testing::DirectSoundFaults faults = Faults();
    // Clears dwSize along with the rest, which is why it is written again below.
    std::memset(caps, 0, sizeof(DSCAPS));
    caps->dwSize = sizeof(DSCAPS);
    // A software-mixed device: every format, no hardware buffers.
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                    DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT | faults.extraCapsFlags;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    caps->dwMaxHwMixingAllBuffers = faults.hardwareBuffers;
    caps->dwMaxHwMixingStaticBuffers = faults.hardwareBuffers;
    caps->dwMaxHwMixingStreamingBuffers = faults.hardwareBuffers;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (!m_initialized) return DSERR_UNINITIALIZED;
    // Level 0 is refused here, so m_level == 0 can stand for "never set" in CreateSoundBuffer.
    if (!IsWindow(window) || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    testing::DirectSoundFaults faults = Faults();
    if (level == DSSCL_PRIORITY && faults.refusePriority) return DSERR_ALLOCATED;
    if (level == DSSCL_NORMAL && faults.refuseNormal) return DSERR_ALLOCATED;
    m_level = level;
    // Records the window under the list's lock, so Attach can find this device by it. A later call
    // with another window replaces the entry.
    std::lock_guard<std::mutex> guard(g_deviceListLock);
    for (auto& entry : g_deviceList)
      if (entry.first == this) entry.second = window;
    return DS_OK;
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) override {
    if (buffer == nullptr || desc == nullptr || outer != nullptr || desc->dwSize != sizeof(DSBUFFERDESC))
      return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!m_initialized) return DSERR_UNINITIALIZED;
    if (m_level == 0) return DSERR_PRIOLEVELNEEDED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
      if (Faults().failPrimary) return DSERR_ALLOCATED;
      // A device has one primary buffer at a time. A second request gets the same object with one
      // more reference, so a format set through either pointer is seen through both.
      std::lock_guard<std::mutex> guard(m_outputLock);
      if (m_primary != nullptr) {
        m_primary->AddRef();
        *buffer = m_primary;
        return DS_OK;
      }
      m_primary = new PrimaryBuffer(this);
      *buffer = m_primary;
      return DS_OK;
    }
    // The output opens only after the buffer was made, so a refused description never opens the
    // audio device. If the primary buffer set a format earlier, the output is already open and
    // stays as it is.
    HRESULT hr = SecondaryBuffer::Create(m_mixer, *desc, buffer);
    if (hr == DS_OK) EnsureOutput();
    return hr;
  }

  // Primary buffer side.
  void PrimaryGone() {
    // After this the next request for a primary buffer makes a new one. The format and the running
    // state belong to the device and carry over.
    std::lock_guard<std::mutex> guard(m_outputLock);
    m_primary = nullptr;
  }
  DWORD Level() const { return m_level; }
  WAVEFORMATEX Format() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_format;
  }
  bool Running() const { return m_primaryPlaying; }

  // Opens the output at the format; an output already open at that format stays as it is.
  bool Open(const WAVEFORMATEX& format) {
    std::lock_guard<std::mutex> guard(m_outputLock);
    return _Open(format);
  }

  // Opens at the current format only when nothing is open; it never changes a running output.
  void EnsureOutput() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    if (m_output == nullptr) _Open(m_format);
  }

  // The primary buffer plays or stops the whole output.
  void SetRunning(bool running) {
    // Works before any output exists: playing opens one, while stopping only leaves m_paused set,
    // so an output opened later starts paused.
    std::lock_guard<std::mutex> guard(m_outputLock);
    if (running && m_output == nullptr) _Open(m_format);
    m_paused = !running;
    m_primaryPlaying = running;
    if (m_output != nullptr) m_output->SetRunning(running);
    g_playing = running;
  }

  // False until an output has been opened, since only then is it known which kind it is.
  bool IsSilent() {
    std::lock_guard<std::mutex> guard(m_outputLock);
    return m_output != nullptr && m_output->IsSilent();
  }
  platform::Mixer& GetMixer() { return *m_mixer; }

 private:
  // The caller must hold m_outputLock. The lock is not recursive, so methods that already hold it
  // call this one and not Open. It returns true even without a sound device, because
  // AudioOutput::Open then gives a silent output.
  bool _Open(const WAVEFORMATEX& format) {
    // Only rate, channels and bits decide. From the default 22050 Hz, 2 channels, 16 bits, asking
    // for 44100 Hz reopens the output, and asking for the same three values keeps it and its sound
    // going.
    if (m_output != nullptr && format.nSamplesPerSec == m_format.nSamplesPerSec &&
        format.nChannels == m_format.nChannels && format.wBitsPerSample == m_format.wBitsPerSample) {
      m_format = format;
      return true;
    }
    // The old output must go before the new one is opened. Assigning straight over it would keep
    // it alive during Open, and two devices would be open together.
    m_output.reset();
    m_output = AudioOutput::Open(static_cast<int>(format.nSamplesPerSec), format.nChannels, format.wBitsPerSample,
                                 m_mixer);
    m_format = format;
    g_lastRate = static_cast<int>(format.nSamplesPerSec);
    g_lastChannels = format.nChannels;
    g_lastBits = format.wBitsPerSample;
    // A new output starts paused, the SDL device as well as the silent one, so without this call
    // nothing would be mixed.
    m_output->SetRunning(!m_paused);
    return true;
  }

  bool m_initialized = false;
  DWORD m_level = 0;
  // Kept apart from m_paused: at first the output runs, so secondary buffers are heard, yet the
  // primary buffer does not count as playing until its Play is called.
  std::atomic<bool> m_primaryPlaying{false};
  PrimaryBuffer* m_primary = nullptr;
  // Shared with the output and handed to the secondary buffers, and kept when the output is
  // reopened, so a format change does not lose the sources.
  std::shared_ptr<platform::Mixer> m_mixer = std::make_shared<platform::Mixer>();
  // Taken by the public methods around m_primary, m_format, m_paused and m_output.
  std::mutex m_outputLock;
  // The system's default primary format, until the primary buffer sets another.
  WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  bool m_paused = false;
  std::unique_ptr<AudioOutput> m_output;
};

Device::~Device() {
  {
    // Leaves the list first. Attach searches and takes its reference under the same lock, so while
    // it holds a pointer from the list this destructor cannot get past here.
    std::lock_guard<std::mutex> guard(g_deviceListLock);
    g_deviceList.erase(std::remove_if(g_deviceList.begin(), g_deviceList.end(),
                                      [this](const auto& entry) { return entry.first == this; }),
                       g_deviceList.end());
  }
  // Someone may still hold the primary buffer; cutting its pointer keeps its later calls and its
  // release away from the freed device.
  if (m_primary != nullptr) m_primary->Detach();
  // Buffers still held by someone keep the mixer, but nothing plays them any more.
  m_output.reset();
  // Only a device that was playing clears the shared flag, so destroying an idle one does not hide
  // another's playing.
  if (m_primaryPlaying) g_playing = false;
  --g_liveDevices;
}

void PrimaryBuffer::FinalRelease() {
  if (m_device != nullptr) m_device->PrimaryGone();
  delete this;
}

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) {
  if (m_device == nullptr) return DSERR_BUFFERLOST;
  // A null format asks only for the size needed, so a caller can query it first and then pass a
  // structure that large.
  if (format == nullptr) {
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  *format = m_device->Format();
  if (written) *written = sizeof(WAVEFORMATEX);
  return DS_OK;
}

// Reports what Play and Stop on the primary buffer set, not whether the output is mixing.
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
  // The format is checked before the level, so a bad format gives DSERR_BADFORMAT even to a caller
  // without priority.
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

MixerAttachment::~MixerAttachment() {
  if (m_Device == nullptr) return;
  // Removed while the attachment's reference still holds the device: Release may destroy it, and
  // its mixer must not be left with a pointer to the source.
  static_cast<Device*>(m_Device)->GetMixer().Remove(m_Source);
  m_Device->Release();
}

// Without a device it answers the rate a new device starts with.
int MixerAttachment::Rate() const {
  return m_Device != nullptr ? static_cast<Device*>(m_Device)->GetMixer().GetRate() : 22050;
}

std::unique_ptr<MixerAttachment> MixerAttachment::Attach(HWND window, MixSource* source) {
  IDirectSound* device = nullptr;
  {
    // Held across both the search and AddRef, so a device found here cannot be freed before its
    // reference is taken.
    std::lock_guard<std::mutex> guard(g_deviceListLock);
    Device* found = nullptr;
    // The loop runs to the end, so of several devices with the same window the newest wins. With
    // no match, the newest device of any window is used.
    for (auto& [candidate, owner] : g_deviceList)
      if (owner == window && window != nullptr) found = candidate;
    if (found == nullptr && !g_deviceList.empty()) found = g_deviceList.back().first;
    // A device whose last reference is going answers 1 here: leave it alone.
    if (found != nullptr && found->AddRef() > 1) device = found;
  }
  // The list's lock is released by now, as it must be: the Device constructor and
  // SetCooperativeLevel both take it.
  if (device == nullptr) {
    // No sound device for the window: one of the movie's own, as the system's renderer would open.
    if (DirectSoundCreate8(nullptr, &device, nullptr) != DS_OK) return nullptr;
    if (IsWindow(window)) device->SetCooperativeLevel(window, DSSCL_NORMAL);
  }
  auto* d = static_cast<Device*>(device);
  // The source joins before the output is ensured, so an output opened here has it from its first
  // frames. The attachment takes over the device reference and gives it back in its destructor.
  d->GetMixer().Add(source);
  d->EnsureOutput();
  return std::unique_ptr<MixerAttachment>(new MixerAttachment(device, source));
}

HRESULT StopWithFadeOut(IDirectSoundBuffer* buffer, const LONG* volumes, DWORD count) {
  if (buffer == nullptr) return DSERR_INVALIDPARAM;
  // Only a secondary buffer can fade; the primary buffer is simply stopped and the volumes go
  // unused.
  if (auto* secondary = dynamic_cast<SecondaryBuffer*>(buffer)) return secondary->StopFading(volumes, count);
  return buffer->Stop();
}

bool AudioOpenFails() { return Faults().failOpenDevice; }
void CountAudioOpen() { ++g_openCount; }
bool NotifyQueryFails() { return Faults().failNotify; }
// Changes of +1, +1 and -1 leave 1 live buffer and 2 made: the second counter never goes down.
void CountSoundBuffer(int change) {
  g_liveBuffers += change;
  if (change > 0) g_madeBuffers += change;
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

int AudioDeviceOpenCount() { return g_openCount; }

bool IsAudioOutputSilent(IDirectSound* device) {
  return device != nullptr && static_cast<Device*>(device)->IsSilent();
}

void SetManualAudioClock(bool on) { SetManualMixing(on); }

void StepAudio(IDirectSound* device, DWORD frames, int16_t* out) {
  if (device != nullptr) static_cast<Device*>(device)->GetMixer().Step(out, static_cast<int>(frames));
}

void LoseSoundBuffer(IDirectSoundBuffer* buffer) {
  // A primary buffer fails the cast and is left alone.
  if (auto* secondary = dynamic_cast<SecondaryBuffer*>(buffer)) secondary->Lose();
}

void LoseSoundBuffers(IDirectSound* device) {
  if (device != nullptr) static_cast<Device*>(device)->GetMixer().LoseAll();
}

int FadingTails(IDirectSound* device) {
  return device != nullptr ? static_cast<Device*>(device)->GetMixer().TailCount() : 0;
}

int LiveSoundBuffers() { return g_liveBuffers; }
int SoundBuffersMade() { return g_madeBuffers; }

}  // namespace testing
}  // namespace platform

// The device comes back uninitialized, and the caller must call Initialize before using it. The
// out pointer is cleared first, so it is null when creation fails.
HRESULT DirectSoundCreateInstance(LPDIRECTSOUND* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (platform::Faults().failCreate) return E_FAIL;
  *out = new platform::Device;
  return S_OK;
}

// Creates and initializes in one step. If Initialize fails, the new device is released and the
// pointer cleared, so the caller gets either a ready device or null.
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
