// A secondary buffer: PCM bytes the application writes through Lock and Unlock, played by the
// device's mixer from a play cursor that wraps when looping. Everything the mixer reads is
// guarded by the buffer's own lock, which the mixer takes briefly once per output chunk.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/Mixer.h"

namespace platform {

class SecondaryBuffer final : public ComObject<IDirectSoundBuffer>, public MixSource {
 public:
  // Checks the description (PCM 8/16-bit, mono/stereo, DSBFREQUENCY_MIN..MAX Hz, size within
  // DSBSIZE_MIN..MAX and at least one frame) and makes a zero-filled buffer on the mixer.
  static HRESULT Create(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc, IDirectSoundBuffer** out);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second, LPDWORD secondBytes,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override;
  HRESULT Restore() override;

  void MixInto(float* stereo, int frames, int rate) override;
  void Lose() override;

  HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions);
  // Stop, with what was playing handed to the mixer to fade out (see StopWithFadeOut).
  HRESULT StopFading(const LONG* volumes, DWORD count);

 protected:
  ~SecondaryBuffer() override;

 private:
  SecondaryBuffer(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc);

  // With m_Lock held.
  void _UpdateGains();
  DWORD _WriteLeadFrames() const;
  void _Notify(uint64_t fromFrame, uint64_t frames, bool stopped);
  void _Stop();
  std::unique_ptr<MixTail> _TakeTail(const LONG* volumes, DWORD count, int rate);

  std::shared_ptr<Mixer> m_Mixer;
  std::mutex m_Lock;
  std::vector<uint8_t> m_Data;
  WAVEFORMATEX m_Format{};
  DWORD m_Flags = 0;
  DWORD m_Frames = 0;        // whole frames in the buffer
  uint64_t m_Position = 0;   // play cursor in frames, 32.32 fixed point
  bool m_Playing = false;
  bool m_Looping = false;
  bool m_Lost = false;
  LONG m_Volume = 0;
  LONG m_Pan = 0;
  DWORD m_Frequency = 0;
  float m_Left = 1.0f, m_Right = 1.0f;            // gains asked for
  float m_MixedLeft = 1.0f, m_MixedRight = 1.0f;  // gains the last chunk ended with
  std::vector<DSBPOSITIONNOTIFY> m_Notifications;
};

}  // namespace platform
