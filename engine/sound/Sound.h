// The abstract sound every sound class implements: the static and streaming sounds, the objects
// that pick them, the locked and fading sounds and the playlists. Volumes and pans are in
// DirectSound's units (1/100 dB, -10000..0; -10000 left .. 10000 right), times in milliseconds.
// Answers of 0, false or an empty name mean "nothing open" as well as failure.
#pragma once

#include <string>

class ISound {
 public:
  virtual bool Open(const char* name) = 0;
  virtual void Close() = 0;
  // A sound that is playing is stopped first.
  virtual bool Play(bool loop, int position) = 0;
  // Ramps down over 25 ms when playing; the sound returns to its start.
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  virtual bool Replay() = 0;
  virtual bool SetPosition(int position) = 0;
  virtual int GetPosition() = 0;
  virtual bool SetVolume(int volume) = 0;
  virtual int GetVolume() = 0;
  virtual bool SetPan(int pan) = 0;
  virtual int GetPan() = 0;
  virtual bool SetFrequency(int frequency) = 0;
  virtual int GetFrequency() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsPaused() = 0;
  virtual bool IsLooping() = 0;
  virtual int GetLength() = 0;
  virtual std::string GetName() = 0;
  virtual ~ISound() = default;
};

class CSoundFile;

// The two DirectSound sounds add rebuilding a lost buffer, and opening from a file already open
// (the static sound decodes from it; the stream opens the name again for itself).
class IDSSound : public ISound {
 public:
  virtual bool Restore() = 0;
  virtual bool OpenFile(const char* name, CSoundFile* file) = 0;
};
