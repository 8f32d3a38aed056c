// A short sound played from one DirectSound buffer that holds the whole decoded file;
// DirectSound plays, loops and stops it. Whole operations are serialised by the owner above.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sound/DSBuffer.h"
#include "engine/sound/Sound.h"

class CDirectSound;
class CSoundDecoder;

// The bytes of a static sound's buffer for the open file: its length at the format's rate, 0
// without a format.
uint64_t StaticSoundBytes(CSoundDecoder& file);

class CWaveSoundDS : public IDSSound {
 public:
  explicit CWaveSoundDS(CDirectSound* device);
  ~CWaveSoundDS() override;
  CWaveSoundDS(const CWaveSoundDS&) = delete;
  CWaveSoundDS& operator=(const CWaveSoundDS&) = delete;

  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetPosition(int ms) override;
  int GetPosition() override;
  bool SetVolume(int volume) override;
  int GetVolume() override;
  bool SetPan(int pan) override;
  int GetPan() override;
  bool SetFrequency(int frequency) override;
  int GetFrequency() override;
  bool IsPlaying() override;
  bool IsPaused() override { return m_Paused; }
  bool IsLooping() override { return m_Loop; }
  int GetLength() override { return m_Length; }
  std::string GetName() override { return m_Name; }
  // Rebuilds a lost buffer by decoding the file again, carrying position, levels and flags.
  bool Restore() override;
  bool OpenFile(const char* name, CSoundFile* file) override;

  // The decoded sound's buffer (tests).
  DWORD GetBufferBytes() const { return m_Buffer != nullptr ? m_BufferBytes : 0; }
  CDSBuffer* GetBuffer() const { return m_Buffer.get(); }

 private:
  bool _IsCreated() const { return m_Device != nullptr && m_Buffer != nullptr; }
  // Plays the buffer; a lost one is rebuilt and played once more.
  bool _PlayBuffer();

  CDirectSound* m_Device;
  std::unique_ptr<CDSBuffer> m_Buffer;
  std::string m_Name;
  int m_Length = 0;
  DWORD m_Rate = 0;
  DWORD m_BufferBytes = 0;
  bool m_Loop = false;
  bool m_Paused = false;
  bool m_Restoring = false;
};

// A stop without a click: the volume goes from v down by (v + 10000) / 25 each millisecond, for
// 25 ms, then silence.
inline constexpr int kStopRampMs = 25;
std::array<LONG, kStopRampMs> StopRampVolumes(int volume);
// Stops the sound's buffer at once, its volume setting kept; what it was playing fades out by
// the ramp in the device's mixer.
bool RampDownAndStopBuffer(ISound* sound, CDSBuffer* buffer);
