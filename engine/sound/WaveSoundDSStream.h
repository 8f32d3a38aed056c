// A long sound played through a three-second ring buffer that its own refill thread keeps two
// seconds ahead of the play position. Every public operation holds the stream's lock, and
// releases it entirely while it waits for the refill thread, which needs the lock to notice.
#pragma once

#include <memory>
#include <string>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Event.h"
#include "engine/foundation/ThreadBase.h"
#include "engine/sound/DSBuffer.h"
#include "engine/sound/Sound.h"

// The seconds of sound the refill thread keeps written ahead of the write cursor, and so the
// block it primes the buffer with before the stream starts.
inline constexpr int kStreamLeadSeconds = 2;
#include "engine/sound/SoundFile.h"

class CDirectSound;

class CWaveSoundDSStream : public IDSSound {
 public:
  explicit CWaveSoundDSStream(CDirectSound* device);
  ~CWaveSoundDSStream() override;
  CWaveSoundDSStream(const CWaveSoundDSStream&) = delete;
  CWaveSoundDSStream& operator=(const CWaveSoundDSStream&) = delete;

  bool Open(const char* name) override;
  void Close() override;
  // Starts the refill thread and waits up to 500 ms for the buffer to start.
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  // Goes on from the paused position (to the decoder's seek precision), or from the start.
  bool Replay() override;
  // While playing, what is already queued (up to two seconds) plays first.
  bool SetPosition(int ms) override;
  int GetPosition() override;
  bool SetVolume(int volume) override;
  int GetVolume() override;
  bool SetPan(int pan) override;
  int GetPan() override;
  bool SetFrequency(int frequency) override;
  int GetFrequency() override;
  bool IsPlaying() override;
  bool IsPaused() override;
  bool IsLooping() override;
  int GetLength() override;
  std::string GetName() override;
  bool Restore() override;
  // The file only proves there is a format; the stream opens the name again for itself.
  bool OpenFile(const char* name, CSoundFile* file) override;

  // The refill thread's body.
  void ThreadProc();

  // The ring buffer's size, where the sound written so far ends in it, and whether a start (or a
  // restart after a loss) has yet to set the buffer playing (tests).
  DWORD GetBufferBytes();
  DWORD GetDataEnd();
  bool IsStarting();
  bool IsRefillThreadRunning() { return m_Thread.IsRunning(); }

 private:
  // The thread is a member rather than a second base: its Stop (join) and the sound's Stop
  // (ramp and stop) cannot share one name in one class.
  class CRefillThread : public CThreadBase {
   public:
    explicit CRefillThread(CWaveSoundDSStream* owner) : m_Owner(owner) {}
    void ThreadProc() override { m_Owner->ThreadProc(); }

   private:
    CWaveSoundDSStream* m_Owner;
  };

  bool _IsCreated() const { return m_Device != nullptr && m_Buffer != nullptr; }
  bool _CreateBuffer(const WAVEFORMATEX* format);
  void _ReleaseBuffer();
  int _WriteBufferZero(DWORD offset, DWORD bytes);
  int _FillBuffer(DWORD offset, DWORD bytes, DWORD* delivered);
  bool _RestoreInnerThread();
  // Makes the buffer again with the volume, pan, frequency, position and pause of the lost one,
  // the data written from scratch and no start pending.
  bool _RebuildBuffer(const WAVEFORMATEX* format);
  // With the lock held once or more by this thread.
  void _JoinThread();
  bool _StartThread();
  void _WaitForStart();
  // The refill thread's phases; each answers false when the thread is to end.
  bool _RefillLoop(DWORD& fill, bool& restart);
  void _EndPhase(DWORD fill, bool nothingQueued);

  CDirectSound* m_Device;
  std::unique_ptr<CDSBuffer> m_Buffer;
  std::string m_Name;
  CSoundFile m_File;
  bool m_Loop = false;
  bool m_Paused = false;
  bool m_Starting = false;
  DWORD m_DataEnd = 0;
  int m_PausedPosition = 0;
  CEvent m_StartEvent;
  CCriticalSection m_Lock;
  bool m_Restoring = false;
  CRefillThread m_Thread{this};
};
