// Opens a sound file by name with the decoder its extension asks for: Ogg Vorbis for "ogg" in
// any letter case, RIFF WAVE for anything else.
#pragma once

#include <memory>

#include "engine/sound/SoundDecoder.h"

class CSoundFile : public CSoundDecoder {
 public:
  CSoundFile() = default;
  ~CSoundFile() override;
  CSoundFile(const CSoundFile&) = delete;
  CSoundFile& operator=(const CSoundFile&) = delete;

  // A decoder the read-ahead made ready for the name is taken instead of opening the file.
  bool Open(const char* name) override;
  void Close() override;
  int GetLengthMs() override;
  double GetLengthSeconds() override;
  // Null while nothing is open.
  const WAVEFORMATEX* GetFormat() override;
  int GetPositionMs() override;
  bool SeekMs(int ms) override;
  unsigned int Read(void* buffer, unsigned int bytes, bool loop, int* ended) override;
  unsigned int GetFileSize() override;
  bool IsOpen() override;
  int GetType() override;

  static std::unique_ptr<CSoundDecoder> _CreateDecoder(const char* name);

 private:
  std::unique_ptr<CSoundDecoder> m_Decoder;
};
