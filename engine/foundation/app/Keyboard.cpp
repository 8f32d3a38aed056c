/*
 * Copies the key table into one of two buffers at each update and finds presses and releases by
 * comparing the newest copy with the one before. Update belongs once in each frame: a second call
 * would turn a fresh press into a held key.
 */
#include "engine/foundation/app/Keyboard.h"

#include <cstring>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"

CKeyboardDevice::CKeyboardDevice() {
  CAppBase* app = CAppManager::GetApp(0);
  m_Window = app != nullptr ? app->GetWindow() : nullptr;
}

// Both buffers are emptied, so a key held when the window goes inactive is not reported as
// released, and one still down on return counts as newly pressed.
void CKeyboardDevice::_Clear() {
  m_Current = 0;
  std::memset(m_Keys, 0, sizeof m_Keys);
}

bool CKeyboardDevice::Update() {
  // Runs before the activity test, so a lock also runs out while the window is inactive.
  m_Lock.CountDown();
  if (m_Window != nullptr && !m_Window->IsActive()) {
    _Clear();
    return true;
  }
  m_Current ^= 1;
  // The table follows the keyboard messages this thread has taken from its queue, so it stands
  // still unless the thread pumps them.
  if (!GetKeyboardState(m_Keys[m_Current])) {
    _Clear();
    return false;
  }
  return true;
}

int CKeyboardDevice::_Swap(int key) {
  // The key table holds the physical buttons; with swapped buttons the primary is the right one.
  if ((key == VK_LBUTTON || key == VK_RBUTTON) && GetSystemMetrics(SM_SWAPBUTTON) != 0)
    return key == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
  return key;
}

bool CKeyboardDevice::_Bit(int buffer, int key) const {
  if (key < 0 || key > 255) return false;  // outside the table: never down
  return (m_Keys[buffer][key] & 0x80) != 0;
}

bool CKeyboardDevice::IsDown(int key) {
  if (IsLocked()) return false;
  return _Bit(m_Current, _Swap(key));
}

bool CKeyboardDevice::IsPressed(int key) {
  if (IsLocked()) return false;
  key = _Swap(key);
  return _Bit(m_Current, key) && !_Bit(m_Current ^ 1, key);
}

bool CKeyboardDevice::IsReleased(int key) {
  if (IsLocked()) return false;
  key = _Swap(key);
  return _Bit(m_Current ^ 1, key) && !_Bit(m_Current, key);
}

int CKeyboardDevice::GetKeyStatus(int key) {
  if (IsDown(key)) return IsPressed(key) ? 1 : 2;
  return IsReleased(key) ? 3 : 0;
}

void CKeyboardDevice::LockForTime(DWORD ms) { m_Lock.LockForTime(ms); }

void CKeyboardDevice::LockForFrames(DWORD count) { m_Lock.LockForFrames(count); }

CKeyboard::CKeyboard() : m_Device(std::make_unique<CKeyboardDevice>()) {}

CKeyboard::~CKeyboard() = default;
