/*
 * Decodes named sounds on a worker and hands them out as ready decoders. Want enters names in
 * m_Entries and m_Queue and starts the worker if none is running; _Work moves each entry from
 * waiting through decoding to done, calling _Read without the lock; Take gives the results away.
 * m_Lock guards the entries, the queue, the flags and the count, and m_Settled wakes those waiting
 * for a state to change. CDecodedSound then plays the decoded bytes back through the ordinary
 * decoder interface.
 */
#include "engine/sound/SoundReadAhead.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/foundation/Singleton.h"
#include "engine/sound/SoundFile.h"
#include "engine/sound/SoundObject.h"
#include "engine/sound/WaveSoundDS.h"
#include "engine/sound/WaveSoundDSStream.h"

CDecodedSound::CDecodedSound(const WAVEFORMATEX& format, int type, int lengthMs, double lengthSeconds,
                             unsigned int fileSize, std::vector<uint8_t> bytes, std::unique_ptr<CSoundDecoder> rest)
    : m_Format(format),
      m_Type(type),
      m_LengthMs(lengthMs),
      m_LengthSeconds(lengthSeconds),
      m_FileSize(fileSize),
      m_Bytes(std::move(bytes)),
      m_Rest(std::move(rest)) {}

void CDecodedSound::Close() {
  // clear alone keeps the vector's storage; shrink_to_fit asks for it to be given back.
  m_Bytes.clear();
  m_Bytes.shrink_to_fit();
  m_Position = 0;
  if (m_Rest != nullptr) m_Rest->Close();
  m_Rest.reset();
  m_Format = WAVEFORMATEX{};
  m_LengthMs = 0;
  m_LengthSeconds = 0.0;
}

// Inside the block the time comes from the bytes read: 88200 at 176400 bytes a second is 500 ms.
// Behind it, or once a seek has emptied it, m_Rest answers.
int CDecodedSound::GetPositionMs() {
  if (m_Rest != nullptr && m_Position >= m_Bytes.size()) return m_Rest->GetPositionMs();
  if (m_Format.nAvgBytesPerSec == 0) return 0;
  return static_cast<int>(static_cast<uint64_t>(m_Position) * 1000 / m_Format.nAvgBytesPerSec);
}

// Ogg seeks go to whole seconds, so 999 ms still lands on the start; for other types only 0 does.
bool CDecodedSound::_LandsOnStart(int ms) const { return m_Type == kOgg ? ms / 1000 == 0 : ms == 0; }

bool CDecodedSound::SeekMs(int ms) {
  if (m_Rest != nullptr) {
    // The block can be replayed only while m_Rest still stands right behind it; after m_Rest has
    // moved, playing the block again would run on into the wrong place.
    if (!m_RestMoved && _LandsOnStart(ms)) {
      m_Position = 0;
      return true;
    }
    // Anywhere else the file's own decoder seeks, and the bytes are of no more use.
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_Position = 0;
    m_RestMoved = true;
    return m_Rest->SeekMs(ms);
  }
  // A decoder with neither bytes nor rest only answers format and lengths, so it cannot seek.
  if (m_Bytes.empty() || ms < 0) return false;
  const uint64_t rate = m_Format.nAvgBytesPerSec;
  uint64_t to = m_Type == kOgg ? rate * static_cast<uint64_t>(ms / 1000) : rate * static_cast<uint64_t>(ms) / 1000;
  // Rounds down to a whole sample frame: 3 ms at 176400 bytes a second is byte 529, which becomes
  // 528 with 4-byte blocks. A start inside a frame would mix up the channels.
  if (m_Format.nBlockAlign != 0) to -= to % m_Format.nBlockAlign;
  // Landing exactly on the end is allowed; the next Read then ends or wraps.
  if (to > m_Bytes.size()) return false;
  m_Position = static_cast<size_t>(to);
  return true;
}

unsigned int CDecodedSound::Read(void* buffer, unsigned int bytes, bool loop, int* ended) {
  if (ended != nullptr) *ended = 0;
  if (buffer == nullptr || bytes == 0 || (m_Bytes.empty() && m_Rest == nullptr)) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  unsigned int delivered = 0;
  while (delivered < bytes) {
    if (m_Position >= m_Bytes.size()) {
      if (m_Rest != nullptr) {
        // From here m_Rest serves the read, including the looping and the ended flag, so the block
        // is not used again.
        m_RestMoved = true;
        return delivered + m_Rest->Read(out + delivered, bytes - delivered, loop, ended);
      }
      // The end is reported by the read that asks for more than is left. One that takes exactly
      // the last byte leaves ended at 0, and the next returns 0 bytes with ended at 1.
      if (!loop) {
        if (ended != nullptr) *ended = 1;
        break;
      }
      m_Position = 0;
    }
    const size_t n = std::min<size_t>(bytes - delivered, m_Bytes.size() - m_Position);
    std::memcpy(out + delivered, m_Bytes.data() + m_Position, n);
    m_Position += n;
    delivered += static_cast<unsigned int>(n);
  }
  return delivered;
}

CSoundReadAhead::CSoundReadAhead() = default;

CSoundReadAhead::~CSoundReadAhead() {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Ending = true;
    m_Queue.clear();
  }
  // Called with m_Lock free, because the worker needs that lock to store its result and leave;
  // joining it while holding the lock would never finish.
  m_Worker.Stop();
}

void CSoundReadAhead::Want(const std::vector<std::string>& names) {
  std::vector<std::string> wanted;
  for (const std::string& name : names) {
    // Empty and repeated names do not use up a place: a, a, b, c, d, e holds a to d and leaves out
    // e.
    if (wanted.size() == kMaxSounds) break;
    if (!name.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) wanted.push_back(name);
  }
  bool start = false;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Ending) return;
    // A sound the worker is decoding and no one wants any more is thrown away when it is done.
    std::erase_if(m_Entries, [&](const auto& entry) {
      return std::find(wanted.begin(), wanted.end(), entry.first) == wanted.end();
    });
    // Must come before the new entries are added. Take can erase an entry whose name is still
    // queued, and wanting that name again would otherwise queue it twice.
    std::erase_if(m_Queue, [&](const std::string& name) { return m_Entries.count(name) == 0; });
    for (const std::string& name : wanted) {
      // A name already held keeps its state and its decoders and is not read again.
      if (!m_Entries.emplace(name, Entry{}).second) continue;
      m_Queue.push_back(name);
    }
    // The flag is set in the same locked step that finds work, and _Work clears it in the one that
    // finds none, so a queued name is not left without a worker.
    if (!m_Queue.empty() && !m_WorkerBusy) start = m_WorkerBusy = true;
  }
  // The last worker has left its loop; Start joins it before it runs the next.
  if (start && !m_Worker.Start(THREAD_PRIORITY_NORMAL)) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // With the entries gone, Take returns null and the caller opens the file itself. Entries left
    // behind without their queue would keep later calls from queuing the names again.
    m_WorkerBusy = false;
    m_Queue.clear();
    m_Entries.clear();
  }
}

std::unique_ptr<CSoundDecoder> CSoundReadAhead::Take(const std::string& name) {
  std::unique_lock<std::mutex> lock(m_Lock);
  auto it = m_Entries.find(name);
  if (it == m_Entries.end()) return nullptr;
  // Started before the frame needed it, it is done sooner than a read from the start here.
  m_Settled.wait(lock, [&] {
    // Looked up afresh on each wake, since Want may have erased the entry while the wait had
    // released the lock.
    it = m_Entries.find(name);
    return it == m_Entries.end() || it->second.state != Entry::kDecoding;
  });
  if (it == m_Entries.end()) return nullptr;
  std::unique_ptr<CSoundDecoder> decoder;
  if (!it->second.opened.empty()) {
    decoder = std::move(it->second.opened.back());
    it->second.opened.pop_back();
  }
  // A short sound's entry goes with its single decoder, a long one's with the second. An entry
  // still waiting, or whose file failed, has none and goes at once.
  if (it->second.opened.empty()) m_Entries.erase(it);
  return decoder;
}

void CSoundReadAhead::WaitFor(const std::vector<std::string>& names) {
  std::unique_lock<std::mutex> lock(m_Lock);
  m_Settled.wait(lock, [&] {
    for (const std::string& name : names) {
      auto it = m_Entries.find(name);
      // Without a busy worker no state would change any more, so the wait ends; names not held
      // count as finished.
      if (it != m_Entries.end() && it->second.state != Entry::kDone && m_WorkerBusy) return false;
    }
    return true;
  });
}

bool CSoundReadAhead::Holds(const std::string& name) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Entries.count(name) != 0;
}

bool CSoundReadAhead::IsSettled(const std::string& name) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  auto it = m_Entries.find(name);
  return it != m_Entries.end() && it->second.state == Entry::kDone;
}

int CSoundReadAhead::GetDecodeCount() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Decoded;
}

void CSoundReadAhead::_Work() {
  for (;;) {
    std::string name;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      if (m_Ending || m_Queue.empty()) {
        m_WorkerBusy = false;
        m_Settled.notify_all();
        return;
      }
      name = std::move(m_Queue.front());
      m_Queue.pop_front();
      auto it = m_Entries.find(name);
      // The name was taken or dropped while it stood in the queue.
      if (it == m_Entries.end() || it->second.state != Entry::kWaiting) continue;
      it->second.state = Entry::kDecoding;
    }
    std::vector<std::unique_ptr<CSoundDecoder>> opened = _Read(name);
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      if (!opened.empty()) ++m_Decoded;
      auto it = m_Entries.find(name);
      // If the name was dropped and wanted again during the read, the entry is a new one in the
      // waiting state with its own place in the queue, so this result is discarded.
      if (it != m_Entries.end() && it->second.state == Entry::kDecoding) {
        it->second.state = Entry::kDone;
        it->second.opened = std::move(opened);
      }
    }
    m_Settled.notify_all();
  }
}

// The decoders alone, not CSoundFile: a file that cannot be read is left for the play to report.
std::vector<std::unique_ptr<CSoundDecoder>> CSoundReadAhead::_Read(const std::string& name) {
  std::vector<std::unique_ptr<CSoundDecoder>> opened;
  std::unique_ptr<CSoundDecoder> file = CSoundFile::_CreateDecoder(name.c_str());
  // Open alone is not enough: the WAVE decoder returns true even when it finds no data chunk.
  if (!file->Open(name.c_str()) || file->GetFailure() != nullptr || file->GetFormat() == nullptr) return opened;
  const WAVEFORMATEX format = *file->GetFormat();
  if (file->GetLengthMs() >= CSoundObject::kStreamFromMs) {
    // The stream the sound object makes opens the name again for itself and takes the file with
    // its first block (what its refill thread primes the buffer with) decoded; the object's
    // length probe before it takes one that only answers the file's format and lengths.
    std::vector<uint8_t> block(size_t{kStreamLeadSeconds} * format.nAvgBytesPerSec);
    // Cut to the bytes really delivered, so that the block ends exactly where file will read on.
    block.resize(file->Read(block.data(), static_cast<unsigned int>(block.size()), false, nullptr));
    // Copied out now, because file has been given away by the time the second decoder is built.
    const int type = file->GetType(), lengthMs = file->GetLengthMs();
    const double lengthSeconds = file->GetLengthSeconds();
    const unsigned int fileSize = file->GetFileSize();
    opened.push_back(std::make_unique<CDecodedSound>(format, type, lengthMs, lengthSeconds, fileSize, std::move(block),
                                                     std::move(file)));
    // Pushed last and so taken first, which gives it to the length probe and leaves the block for
    // the stream.
    opened.push_back(std::make_unique<CDecodedSound>(format, type, lengthMs, lengthSeconds, fileSize,
                                                     std::vector<uint8_t>()));
    return opened;
  }
  const uint64_t size = StaticSoundBytes(*file);
  // Nothing is made for an empty sound or one larger than a DirectSound buffer may be.
  if (size == 0 || size > DSBSIZE_MAX) return opened;
  // What the file does not deliver stays silent, as in a buffer the sound fills itself.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file->Read(bytes.data(), static_cast<unsigned int>(size), false, nullptr);
  opened.push_back(std::make_unique<CDecodedSound>(format, file->GetType(), file->GetLengthMs(),
                                                   file->GetLengthSeconds(), file->GetFileSize(), std::move(bytes)));
  return opened;
}

CSoundReadAhead& GetSoundReadAhead() { return EngineSingleton<CSoundReadAhead>(); }
