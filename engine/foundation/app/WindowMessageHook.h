// The chain of listeners a window hands its messages to, in the order they were added.
#pragma once

#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/window/Window.h"

class IWindowMessageListener {
 public:
  // Non-zero when handled; the value is the message's result.
  virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual ~IWindowMessageListener() = default;
};

class CWindowMessageHook {
 public:
  CWindowMessageHook() = default;
  virtual ~CWindowMessageHook() = default;
  CWindowMessageHook(const CWindowMessageHook&) = delete;
  CWindowMessageHook& operator=(const CWindowMessageHook&) = delete;

  virtual void Add(IWindowMessageListener* listener);
  // Removes every entry of the listener.
  virtual void Remove(IWindowMessageListener* listener);
  virtual void Clear();
  // The first non-zero answer wins; when every listener answered 0, the previous procedure or
  // the default one runs (only with the default flag).
  virtual LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                           bool useDefault);

  size_t GetCount();

 private:
  std::vector<IWindowMessageListener*> m_Listeners;
  CCriticalSection m_Lock;
};
