// A sound file read as PCM bytes with its length and position in milliseconds. Decoders read
// through CFile, so sounds may come from the engine's archives as well as from loose files.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/dsound/DirectSound.h"

class CSoundDecoder {
 public:
  enum { kWave = 1, kOgg = 2 };

  virtual bool Open(const char* name) = 0;
  virtual void Close() = 0;
  virtual int GetLengthMs() = 0;
  virtual double GetLengthSeconds() = 0;
  // The PCM format record; all zero while closed.
  virtual const WAVEFORMATEX* GetFormat() = 0;
  virtual int GetPositionMs() = 0;
  virtual bool SeekMs(int ms) = 0;
  // Looped, reading wraps through the start and fills the whole request; unlooped, it stops at
  // the end with *ended = 1 and answers what was delivered.
  virtual unsigned int Read(void* buffer, unsigned int bytes, bool loop, int* ended) = 0;
  virtual unsigned int GetFileSize() = 0;
  virtual bool IsOpen() = 0;
  virtual int GetType() = 0;
  virtual ~CSoundDecoder() = default;

  // After a failed Open: whether the file itself could not be opened, and else why its
  // contents were refused.
  bool IsMissing() const { return m_Missing; }
  const char* GetFailure() const { return m_Failure; }

 protected:
  // Records the outcome of an Open; answers whether it succeeded.
  bool Opened(bool missing, const char* failure) {
    m_Missing = missing;
    m_Failure = failure;
    return !missing && failure == nullptr;
  }
  // A file's size as GetFileSize answers it: one past 4 GiB as the largest, never as its low bits.
  static unsigned int SoundFileSize(int64_t size) {
    return size <= 0 ? 0u : size >= UINT_MAX ? UINT_MAX : static_cast<unsigned int>(size);
  }

 private:
  bool m_Missing = false;
  const char* m_Failure = nullptr;
};
