// Sound files opened and decoded ahead of their play on a worker thread, so that the frame that
// plays one only starts it: a script names the voices, effects and music its next commands play,
// and a sound file opened by one of those names takes what the worker made instead of reading
// the file. A short sound (under the streaming length) is decoded whole, so its static sound only
// copies the samples; a long one has its two opens made ready (the sound object's length probe,
// and the stream's own with the block its refill thread primes with already decoded). Only what
// the owner still names is held: what is taken or no longer wanted is dropped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/ThreadBase.h"
#include "engine/sound/SoundDecoder.h"

// A sound file's first PCM bytes already decoded, with its format and lengths as the file's
// decoder gave them, read from memory as that decoder would read them: a short sound whole, or
// the first block of a long one followed by the rest from the file's decoder, left just behind
// those bytes, or none (it then only answers the format and lengths). A seek to the start keeps
// the block while nothing behind it has been read.
class CDecodedSound : public CSoundDecoder {
 public:
  CDecodedSound(const WAVEFORMATEX& format, int type, int lengthMs, double lengthSeconds, unsigned int fileSize,
                std::vector<uint8_t> bytes, std::unique_ptr<CSoundDecoder> rest = nullptr);

  // Only made ready; there is no file to open.
  bool Open(const char*) override { return false; }
  void Close() override;
  int GetLengthMs() override { return m_LengthMs; }
  double GetLengthSeconds() override { return m_LengthSeconds; }
  const WAVEFORMATEX* GetFormat() override { return &m_Format; }
  int GetPositionMs() override;
  // To the whole second at or below, as the Ogg Vorbis decoder seeks; by bytes for WAVE.
  bool SeekMs(int ms) override;
  unsigned int Read(void* buffer, unsigned int bytes, bool loop, int* ended) override;
  unsigned int GetFileSize() override { return m_FileSize; }
  bool IsOpen() override { return m_Rest != nullptr ? m_Rest->IsOpen() : !m_Bytes.empty(); }
  int GetType() override { return m_Type; }

 private:
  bool _LandsOnStart(int ms) const;

  WAVEFORMATEX m_Format;
  int m_Type;
  int m_LengthMs;
  double m_LengthSeconds;
  unsigned int m_FileSize;
  std::vector<uint8_t> m_Bytes;
  size_t m_Position = 0;
  std::unique_ptr<CSoundDecoder> m_Rest;
  bool m_RestMoved = false;  // the rest has been read or seeked: the bytes no longer precede it
};

class CSoundReadAhead {
 public:
  // Sounds held at most (read or waiting): a few commands' worth, the short ones whole and a long
  // one's first block.
  static constexpr size_t kMaxSounds = 4;

  CSoundReadAhead();
  ~CSoundReadAhead();
  CSoundReadAhead(const CSoundReadAhead&) = delete;
  CSoundReadAhead& operator=(const CSoundReadAhead&) = delete;

  // Holds the named sounds, in play order, and no others: those not yet held are read on the
  // worker, those no longer named are dropped. Names past kMaxSounds wait for a later call.
  void Want(const std::vector<std::string>& names);
  void Clear() { Want({}); }
  // Waits until the worker has finished with each of the names it holds, for a caller whose
  // frame may take the time (one that makes a scene) on behalf of the frames that follow.
  void WaitFor(const std::vector<std::string>& names);
  // An open decoder of the name (a short sound decoded whole, or a long one's file opened), taken
  // off the shelf; one the worker is reading is waited for. Null when none is held, the name is
  // still waiting for the worker (it is then dropped), or the file could not be read: the caller
  // opens the file itself.
  std::unique_ptr<CSoundDecoder> Take(const std::string& name);

  bool Holds(const std::string& name) const;
  // Whether the worker has finished with the name (decoded it or given up); tests.
  bool IsSettled(const std::string& name) const;
  // Files the worker has read (tests).
  int GetDecodeCount() const;

 private:
  struct Entry {
    enum State { kWaiting, kDecoding, kDone } state = kWaiting;
    std::vector<std::unique_ptr<CSoundDecoder>> opened;  // taken from the back
  };
  class CWorker : public CThreadBase {
   public:
    explicit CWorker(CSoundReadAhead* owner) : m_Owner(owner) {}
    ~CWorker() override { Stop(); }
    void ThreadProc() override { m_Owner->_Work(); }

   private:
    CSoundReadAhead* m_Owner;
  };

  void _Work();
  static std::vector<std::unique_ptr<CSoundDecoder>> _Read(const std::string& name);

  mutable std::mutex m_Lock;
  std::condition_variable m_Settled;
  std::map<std::string, Entry> m_Entries;
  std::deque<std::string> m_Queue;
  bool m_WorkerBusy = false;
  bool m_Ending = false;
  int m_Decoded = 0;
  CWorker m_Worker{this};
};

// The process's read-ahead, which every sound file looks in as it opens.
CSoundReadAhead& GetSoundReadAhead();
