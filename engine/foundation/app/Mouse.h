// The mouse as per-frame snapshots: buttons and wheel from the window's messages, the position
// from the system cursor. Locked or inactive, it reports nothing.
#pragma once

#include <memory>

#include "engine/foundation/app/InputLock.h"
#include "engine/foundation/app/WindowMessageHook.h"

class CWindow;

// Button and wheel answers describe the last Update, whereas positions are read when asked. Down
// holds for every snapshot with the button down; pressed and released hold only for the one where
// it changed.
class IMouse {
 public:
  virtual bool Update() = 0;
  virtual bool SetCursorPosition(const POINT& point) = 0;
  virtual bool SetCursorPosition(int x, int y) = 0;
  virtual void GetCursorPosition(POINT* point) = 0;
  virtual void GetCursorPosition(int* x, int* y) = 0;
  virtual bool IsLeftDown() = 0;
  virtual bool IsRightDown() = 0;
  virtual bool IsMiddleDown() = 0;
  virtual bool IsLeftPressed() = 0;
  virtual bool IsRightPressed() = 0;
  virtual bool IsMiddlePressed() = 0;
  virtual bool IsLeftReleased() = 0;
  virtual bool IsRightReleased() = 0;
  virtual bool IsMiddleReleased() = 0;
  virtual int GetWheel() = 0;
  virtual void LockForTime(DWORD ms) = 0;
  virtual void LockForFrames(DWORD count) = 0;
  virtual bool IsLocked() = 0;
  virtual bool IsValid() = 0;
  virtual ~IMouse() = default;
};

// Listens to the window from construction to destruction, so messages land here between updates.
// The lock is tested in the button and wheel queries, not in OnMessage, so input goes on being
// recorded while locked.
class CMouseDevice : public IMouse, public IWindowMessageListener {
 public:
  CMouseDevice();
  ~CMouseDevice() override;

  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  bool Update() override;
  bool SetCursorPosition(const POINT& point) override { return SetCursorPosition(point.x, point.y); }
  bool SetCursorPosition(int x, int y) override;
  void GetCursorPosition(POINT* point) override;
  void GetCursorPosition(int* x, int* y) override;
  bool IsLeftDown() override { return _Down(0); }
  bool IsRightDown() override { return _Down(1); }
  bool IsMiddleDown() override { return _Down(2); }
  bool IsLeftPressed() override { return _Pressed(0); }
  bool IsRightPressed() override { return _Pressed(1); }
  bool IsMiddlePressed() override { return _Pressed(2); }
  bool IsLeftReleased() override { return _Released(0); }
  bool IsRightReleased() override { return _Released(1); }
  bool IsMiddleReleased() override { return _Released(2); }
  int GetWheel() override { return IsLocked() ? 0 : m_Wheel; }
  void LockForTime(DWORD ms) override;
  void LockForFrames(DWORD count) override;
  // Mode 0 means unlocked; Update advances the lock through CountDown.
  bool IsLocked() override { return m_Lock.mode != 0; }
  bool IsValid() override { return true; }

 private:
  bool _Down(int b) { return !IsLocked() && m_Buttons[b][m_Current] != 0; }
  // True for one snapshot: with previous 0 and current 1 it holds, and if the button stays down
  // both are 1 at the next update and it no longer does.
  bool _Pressed(int b) { return !IsLocked() && m_Buttons[b][m_Current] != 0 && m_Buttons[b][m_Current ^ 1] == 0; }
  // The mirror case, previous 1 and current 0. After _Clear both are 0, so a wiped hold gives no
  // release.
  bool _Released(int b) { return !IsLocked() && m_Buttons[b][m_Current ^ 1] != 0 && m_Buttons[b][m_Current] == 0; }
  void _Clear();

  // Taken once at construction. While null, Update skips the client-area test and positions stay
  // in screen coordinates.
  HWND m_hWnd = nullptr;
  // Borrowed from the application, not owned. While null, Update skips the test for an active
  // window.
  CWindow* m_Window = nullptr;
  // Column of m_Buttons with the newest snapshot; Update flips it between 0 and 1, so m_Current ^
  // 1 is the one before.
  int m_Current = 0;
  // The first index is the button: 0 left, 1 right, 2 middle.
  BYTE m_Buttons[3][2] = {};
  int m_Wheel = 0;
  CInputLock m_Lock;
  // Live state, set by a down message and cleared by an up message, ahead of the snapshots.
  BYTE m_Held[3] = {};
  // Latches a press that began since the last update, even if the button is already up again.
  BYTE m_Clicked[3] = {};
  // Wheel steps since the last update, which moves them to m_Wheel and starts again from 0.
  int m_WheelAccumulator = 0;
};

// The mouse every screen calls; forwards to its device while that is valid.
class CMouse : public IMouse {
 public:
  CMouse();
  ~CMouse() override;
  CMouse(const CMouse&) = delete;
  CMouse& operator=(const CMouse&) = delete;

  bool Update() override { return IsValid() && m_Device->Update(); }
  bool SetCursorPosition(const POINT& point) override { return IsValid() && m_Device->SetCursorPosition(point); }
  bool SetCursorPosition(int x, int y) override { return IsValid() && m_Device->SetCursorPosition(x, y); }
  void GetCursorPosition(POINT* point) override;
  void GetCursorPosition(int* x, int* y) override;
  bool IsLeftDown() override { return IsValid() && m_Device->IsLeftDown(); }
  bool IsRightDown() override { return IsValid() && m_Device->IsRightDown(); }
  bool IsMiddleDown() override { return IsValid() && m_Device->IsMiddleDown(); }
  bool IsLeftPressed() override { return IsValid() && m_Device->IsLeftPressed(); }
  bool IsRightPressed() override { return IsValid() && m_Device->IsRightPressed(); }
  bool IsMiddlePressed() override { return IsValid() && m_Device->IsMiddlePressed(); }
  bool IsLeftReleased() override { return IsValid() && m_Device->IsLeftReleased(); }
  bool IsRightReleased() override { return IsValid() && m_Device->IsRightReleased(); }
  bool IsMiddleReleased() override { return IsValid() && m_Device->IsMiddleReleased(); }
  int GetWheel() override { return IsValid() ? m_Device->GetWheel() : 0; }
  void LockForTime(DWORD ms) override {
    if (IsValid()) m_Device->LockForTime(ms);
  }
  void LockForFrames(DWORD count) override {
    if (IsValid()) m_Device->LockForFrames(count);
  }
  bool IsLocked() override { return IsValid() && m_Device->IsLocked(); }
  bool IsValid() override { return m_Device != nullptr && m_Device->IsValid(); }
  // Hosts without a window (the headless game of the tests) hand the device its messages.
  void DeliverMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window will do, since the device's OnMessage does not read that argument.
    if (IsValid()) m_Device->OnMessage(nullptr, message, wParam, lParam);
  }

 private:
  std::unique_ptr<CMouseDevice> m_Device;
};
