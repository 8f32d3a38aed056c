/*
 * Decodes a whole sound file into one DirectSound buffer and leaves the playing to DirectSound, so
 * nothing has to be fed while the sound runs. Opening derives the buffer's size from the file's
 * length, then creates and locks the buffer and reads the file straight into it. Positions are
 * converted between milliseconds and bytes at the rate stored on opening. A lost buffer shows up
 * as a status or play result of -1 and is rebuilt by Restore, which opens the file again under its
 * stored name.
 */
#include "engine/sound/WaveSoundDS.h"

#include "engine/sound/SoundBufferOptions.h"
#include "engine/sound/SoundFile.h"

std::array<LONG, kStopRampMs> StopRampVolumes(int volume) {
  std::array<LONG, kStopRampMs> volumes{};
  // The step is a whole number: from volume 0 it is 10000 / 25 = 400, so the entries run from 0
  // down to -9600 at index 24. From -10000 the step is 0 and the table stays flat.
  for (int elapsed = 0; elapsed < kStopRampMs; ++elapsed)
    volumes[static_cast<size_t>(elapsed)] = volume - ((volume + 10000) / kStopRampMs) * elapsed;
  return volumes;
}

bool RampDownAndStopBuffer(ISound* sound, CDSBuffer* buffer) {
  // The ramp runs on the mixer's clock, not here: a caller drawing frames does not wait for it,
  // and the buffer keeps its volume setting for the next play.
  const std::array<LONG, kStopRampMs> volumes = StopRampVolumes(sound->GetVolume());
  return buffer->StopFadingOut(volumes.data(), static_cast<DWORD>(volumes.size()));
}

uint64_t StaticSoundBytes(CSoundDecoder& file) {
  const WAVEFORMATEX* format = file.GetFormat();
  if (format == nullptr) return 0;
  if (file.GetType() == CSoundDecoder::kOgg)
    return static_cast<uint64_t>(file.GetLengthSeconds() * format->nAvgBytesPerSec);
  // The product needs 64 bits: at 176400 bytes a second it outgrows 32 bits after about 24
  // seconds. 1500 ms at that rate gives 264600 bytes.
  return static_cast<uint64_t>(file.GetLengthMs()) * format->nAvgBytesPerSec / 1000;
}

CWaveSoundDS::CWaveSoundDS(CDirectSound* device) : m_Device(device) {}

CWaveSoundDS::~CWaveSoundDS() { Close(); }

bool CWaveSoundDS::Open(const char* name) {
  Close();
  CSoundFile file;
  if (!file.Open(name)) return false;
  return OpenFile(name, &file);
}

bool CWaveSoundDS::OpenFile(const char* name, CSoundFile* file) {
  Close();
  const WAVEFORMATEX* format = file != nullptr ? file->GetFormat() : nullptr;
  if (format == nullptr) return false;
  const uint64_t size = StaticSoundBytes(*file);
  // Checked in 64 bits, before the casts to DWORD below could cut an oversized length short.
  if (size == 0 || size > DSBSIZE_MAX) return false;
  m_Buffer = std::make_unique<CDSBuffer>(m_Device);
  if (!m_Buffer->Create(format, static_cast<DWORD>(size), false)) {
    m_Buffer.reset();
    return false;
  }
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  // The lock starts at 0 and spans the whole buffer, so it does not wrap and the first block takes
  // all of the sound.
  if (m_Buffer->Lock(0, static_cast<DWORD>(size), &first, &firstBytes, &second, &secondBytes) != 1) {
    Close();
    return false;
  }
  // What the file does not deliver stays silent from the buffer's creation.
  file->Read(first, firstBytes, false, nullptr);
  if (!m_Buffer->Unlock(first, firstBytes, second, secondBytes)) {
    Close();
    return false;
  }
  m_Name = name != nullptr ? name : "";
  m_Length = file->GetLengthMs();
  m_Rate = format->nAvgBytesPerSec;
  m_BufferBytes = static_cast<DWORD>(size);
  m_Loop = false;
  m_Paused = false;
  SetPosition(0);
  return true;
}

void CWaveSoundDS::Close() {
  Stop();
  if (m_Buffer != nullptr) m_Buffer->Release();
  m_Buffer.reset();
  m_Name.clear();
  m_Length = 0;
  m_Rate = 0;
  m_Loop = false;
  m_Paused = false;
}

bool CWaveSoundDS::_PlayBuffer() {
  int result = m_Buffer->Play(m_Loop);
  // -1 means the buffer was lost. Restore carries m_Loop over, so the second try plays with the
  // same setting.
  if (result == -1 && Restore()) result = m_Buffer->Play(m_Loop);
  return result == 1;
}

bool CWaveSoundDS::Play(bool loop, int position) {
  m_Paused = false;
  if (!_IsCreated()) return false;
  if (IsPlaying()) Stop();
  SetPosition(position);
  m_Loop = loop;
  return _PlayBuffer();
}

bool CWaveSoundDS::Stop() {
  m_Paused = false;
  if (!_IsCreated()) return false;
  if (!IsPlaying()) return true;
  bool stopped = RampDownAndStopBuffer(this, m_Buffer.get());
  SetPosition(0);
  return stopped;
}

bool CWaveSoundDS::Pause() {
  if (!_IsCreated() || m_Paused) return false;
  m_Paused = true;
  if (!IsPlaying()) return true;
  // The cursor stays where the buffer stopped, which is what lets Replay go on from there; Stop
  // rewinds it instead.
  return RampDownAndStopBuffer(this, m_Buffer.get());
}

bool CWaveSoundDS::Replay() {
  if (!_IsCreated() || !m_Paused) return false;
  m_Paused = false;
  return _PlayBuffer();
}

bool CWaveSoundDS::SetPosition(int ms) {
  if (!_IsCreated() || m_Rate == 0) return false;
  // A negative time counts as 0. At 176400 bytes a second, 250 ms becomes byte 44100.
  uint64_t bytes = static_cast<uint64_t>(m_Rate) * static_cast<uint64_t>(ms < 0 ? 0 : ms) / 1000;
  return bytes <= 0xFFFFFFFFu && m_Buffer->SetCurrentPosition(static_cast<DWORD>(bytes));
}

int CWaveSoundDS::GetPosition() {
  if (!_IsCreated() || m_Rate == 0) return 0;
  DWORD play = 0, write = 0;
  if (!m_Buffer->GetCurrentPosition(&play, &write)) return 0;
  return static_cast<int>(static_cast<uint64_t>(play) * 1000 / m_Rate);
}

bool CWaveSoundDS::SetVolume(int volume) { return _IsCreated() && m_Buffer->SetVolume(volume); }

int CWaveSoundDS::GetVolume() {
  LONG volume = 0;
  return _IsCreated() && m_Buffer->GetVolume(&volume) ? volume : 0;
}

bool CWaveSoundDS::SetPan(int pan) { return _IsCreated() && m_Buffer->SetPan(pan); }

int CWaveSoundDS::GetPan() {
  LONG pan = 0;
  return _IsCreated() && m_Buffer->GetPan(&pan) ? pan : 0;
}

bool CWaveSoundDS::SetFrequency(int frequency) {
  return _IsCreated() && frequency >= 0 && m_Buffer->SetFrequency(static_cast<DWORD>(frequency));
}

int CWaveSoundDS::GetFrequency() {
  DWORD frequency = 0;
  return _IsCreated() && m_Buffer->GetFrequency(&frequency) ? static_cast<int>(frequency) : 0;
}

bool CWaveSoundDS::IsPlaying() {
  if (!_IsCreated()) return false;
  DWORD status = 0;
  int answer = m_Buffer->GetStatus(&status);
  if (answer == -1) {
    // Restore opens the file again, which comes back here through Close and Stop; m_Restoring ends
    // that recursion.
    if (m_Restoring || !Restore()) return false;
    answer = m_Buffer->GetStatus(&status);
  }
  return answer == 1 && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
}

bool CWaveSoundDS::Restore() {
  if (!_IsCreated()) return false;
  DWORD status = 0;
  if (m_Buffer->GetStatus(&status) == 1) return true;
  if (m_Restoring) return false;
  m_Restoring = true;
  // A lost buffer keeps the status bits it had when it was lost: that says whether it played.
  bool wasPlaying = (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0;
  m_Buffer->Restore();
  const CSoundBufferOptions& options = GetSoundBufferOptions();
  // Copied because Open closes the sound first, and that clears m_Name. The levels, position and
  // flags below are saved for the same reason: the old buffer goes and the flags are reset.
  std::string name = m_Name;
  int volume = GetVolume();
  int pan = options.GetPanControl() ? GetPan() : 0;
  int frequency = options.GetFrequencyControl() ? GetFrequency() : 0;
  int position = GetPosition();
  bool paused = m_Paused;
  bool loop = m_Loop;
  // On failure the sound is left closed, without a buffer or a name.
  bool rebuilt = Open(name.c_str()) && _IsCreated();
  if (rebuilt) {
    SetPosition(position);
    SetVolume(volume);
    if (options.GetPanControl()) SetPan(pan);
    if (options.GetFrequencyControl()) SetFrequency(frequency);
    m_Loop = loop;
    if (wasPlaying)
      m_Buffer->Play(m_Loop);
    else
      m_Paused = paused;
  }
  m_Restoring = false;
  return rebuilt;
}
