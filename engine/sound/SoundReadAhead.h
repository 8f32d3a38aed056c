// Short sounds decoded ahead of their play on a worker thread, so that the frame that plays one
// only copies its samples: a script names the voices and effects its next commands play, and the
// static sound that opens one of them takes the decoded samples instead of reading the file.
// Only files under the streaming length are kept (longer ones stream from the file anyway), and
// only those the owner still names: what is taken or no longer wanted is dropped.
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

// A sound already decoded: its format, its lengths as the file's decoder gave them and the PCM
// bytes a static sound's buffer holds, read from memory as a decoder of that file would.
class CDecodedSound : public CSoundDecoder {
 public:
  CDecodedSound(const WAVEFORMATEX& format, int type, int lengthMs, double lengthSeconds, unsigned int fileSize,
                std::vector<uint8_t> bytes);

  // Only made whole; there is no file to open.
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
  bool IsOpen() override { return !m_Bytes.empty(); }
  int GetType() override { return m_Type; }

  size_t GetByteCount() const { return m_Bytes.size(); }

 private:
  WAVEFORMATEX m_Format;
  int m_Type;
  int m_LengthMs;
  double m_LengthSeconds;
  unsigned int m_FileSize;
  std::vector<uint8_t> m_Bytes;
  size_t m_Position = 0;
};

class CSoundReadAhead {
 public:
  // Sounds held at most (decoded or waiting): a few commands' worth, each under 4 s.
  static constexpr size_t kMaxSounds = 4;

  CSoundReadAhead();
  ~CSoundReadAhead();
  CSoundReadAhead(const CSoundReadAhead&) = delete;
  CSoundReadAhead& operator=(const CSoundReadAhead&) = delete;

  // Holds the named sounds, in play order, and no others: those not yet held are decoded on the
  // worker, those no longer named are dropped. Names past kMaxSounds wait for a later call.
  void Want(const std::vector<std::string>& names);
  void Clear() { Want({}); }
  // The decoded sound of the name, taken off the shelf; one being decoded is waited for. Null
  // when it is not held, is still waiting for the worker (it is then dropped), or could not be
  // decoded: the caller reads the file itself.
  std::unique_ptr<CDecodedSound> Take(const std::string& name);

  bool Holds(const std::string& name) const;
  // Whether the worker has finished with the name (decoded it or given up); tests.
  bool IsSettled(const std::string& name) const;
  // Files the worker has decoded (tests).
  int GetDecodeCount() const;

 private:
  struct Entry {
    enum State { kWaiting, kDecoding, kDone } state = kWaiting;
    std::unique_ptr<CDecodedSound> sound;  // null when done without a sound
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
  static std::unique_ptr<CDecodedSound> _Decode(const std::string& name);

  mutable std::mutex m_Lock;
  std::condition_variable m_Settled;
  std::map<std::string, Entry> m_Entries;
  std::deque<std::string> m_Queue;
  bool m_WorkerBusy = false;
  bool m_Ending = false;
  int m_Decoded = 0;
  CWorker m_Worker{this};
};

// The process's read-ahead, which every sound object looks in at open.
CSoundReadAhead& GetSoundReadAhead();
