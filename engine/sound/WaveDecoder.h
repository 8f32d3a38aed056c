// RIFF WAVE files in the canonical layout: the format at offset 20, and a "data" chunk found by
// scanning 4-byte words from offset 36 (chunks are not skipped by their sizes).
#pragma once

#include <cstdint>

#include "engine/foundation/File.h"
#include "engine/sound/SoundDecoder.h"

class CWaveDecoder : public CSoundDecoder {
 public:
  CWaveDecoder() = default;
  ~CWaveDecoder() override;

  // Fails when the file is missing or does not begin with "RIFF". Without a data chunk it
  // closes itself and still answers true: the zero format then fails the sound later.
  bool Open(const char* name) override;
  void Close() override;
  int GetLengthMs() override;
  double GetLengthSeconds() override;
  const WAVEFORMATEX* GetFormat() override { return &m_Format; }
  int GetPositionMs() override;
  bool SeekMs(int ms) override;
  unsigned int Read(void* buffer, unsigned int bytes, bool loop, int* ended) override;
  unsigned int GetFileSize() override;
  bool IsOpen() override;
  int GetType() override { return kWave; }

  uint32_t BytesToMs(uint32_t bytes) const;
  uint32_t MsToBytes(uint32_t ms) const;
  uint32_t GetDataStart() const { return m_DataStart; }
  uint32_t GetDataSize() const { return m_DataSize; }

 private:
  // Leaves the file at the data start; closes the decoder when no "data" word is found.
  bool _FindDataChunk();

  CFile m_File;
  WAVEFORMATEX m_Format{};
  uint32_t m_DataSize = 0;
  uint32_t m_DataStart = 0;
};
