// Ogg Vorbis files decoded by libvorbisfile, reading through the engine's CFile so that sounds
// inside archives play too. Output is 16-bit signed little-endian PCM.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/File.h"
#include "engine/sound/SoundDecoder.h"

class COggDecoder : public CSoundDecoder {
 public:
  COggDecoder();
  ~COggDecoder() override;
  COggDecoder(const COggDecoder&) = delete;
  COggDecoder& operator=(const COggDecoder&) = delete;

  // Fails for a missing file, a stream vorbisfile refuses and one that cannot seek.
  bool Open(const char* name) override;
  void Close() override;
  int GetLengthMs() override;
  double GetLengthSeconds() override;
  const WAVEFORMATEX* GetFormat() override { return &m_Format; }
  int GetPositionMs() override;
  // To the whole second at or below the time.
  bool SeekMs(int ms) override;
  unsigned int Read(void* buffer, unsigned int bytes, bool loop, int* ended) override;
  unsigned int GetFileSize() override;
  bool IsOpen() override { return m_File != nullptr; }
  int GetType() override { return kOgg; }

  // The positioning calls vorbisfile makes on the CFile it reads (its data source): offsets and
  // positions pass whole, past 4 GiB too. Seek answers 0 or -1, Tell -1 without a file.
  static int SeekSource(void* file, int64_t offset, int origin);
  static long TellSource(void* file);

 private:
  struct Stream;  // the vorbisfile state

  std::unique_ptr<CFile> m_File;
  std::unique_ptr<Stream> m_Stream;
  WAVEFORMATEX m_Format{};
};
