// The keyboard as per-frame snapshots of the whole key table. Locked or inactive, it reports
// nothing.
#pragma once

#include <memory>

#include "engine/foundation/app/InputLock.h"

class CWindow;

// Call Update once a frame, then ask about keys by virtual-key code.
class IKeyboard {
 public:
  // False means the key table could not be read; an inactive window gives true with every key up.
  virtual bool Update() = 0;
  virtual bool IsDown(int key) = 0;
  virtual bool IsPressed(int key) = 0;
  virtual bool IsReleased(int key) = 0;
  // 1 pressed this frame, 2 held from before, 3 released this frame, 0 otherwise.
  virtual int GetKeyStatus(int key) = 0;
  // Both kinds of lock share one mode, so setting either replaces the other.
  virtual void LockForTime(DWORD ms) = 0;
  virtual void LockForFrames(DWORD count) = 0;
  virtual bool IsLocked() = 0;
  virtual bool IsValid() = 0;
  virtual ~IKeyboard() = default;
};

// Snapshots go on while a lock holds, so a key held down through its end reports as held, not as
// newly pressed.
class CKeyboardDevice : public IKeyboard {
 public:
  CKeyboardDevice();

  bool Update() override;
  bool IsDown(int key) override;
  bool IsPressed(int key) override;
  bool IsReleased(int key) override;
  int GetKeyStatus(int key) override;
  void LockForTime(DWORD ms) override;
  void LockForFrames(DWORD count) override;
  bool IsLocked() override { return m_Lock.mode != 0; }
  bool IsValid() override { return true; }

 private:
  // Applied once to each query; a second pass would undo the exchange, so GetKeyStatus hands on
  // the raw key.
  static int _Swap(int key);
  bool _Bit(int buffer, int key) const;
  void _Clear();

  // Looked up at construction and not owned; when null, Update skips the activity test.
  CWindow* m_Window = nullptr;
  // Index of the newest snapshot, 0 or 1; m_Current ^ 1 is the one before.
  int m_Current = 0;
  // GetKeyboardState fills 256 bytes, so the last four of each row stay zero.
  BYTE m_Keys[2][260] = {};
  CInputLock m_Lock;
};

// Owns the device and forwards to it; without a valid one the queries answer false or 0.
class CKeyboard : public IKeyboard {
 public:
  CKeyboard();
  ~CKeyboard() override;
  CKeyboard(const CKeyboard&) = delete;
  CKeyboard& operator=(const CKeyboard&) = delete;

  bool Update() override { return IsValid() && m_Device->Update(); }
  bool IsDown(int key) override { return IsValid() && m_Device->IsDown(key); }
  bool IsPressed(int key) override { return IsValid() && m_Device->IsPressed(key); }
  bool IsReleased(int key) override { return IsValid() && m_Device->IsReleased(key); }
  int GetKeyStatus(int key) override { return IsValid() ? m_Device->GetKeyStatus(key) : 0; }
  void LockForTime(DWORD ms) override {
    if (IsValid()) m_Device->LockForTime(ms);
  }
  void LockForFrames(DWORD count) override {
    if (IsValid()) m_Device->LockForFrames(count);
  }
  bool IsLocked() override { return IsValid() && m_Device->IsLocked(); }
  bool IsValid() override { return m_Device != nullptr && m_Device->IsValid(); }

 private:
  std::unique_ptr<CKeyboardDevice> m_Device;
};
