// DirectSound-shaped audio on the SDL2 audio device. The device object opens the audio output
// once, at the format its primary buffer sets (or at the default format when the first
// secondary buffer needs it); secondary buffers are mixed into that output by the device's
// mixer, resampled to the output rate.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"
#include "platform/kernel/Unknown.h"

typedef const GUID* LPCGUID;

#define WAVE_FORMAT_PCM 1

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

struct DSCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMinSecondarySampleRate;
  DWORD dwMaxSecondarySampleRate;
  DWORD dwPrimaryBuffers;
  DWORD dwMaxHwMixingAllBuffers;
  DWORD dwMaxHwMixingStaticBuffers;
  DWORD dwMaxHwMixingStreamingBuffers;
  DWORD dwFreeHwMixingAllBuffers;
  DWORD dwFreeHwMixingStaticBuffers;
  DWORD dwFreeHwMixingStreamingBuffers;
  DWORD dwMaxHw3DAllBuffers;
  DWORD dwMaxHw3DStaticBuffers;
  DWORD dwMaxHw3DStreamingBuffers;
  DWORD dwFreeHw3DAllBuffers;
  DWORD dwFreeHw3DStaticBuffers;
  DWORD dwFreeHw3DStreamingBuffers;
  DWORD dwTotalHwMemBytes;
  DWORD dwFreeHwMemBytes;
  DWORD dwMaxContigFreeHwMemBytes;
  DWORD dwUnlockTransferRateHwBuffers;
  DWORD dwPlayCpuOverheadSwBuffers;
  DWORD dwReserved1;
  DWORD dwReserved2;
};
typedef DSCAPS* LPDSCAPS;
static_assert(sizeof(DSCAPS) == 96, "the capability record is 96 bytes");

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
};
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct DSBPOSITIONNOTIFY {
  DWORD dwOffset;
  HANDLE hEventNotify;
};
typedef const DSBPOSITIONNOTIFY* LPCDSBPOSITIONNOTIFY;

#define DS_OK 0
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001EL)
#define DSERR_ALLOCATED ((HRESULT)0x8878000AL)
#define DSERR_BADFORMAT ((HRESULT)0x88780064L)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096L)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032L)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_NODRIVER ((HRESULT)0x88780078L)
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046L)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AAL)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082L)
#define DSERR_UNSUPPORTED E_NOTIMPL

#define DSSCL_NORMAL 0x00000001u
#define DSSCL_PRIORITY 0x00000002u
#define DSSCL_EXCLUSIVE 0x00000003u
#define DSSCL_WRITEPRIMARY 0x00000004u

#define DSCAPS_PRIMARYMONO 0x00000001u
#define DSCAPS_PRIMARYSTEREO 0x00000002u
#define DSCAPS_PRIMARY8BIT 0x00000004u
#define DSCAPS_PRIMARY16BIT 0x00000008u
#define DSCAPS_CONTINUOUSRATE 0x00000010u
#define DSCAPS_EMULDRIVER 0x00000020u
#define DSCAPS_SECONDARYMONO 0x00000100u
#define DSCAPS_SECONDARYSTEREO 0x00000200u
#define DSCAPS_SECONDARY8BIT 0x00000400u
#define DSCAPS_SECONDARY16BIT 0x00000800u

#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_STATIC 0x00000002u
#define DSBCAPS_LOCHARDWARE 0x00000004u
#define DSBCAPS_LOCSOFTWARE 0x00000008u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u

#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBSTATUS_PLAYING 0x00000001u
#define DSBSTATUS_BUFFERLOST 0x00000002u
#define DSBSTATUS_LOOPING 0x00000004u

#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF
#define DSBPN_OFFSETSTOP 0xFFFFFFFFu

class IDirectSoundBuffer : public IUnknown {
 public:
  virtual HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) = 0;
  virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                       LPDWORD secondBytes, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) = 0;
  virtual HRESULT Restore() = 0;

 protected:
  ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

// Events set when a playing secondary buffer's play cursor reaches an offset (or it stops, for
// DSBPN_OFFSETSTOP). Answered by QueryInterface on a buffer made with
// DSBCAPS_CTRLPOSITIONNOTIFY; positions can be set only while the buffer is stopped.
class IDirectSoundNotify : public IUnknown {
 public:
  virtual HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) = 0;

 protected:
  ~IDirectSoundNotify() = default;
};
typedef IDirectSoundNotify* LPDIRECTSOUNDNOTIFY;
extern const IID IID_IDirectSoundNotify;

class IDirectSound : public IUnknown {
 public:
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) = 0;
  virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  // Opens the audio device (null = the default device).
  virtual HRESULT Initialize(LPCGUID device) = 0;

 protected:
  ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

// Makes a device object that is not yet initialised, as the system's class factory hands it
// out; Initialize opens the audio device.
HRESULT DirectSoundCreateInstance(LPDIRECTSOUND* out);
// Makes and initialises a device object in one step.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND* out, void* outer);

namespace platform {

// Stops a secondary buffer at once, as Stop does, and lets what it was playing fade out on the
// device's own clock: the mixer plays on from the cursor for one millisecond of output per
// volume given (hundredths of a decibel, the buffer's pan kept), then drops it. The buffer is
// free at once: it can be played, moved, written or released while its tail fades. Any other
// buffer is just stopped.
HRESULT StopWithFadeOut(IDirectSoundBuffer* buffer, const LONG* volumes, DWORD count);

}  // namespace platform

namespace platform::testing {

struct DirectSoundFaults {
  bool failCreate = false;          // the class factory hands out nothing
  bool failInitialize = false;      // the device object cannot be initialised
  bool failOpenDevice = false;      // the audio system has no usable output device
  bool refusePriority = false;      // DSSCL_PRIORITY is refused
  bool refuseNormal = false;        // DSSCL_NORMAL is refused
  bool failPrimary = false;         // the primary buffer cannot be made
  bool failPrimaryPlay = false;     // the primary buffer will not play
  DWORD hardwareBuffers = 0;        // reported hardware mixing buffers
  DWORD extraCapsFlags = 0;         // added to the reported capability flags
  bool failNotify = false;          // buffers answer no notification interface
};
void SetDirectSoundFaults(const DirectSoundFaults& faults);
// Number of device objects alive, and whether any device is playing (the primary runs).
int LiveDirectSoundDevices();
bool IsAudioDevicePlaying();
// Format of the device's output (rate, channels, bits) of the last device opened.
void GetAudioDeviceFormat(int* rate, int* channels, int* bits);
// How often an output has been opened on the audio system in this process.
int AudioDeviceOpenCount();
// Whether the device's output is the silent clock (no usable output device); false while the
// device has not opened its output.
bool IsAudioOutputSilent(IDirectSound* device);

// The time of the silent clock (the output of a machine without a usable device): while manual
// it starts at 0 and moves only by AdvanceSilentClock; the output mixes what its time has passed.
void SetManualSilentClock(bool on);
void AdvanceSilentClock(DWORD ms);

// The manual clock of every device's mixer: while on, outputs play silence and no buffer moves
// except by StepAudio, which mixes frames at the output rate (stereo 16-bit into out when given).
void SetManualAudioClock(bool on);
void StepAudio(IDirectSound* device, DWORD frames, int16_t* out = nullptr);
// Forces the "lost" state on one buffer or on every secondary buffer of a device: a lost buffer
// stops moving, keeps its status bits with DSBSTATUS_BUFFERLOST added, and answers Play and
// Lock with DSERR_BUFFERLOST until Restore.
void LoseSoundBuffer(IDirectSoundBuffer* buffer);
void LoseSoundBuffers(IDirectSound* device);
// Stopped buffers' tails the device's mixer is still fading out.
int FadingTails(IDirectSound* device);
// Secondary buffers alive in the process.
int LiveSoundBuffers();
// Secondary buffers made in the process so far: a rebuilt buffer counts as a new one.
int SoundBuffersMade();

}  // namespace platform::testing
