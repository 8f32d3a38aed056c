// The thin layers that turn a file name into a playing sound on the right device:
// CSoundObject picks the static sound for files under 4000 ms and the stream for longer ones
// and is known to the sound registry; CSoundProxy finds its window's device at every open;
// CSoundHolder makes a new proxy at every open for the window of the thread that built it.
// None of them locks: the locked sounds above serialise whole operations.
#pragma once

#include <memory>
#include <string>

#include "engine/sound/Sound.h"
#include "platform/window/Window.h"

class CDirectSound;

class CSoundObject : public ISound {
 public:
  // Registers (device, this) with the sound registry.
  explicit CSoundObject(CDirectSound* device);
  ~CSoundObject() override;
  CSoundObject(const CSoundObject&) = delete;
  CSoundObject& operator=(const CSoundObject&) = delete;

  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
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
  virtual bool Restore();

  CDirectSound* GetDevice() const { return m_Device; }
  // Whether the file streams, and the sound itself (tests).
  bool IsStream() const { return m_IsStream; }
  IDSSound* GetSound() const { return m_Sound.get(); }

  // Files of this length and more stream; shorter ones are decoded whole.
  static constexpr int kStreamFromMs = 4000;

 private:
  CDirectSound* m_Device;
  std::unique_ptr<IDSSound> m_Sound;
  bool m_IsStream = false;
};

class CSoundProxy : public ISound {
 public:
  explicit CSoundProxy(HWND window) : m_hWnd(window) {}
  ~CSoundProxy() override = default;
  CSoundProxy(const CSoundProxy&) = delete;
  CSoundProxy& operator=(const CSoundProxy&) = delete;

  // Fails without a device for the window.
  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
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
  virtual bool Restore();

  CSoundObject* GetObject() const { return m_Object.get(); }

 private:
  HWND m_hWnd;
  std::unique_ptr<CSoundObject> m_Object;
};

class CSoundHolder : public ISound {
 public:
  // The window of the constructing thread's application.
  CSoundHolder();
  ~CSoundHolder() override = default;
  CSoundHolder(const CSoundHolder&) = delete;
  CSoundHolder& operator=(const CSoundHolder&) = delete;

  bool Open(const char* name) override;
  void Close() override;
  bool Play(bool loop, int position) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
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
  // The window for the next Open.
  virtual void SetWindow(HWND window) { m_hWnd = window; }

  HWND GetWindow() const { return m_hWnd; }
  bool HasSound() const { return m_Proxy != nullptr; }
  CSoundProxy* GetProxy() const { return m_Proxy.get(); }

 private:
  HWND m_hWnd;
  std::unique_ptr<CSoundProxy> m_Proxy;
};
