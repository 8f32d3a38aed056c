// The application object: it owns the application thread, the window that thread creates and
// serves, a timer thread and the event by which the starting thread learns the window exists.
// Everything the application does runs in Main, on the application thread.
#pragma once

#include <atomic>
#include <memory>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/Event.h"
#include "engine/foundation/ThreadBase.h"
#include "engine/foundation/app/TimerThread.h"
#include "engine/foundation/app/Window.h"
#include "engine/foundation/app/WindowMessageHook.h"

class CAppBase : public IWindowMessageListener, public CThreadBase {
 public:
  CAppBase();
  ~CAppBase() override;

  // The application's work. By default: pump and sleep 16 ms while running.
  virtual void Main();
  // Starts the application thread and waits for its window: past 10 s the start is logged as late,
  // and past WindowBound it is given up (StartGivenUp): false, and a window made later is
  // destroyed unused.
  virtual bool Run();
  // Run stopped waiting for the window; the application thread may still be held in its making.
  bool StartGivenUp() const { return m_Start.load() == StartState::kGivenUp; }
  // How long Run waits for the window before it gives the start up, in milliseconds.
  static DWORD WindowBound();
  // Posts WM_CLOSE to the window (CanClose decides).
  virtual void Close();
  // Closes without asking CanClose.
  virtual void Quit();
  virtual bool PumpAndIsRunning();
  void RequestStop() override;
  virtual CWindow* GetWindow();
  virtual HWND GetHWnd();
  virtual ITimer* GetTimer();
  virtual void SetPostQuit(bool flag);
  virtual bool GetPostQuit();
  virtual void OnBeforeWindowSettings() {}
  virtual void SetupWindow(CWindowCreateParams& params) { (void)params; }
  virtual void OnReserved() {}
  virtual void OnAfterMain() {}
  virtual bool CanClose() { return true; }
  virtual void PumpMessages();
  virtual void CreateWindowObject();
  virtual void DestroyWindowObject();

  bool SetFullScreen(int depth);
  bool IsDisplayModeSupported(int depth);
  bool IsFullScreen();
  int GetFullScreenBits();

  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void ThreadProc() override;

  std::unique_ptr<CWindow> m_Window;
  CTimerThread m_Timer;
  CEvent m_CreateWndEvent;
  // Settled once, by the application thread (made, failed) or by Run (given up).
  enum class StartState { kPending, kMade, kFailed, kGivenUp };
  std::atomic<StartState> m_Start{StartState::kPending};
  std::atomic<bool> m_Quit{false};
  std::atomic<bool> m_PostQuit{true};
  CCriticalSection m_AppLock;
};

// The application whose window can switch to full screen.
class CFullScreenApp : public CAppBase {
 public:
  CFullScreenApp() = default;
  ~CFullScreenApp() override;
  void CreateWindowObject() override;
  // Called by the window after every switch between windowed and full screen.
  virtual void OnDisplayModeChanged(int depth) { (void)depth; }
};
