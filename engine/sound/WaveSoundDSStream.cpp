/*
 * Streams a sound from its file through a looping three-second buffer. Play and Replay seek the
 * file, start the refill thread and wait for its signal. The thread primes the buffer, sets it
 * going, tops it up once a second and, for an unlooped sound, stops it when the last data has been
 * heard. Callers and thread share the file, the buffer and the state flags under one recursive
 * lock, which a caller must let go while it waits for the thread. A lost buffer is rebuilt either
 * by a caller, which joins the thread first, or by the thread itself.
 */
#include "engine/sound/WaveSoundDSStream.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/sound/SoundBufferOptions.h"
#include "engine/sound/WaveSoundDS.h"
#include "platform/kernel/Thread.h"

namespace {

// Counted over one run of the thread: a buffer lost while refilling uses up an attempt just as a
// failed start does.
constexpr int kStartAttempts = 5;
constexpr DWORD kRefillPeriod = 1000;
constexpr DWORD kEndPoll = 10;
constexpr DWORD kStartWait = 500;

// Leaves a recursive section as deep as this thread holds it, and enters it again as deep.
class CFullUnlock {
 public:
  // The depth matters because operations nest: Play calling Stop holds the lock twice, and a
  // single Leave would still keep the refill thread out.
  explicit CFullUnlock(CCriticalSection* section) : m_Section(section), m_Depth(section->GetEntryCount()) {
    for (int i = 0; i < m_Depth; ++i) m_Section->Leave();
  }
  ~CFullUnlock() {
    for (int i = 0; i < m_Depth; ++i) m_Section->Enter();
  }
  CFullUnlock(const CFullUnlock&) = delete;
  CFullUnlock& operator=(const CFullUnlock&) = delete;

 private:
  CCriticalSection* m_Section;
  int m_Depth;
};

}  // namespace

CWaveSoundDSStream::CWaveSoundDSStream(CDirectSound* device) : m_Device(device) {}

CWaveSoundDSStream::~CWaveSoundDSStream() { Close(); }

void CWaveSoundDSStream::_JoinThread() {
  // The stop is requested while the lock is still held, so the thread finds the request at its
  // next check under the lock. Only then is the lock let go for the join. The refill thread must
  // not come here itself, as it would wait for its own end.
  m_Thread.RequestStop();
  CFullUnlock unlock(&m_Lock);
  m_Thread.Stop();
}

bool CWaveSoundDSStream::_StartThread() {
  _JoinThread();
  return m_Thread.Start(THREAD_PRIORITY_TIME_CRITICAL);
}

void CWaveSoundDSStream::_WaitForStart() {
  // The thread needs the lock to prime and start the buffer, so waiting with it held would use up
  // the whole time limit. A wait that times out is not reported to the caller; m_Starting then
  // still marks the start as pending.
  CFullUnlock unlock(&m_Lock);
  m_StartEvent.Wait(kStartWait);
}

bool CWaveSoundDSStream::_CreateBuffer(const WAVEFORMATEX* format) {
  _ReleaseBuffer();
  if (m_Device == nullptr || format == nullptr) return false;
  // Computed in 64 bits and held to DSBSIZE_MAX, so once a buffer exists, three times the rate
  // also fits the DWORD sums used elsewhere.
  uint64_t bytes = 3ull * format->nAvgBytesPerSec;
  if (bytes == 0 || bytes > DSBSIZE_MAX) return false;
  m_Buffer = std::make_unique<CDSBuffer>(m_Device);
  if (!m_Buffer->Create(format, static_cast<DWORD>(bytes), false)) {
    _ReleaseBuffer();
    return false;
  }
  return true;
}

void CWaveSoundDSStream::_ReleaseBuffer() {
  if (m_Buffer != nullptr) m_Buffer->Release();
  m_Buffer.reset();
}

bool CWaveSoundDSStream::Open(const char* name) {
  Close();
  CCriticalLock lock(&m_Lock);
  if (!m_File.Open(name)) return false;
  const WAVEFORMATEX* format = m_File.GetFormat();
  if (format == nullptr || !_CreateBuffer(format)) {
    m_File.Close();
    return false;
  }
  m_Name = name;
  m_Loop = m_Paused = m_Starting = false;
  m_DataEnd = 0;
  m_PausedPosition = 0;
  SetPosition(0);
  return true;
}

bool CWaveSoundDSStream::OpenFile(const char* name, CSoundFile* file) {
  if (file == nullptr || file->GetFormat() == nullptr) return false;
  return Open(name);
}

void CWaveSoundDSStream::Close() {
  CCriticalLock lock(&m_Lock);
  if (IsPlaying()) Stop();
  // Stop joins the thread too, but it is skipped when the sound is not playing. The thread has to
  // be gone before the buffer and the file it uses are taken away.
  _JoinThread();
  _ReleaseBuffer();
  m_File.Close();
  m_Name.clear();
  m_Loop = m_Paused = m_Starting = false;
  m_DataEnd = 0;
  m_PausedPosition = 0;
}

bool CWaveSoundDSStream::Play(bool loop, int position) {
  CCriticalLock lock(&m_Lock);
  if (!_IsCreated()) return false;
  if (IsPlaying()) Stop();
  m_Loop = loop;
  m_Paused = false;
  // Set before the thread exists, so that IsPlaying already answers true while the buffer is still
  // being primed.
  m_Starting = true;
  m_DataEnd = 0;
  m_PausedPosition = 0;
  m_File.SeekMs(position);
  m_Buffer->SetCurrentPosition(0);
  // A signal left over from an earlier start could otherwise end the wait below at once.
  m_StartEvent.Reset();
  if (!_StartThread()) {
    m_Starting = false;
    DebugPrintf("CWaveSoundDSStream::Play() サウンド再生スレッド作成失敗");
    return false;
  }
  _WaitForStart();
  return true;
}

bool CWaveSoundDSStream::Stop() {
  CCriticalLock lock(&m_Lock);
  bool result = _IsCreated();
  // The lock stays held from this stop until _JoinThread has requested the thread's end, so the
  // thread cannot set the buffer playing again in between.
  if (result && IsPlaying()) result = RampDownAndStopBuffer(this, m_Buffer.get());
  _JoinThread();
  m_Loop = m_Paused = m_Starting = false;
  m_DataEnd = 0;
  m_PausedPosition = 0;
  // Rewound only after the join, when the refill thread can no longer be reading the file.
  m_File.SeekMs(0);
  if (m_Buffer != nullptr) m_Buffer->SetCurrentPosition(0);
  return result;
}

bool CWaveSoundDSStream::Pause() {
  CCriticalLock lock(&m_Lock);
  bool result = _IsCreated();
  if (result && IsPlaying()) result = RampDownAndStopBuffer(this, m_Buffer.get());
  _JoinThread();
  m_Paused = true;
  // Taken from the stopped buffer's cursor and the file, before both are rewound.
  m_PausedPosition = GetPosition();
  m_Starting = false;
  m_DataEnd = 0;
  m_File.SeekMs(0);
  if (m_Buffer != nullptr) m_Buffer->SetCurrentPosition(0);
  return result;
}

bool CWaveSoundDSStream::Replay() {
  CCriticalLock lock(&m_Lock);
  if (!_IsCreated()) return false;
  // Stop also clears the paused position and the loop flag, so a sound that is still playing
  // starts over from 0, unlooped. After Pause both are intact.
  if (IsPlaying()) Stop();
  m_Paused = false;
  m_Starting = true;
  m_DataEnd = 0;
  // This moves only the file. The buffer itself starts from 0 whatever the position in the sound,
  // since it is primed afresh.
  SetPosition(m_PausedPosition);
  m_PausedPosition = 0;
  m_Buffer->SetCurrentPosition(0);
  m_StartEvent.Reset();
  if (!_StartThread()) {
    m_Starting = false;
    DebugPrintf("CWaveSoundDSStream::Replay() サウンド再生スレッド作成失敗");
    return false;
  }
  _WaitForStart();
  return true;
}

bool CWaveSoundDSStream::SetPosition(int ms) {
  CCriticalLock lock(&m_Lock);
  // Called for its side effect: a lost buffer is rebuilt now. A rebuild after the seek would put
  // the file back to the old position.
  IsPlaying();
  return m_File.SeekMs(ms);
}

int CWaveSoundDSStream::GetPosition() {
  CCriticalLock lock(&m_Lock);
  const WAVEFORMATEX* format = m_File.GetFormat();
  if (!_IsCreated() || format == nullptr || format->nAvgBytesPerSec == 0) return 0;
  DWORD play = 0, write = 0;
  if (!m_Buffer->GetCurrentPosition(&play, &write)) return 0;
  const DWORD rate = format->nAvgBytesPerSec;
  const DWORD size = 3 * rate;
  // The file is ahead of the ear by what is still queued. With a rate of 176400 the ring has
  // 529200 bytes; a data end of 100000 and a play cursor of 400000 leave 229200 bytes, or 1299 ms.
  // With the file at 5000 ms the position is 3701 ms.
  DWORD queued = m_DataEnd >= play ? m_DataEnd - play : m_DataEnd + size - play;
  int position = m_File.GetPositionMs() - static_cast<int>(static_cast<uint64_t>(queued) * 1000 / rate);
  // A looped sound that has wrapped in the file but not yet in the buffer.
  if (position < 0) position += m_File.GetLengthMs();
  return position;
}

bool CWaveSoundDSStream::SetVolume(int volume) {
  CCriticalLock lock(&m_Lock);
  return _IsCreated() && m_Buffer->SetVolume(volume);
}

int CWaveSoundDSStream::GetVolume() {
  CCriticalLock lock(&m_Lock);
  LONG volume = 0;
  return _IsCreated() && m_Buffer->GetVolume(&volume) ? volume : 0;
}

bool CWaveSoundDSStream::SetPan(int pan) {
  CCriticalLock lock(&m_Lock);
  return _IsCreated() && m_Buffer->SetPan(pan);
}

int CWaveSoundDSStream::GetPan() {
  CCriticalLock lock(&m_Lock);
  LONG pan = 0;
  return _IsCreated() && m_Buffer->GetPan(&pan) ? pan : 0;
}

bool CWaveSoundDSStream::SetFrequency(int frequency) {
  CCriticalLock lock(&m_Lock);
  return _IsCreated() && frequency >= 0 && m_Buffer->SetFrequency(static_cast<DWORD>(frequency));
}

int CWaveSoundDSStream::GetFrequency() {
  CCriticalLock lock(&m_Lock);
  DWORD frequency = 0;
  return _IsCreated() && m_Buffer->GetFrequency(&frequency) ? static_cast<int>(frequency) : 0;
}

bool CWaveSoundDSStream::IsPlaying() {
  CCriticalLock lock(&m_Lock);
  if (!_IsCreated()) return false;
  DWORD status = 0;
  int answer = m_Buffer->GetStatus(&status);
  if (answer == -1) {
    if (m_Restoring || !Restore()) return false;
    answer = m_Buffer->GetStatus(&status);
  }
  // A pending start counts as playing, although the buffer's own status does not show it yet.
  return answer == 1 && ((status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0 || m_Starting);
}

bool CWaveSoundDSStream::IsPaused() {
  CCriticalLock lock(&m_Lock);
  return m_Paused;
}

bool CWaveSoundDSStream::IsLooping() {
  CCriticalLock lock(&m_Lock);
  return m_Loop;
}

int CWaveSoundDSStream::GetLength() {
  CCriticalLock lock(&m_Lock);
  return _IsCreated() ? m_File.GetLengthMs() : 0;
}

DWORD CWaveSoundDSStream::GetBufferBytes() {
  CCriticalLock lock(&m_Lock);
  const WAVEFORMATEX* format = m_File.GetFormat();
  return _IsCreated() && format != nullptr ? 3 * format->nAvgBytesPerSec : 0;
}

DWORD CWaveSoundDSStream::GetDataEnd() {
  CCriticalLock lock(&m_Lock);
  return m_DataEnd;
}

bool CWaveSoundDSStream::IsStarting() {
  CCriticalLock lock(&m_Lock);
  return m_Starting;
}

std::string CWaveSoundDSStream::GetName() {
  CCriticalLock lock(&m_Lock);
  return m_Name;
}

bool CWaveSoundDSStream::Restore() {
  DebugPrintf("CWaveSoundDSStream::Restore()");
  CCriticalLock lock(&m_Lock);
  const WAVEFORMATEX* format = m_File.GetFormat();
  if (!_IsCreated() || format == nullptr) return false;
  DWORD status = 0;
  if (m_Buffer->GetStatus(&status) == 1) return true;
  if (m_Restoring) return false;
  // The join below lets go of the lock. While this flag is set, another caller's IsPlaying answers
  // false for the lost buffer instead of beginning a second rebuild.
  m_Restoring = true;
  // The refill thread runs for exactly as long as the sound plays.
  bool wasPlaying = m_Thread.IsRunning() || m_Starting;
  if (wasPlaying) m_Buffer->Stop();
  _JoinThread();
  bool restored = _RebuildBuffer(format);
  if (restored && wasPlaying) {
    // Marked after the rebuild, because _RebuildBuffer clears the flag.
    m_Starting = true;
    if (!_StartThread()) {
      m_Starting = false;
      DebugPrintf("CWaveSoundDSStream::Restore() サウンド再生スレッド作成失敗");
      restored = false;
    }
  }
  m_Restoring = false;
  return restored;
}

// The refill thread's counterpart to Restore: it rebuilds without joining or starting a thread,
// since it runs on that very thread. ThreadProc then makes a new start attempt.
bool CWaveSoundDSStream::_RestoreInnerThread() {
  DebugPrintf("CWaveSoundDSStream::_RestoreInnerThread()");
  CCriticalLock lock(&m_Lock);
  const WAVEFORMATEX* format = m_File.GetFormat();
  if (!_IsCreated() || format == nullptr) return false;
  DWORD status = 0;
  if (m_Buffer->GetStatus(&status) == 1) return true;
  // The rebuild reaches IsPlaying through SetPosition. If the new buffer were lost as well, this
  // flag keeps IsPlaying from calling Restore, which would have the thread join itself.
  m_Restoring = true;
  m_Buffer->Stop();
  bool restored = _RebuildBuffer(format);
  // The thread that asked goes on to start the new buffer itself.
  if (restored) m_Starting = true;
  m_Restoring = false;
  return restored;
}

bool CWaveSoundDSStream::_RebuildBuffer(const WAVEFORMATEX* format) {
  const CSoundBufferOptions& options = GetSoundBufferOptions();
  int volume = GetVolume();
  int pan = options.GetPanControl() ? GetPan() : 0;
  int frequency = options.GetFrequencyControl() ? GetFrequency() : 0;
  // This is the position being heard, not the file's. Seeking back to it makes the file deliver
  // again what was queued in the lost buffer.
  int position = GetPosition();
  int pausedPosition = m_PausedPosition;
  bool paused = m_Paused;
  bool loop = m_Loop;
  // The old buffer is released here, so its levels had to be read before. On failure there is no
  // buffer left, and _IsCreated turns later operations away.
  if (!_CreateBuffer(format)) return false;
  SetPosition(position);
  m_Buffer->SetCurrentPosition(0);
  SetVolume(volume);
  if (options.GetPanControl()) SetPan(pan);
  if (options.GetFrequencyControl()) SetFrequency(frequency);
  m_PausedPosition = pausedPosition;
  m_Paused = paused;
  m_Loop = loop;
  m_Starting = false;
  m_DataEnd = 0;
  return true;
}

int CWaveSoundDSStream::_WriteBufferZero(DWORD offset, DWORD bytes) {
  if (!_IsCreated()) return -1;
  if (bytes == 0) return 0;
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  if (m_Buffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes) != 1) {
    DebugPrintf("CWaveSoundDSStream::_WriteBufferZero() Lock()に失敗しました");
    return -1;
  }
  std::memset(first, 0, firstBytes);
  // There is a second block only when the range runs over the end of the ring.
  if (second != nullptr) std::memset(second, 0, secondBytes);
  m_Buffer->Unlock(first, firstBytes, second, secondBytes);
  return 0;
}

// Answers -1 when the buffer cannot be locked, 1 when an unlooped sound reached its end, otherwise
// 0. delivered counts only bytes from the file, not the silence added after them, so that callers
// can tell where the sound really ends.
int CWaveSoundDSStream::_FillBuffer(DWORD offset, DWORD bytes, DWORD* delivered) {
  *delivered = 0;
  if (!_IsCreated()) return -1;
  if (bytes == 0) return 0;
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  // A range over the end of the ring comes back in two blocks: in a ring of 529200 bytes, 352800
  // bytes from 441000 give 88200 at the end and 264600 at the start.
  if (m_Buffer->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes) != 1) return -1;
  bool endReached = false;
  int ended = 0;
  unsigned int got = m_File.Read(first, firstBytes, m_Loop, &ended);
  *delivered += got;
  if (ended && !m_Loop) endReached = true;
  // The buffer loops, so whatever the file did not fill must be silenced or old sound would be
  // heard again.
  if (got < firstBytes) std::memset(static_cast<char*>(first) + got, 0, firstBytes - got);
  if (second != nullptr && secondBytes > 0) {
    if (endReached) {
      std::memset(second, 0, secondBytes);
    } else {
      got = m_File.Read(second, secondBytes, m_Loop, &ended);
      *delivered += got;
      if (ended && !m_Loop) endReached = true;
      if (got < secondBytes) std::memset(static_cast<char*>(second) + got, 0, secondBytes - got);
    }
  }
  m_Buffer->Unlock(first, firstBytes, second, secondBytes);
  return endReached ? 1 : 0;
}

void CWaveSoundDSStream::ThreadProc() {
  DWORD fill = 0;
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    CCriticalLock lock(&m_Lock);
    if (!m_Thread.IsRunning()) return;
    const WAVEFORMATEX* format = m_File.GetFormat();
    if (!_IsCreated() || format == nullptr || format->nAvgBytesPerSec == 0) {
      m_Starting = false;
      return;
    }
    const DWORD size = 3 * format->nAvgBytesPerSec;
    const DWORD lead = kStreamLeadSeconds * format->nAvgBytesPerSec;
    // Letting go for a moment gives a waiting caller the chance to take the lock and request a
    // stop, hence the new check right after.
    lock.Leave();
    lock.Enter();
    if (!m_Thread.IsRunning()) return;

    // Priming: silence everywhere, then two seconds of sound from the write cursor.
    _WriteBufferZero(0, size);
    DWORD play = 0, write = 0;
    m_Buffer->GetCurrentPosition(&play, &write);
    // fill is where the next write goes, m_DataEnd where real sound stops. At a rate of 176400 and
    // a write cursor of 0, fill is 352800; if the file delivers only 100000 bytes, m_DataEnd is
    // 100000 and the rest is silence.
    fill = (write + lead) % size;
    DWORD delivered = 0;
    int answer = _FillBuffer(write, lead, &delivered);
    m_DataEnd = (write + delivered) % size;
    if (answer == -1) {
      DebugPrintf("CWaveSoundDSStream::ThreadProc() バッファ初期化中にロスト");
      if (!m_Thread.IsRunning()) return;
      if (!_RestoreInnerThread()) {
        m_Starting = false;
        return;
      }
      continue;
    }
    bool endReached = answer == 1;

    lock.Leave();
    lock.Enter();
    if (!m_Thread.IsRunning()) return;
    // The ring is played looping even for an unlooped sound; _EndPhase is what stops it.
    if (m_Buffer->Play(true) != 1) {
      if (!m_Thread.IsRunning()) return;
      if (!_RestoreInnerThread()) {
        m_Starting = false;
        return;
      }
      continue;
    }
    m_Starting = false;
    lock.Leave();
    if (!m_Thread.IsRunning()) return;
    // Signalled after the lock is released, because the woken caller has to take it again before
    // it can return.
    m_StartEvent.Set();
    // A sound whose end is already written is watched from now on: after a second's wait a
    // rest shorter than that would already have played, and would pass for a wrapped one.
    if (endReached) {
      _EndPhase(fill, delivered == 0);
      return;
    }
    // Two seconds were primed, so a wait of one second leaves about one more in reserve for the
    // refill.
    m_Thread.Wait(kRefillPeriod);
    if (!m_Thread.IsRunning()) return;
    bool restart = false;
    if (!_RefillLoop(fill, restart)) return;
    if (restart) continue;
    _EndPhase(fill, false);
    return;
  }
  CCriticalLock lock(&m_Lock);
  // All attempts are used up; without this, IsPlaying would go on reporting a pending start.
  m_Starting = false;
}

// Once a second, tops the written data up to two seconds past the write cursor. Answers false
// when the thread is to end; restart asks for a new start attempt after a rebuilt buffer.
bool CWaveSoundDSStream::_RefillLoop(DWORD& fill, bool& restart) {
  for (;;) {
    CCriticalLock lock(&m_Lock);
    if (!m_Thread.IsRunning()) return false;
    const WAVEFORMATEX* format = m_File.GetFormat();
    if (!_IsCreated() || format == nullptr) return false;
    const int64_t size = 3 * static_cast<int64_t>(format->nAvgBytesPerSec);
    const int64_t lead = kStreamLeadSeconds * static_cast<int64_t>(format->nAvgBytesPerSec);
    DWORD play = 0, write = 0;
    m_Buffer->GetCurrentPosition(&play, &write);
    // Tops the lead up to two seconds, allowing for the ring's end. With a ring of 529200 and a
    // lead of 352800, a write cursor of 176400 and a fill of 352800 need 176400 bytes; a cursor of
    // 400000 and a fill of 100000 need 123600. The value is signed, so a lead that is already long
    // enough gives zero or less.
    int64_t needed = write <= fill ? write + lead - fill : write + lead - fill - size;
    int answer = 0;
    // A cursor that has not moved (a paused output) needs nothing; locking no bytes would fail.
    if (needed > 0) {
      DWORD delivered = 0;
      answer = _FillBuffer(fill, static_cast<DWORD>(needed), &delivered);
      m_DataEnd = static_cast<DWORD>((fill + delivered) % size);
      // Moves on by the whole request, silence included, while m_DataEnd counts only the delivered
      // sound.
      fill = static_cast<DWORD>((fill + needed) % size);
    }
    if (answer == 1) return true;
    if (answer == -1) {
      if (!m_Thread.IsRunning()) return false;
      if (!_RestoreInnerThread()) return false;
      restart = true;
      return true;
    }
    lock.Leave();
    m_Thread.Wait(kRefillPeriod);
    if (!m_Thread.IsRunning()) return false;
  }
}

// The end of an unlooped sound plays out: poll every 10 ms until the play cursor has passed the
// data end, keeping silence ahead so the looping buffer never replays old sound, then stop.
void CWaveSoundDSStream::_EndPhase(DWORD fill, bool nothingQueued) {
  CCriticalLock lock(&m_Lock);
  if (!m_Thread.IsRunning()) return;
  const WAVEFORMATEX* format = m_File.GetFormat();
  if (!_IsCreated() || format == nullptr) return;
  const DWORD rate = format->nAvgBytesPerSec;
  const DWORD size = 3 * rate, lead = 2 * rate, threshold = rate;
  DWORD play = 0, write = 0;
  m_Buffer->GetCurrentPosition(&play, &write);
  // Nothing queued at all: the data end is the cursor itself, not a full turn ahead.
  bool wrapped = m_DataEnd <= play && !nothingQueued;
  lock.Leave();
  lock.Enter();
  if (!m_Thread.IsRunning()) return;
  for (bool first = true;; first = false) {
    DWORD previous = play;
    m_Buffer->GetCurrentPosition(&play, &write);
    DWORD distance = write <= fill ? fill - write : fill + size - write;
    // Once a second or less of silence is left ahead of the write cursor, it is brought back to
    // two: at a rate of 176400, a distance of 100000 has 252800 bytes written.
    if (distance <= threshold) {
      _WriteBufferZero(fill, lead - distance);
      fill = (fill + lead - distance) % size;
    }
    if (wrapped) {
      // A cursor lower than at the last poll has come round. Going on without a wait makes the new
      // cursor the previous one, so this same turn is not taken for the end below.
      if (previous > play) {
        wrapped = false;
        continue;
      }
    } else if (m_DataEnd < play || previous > play || (first && nothingQueued)) {
      m_Buffer->Stop();
      // The same resting state that Stop leaves, but without a join, since this is the refill
      // thread and it ends by returning.
      m_Loop = m_Paused = m_Starting = false;
      m_DataEnd = 0;
      m_PausedPosition = 0;
      m_File.SeekMs(0);
      m_Buffer->SetCurrentPosition(0);
      return;
    }
    // The lock is free during the wait, so callers can get in between polls; a stop they request
    // is noticed before the buffer is touched again.
    lock.Leave();
    m_Thread.Wait(kEndPoll);
    if (!m_Thread.IsRunning()) return;
    lock.Enter();
    if (!m_Thread.IsRunning()) return;
  }
}
