/*
 * Formats diagnostic lines and sends them to a list box window, to log.txt and to the debugger,
 * all off until enabled. DebugPrintf formats, DebugPrint drops lines once the log is destroyed,
 * and Print delivers the rest under one recursive lock. The window and log.txt are opened on
 * demand.
 */
#include "engine/foundation/DebugWindow.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/Singleton.h"
#include "platform/kernel/Debug.h"

namespace {
// Lines logged while static destructors run after the log is gone are dropped.
std::atomic<bool> g_logDestroyed{false};
}  // namespace

CCriticalSection& GetEngineSingletonLock() {
  static CCriticalSection s_lock;
  return s_lock;
}

CDebugWindow& GetDebugWindow() { return EngineSingleton<CDebugWindow>(); }

CDebugWindow::CDebugWindow() {
  // Closing the list must neither post a quit nor stop the game's threads.
  SetPostQuit(false);
  AddShutdownCallback(MakeMethodCallback(this, &CDebugWindow::_QuitAndStop));
}

CDebugWindow::~CDebugWindow() {
  g_logDestroyed = true;
  m_LogFile.Close();
}

void CDebugWindow::_QuitAndStop() {
  Quit();
  RequestStop();
}

void CDebugWindow::SetupWindow(CWindowCreateParams& params) {
  // The system's list box class makes the window itself the list, so Print and Clear can send LB_
  // messages straight to its handle.
  params.SetClassName("LISTBOX");
  params.SetTitle("デバッグ表示");
  params.style = WS_VISIBLE | WS_CAPTION | WS_VSCROLL | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                 LBS_NOINTEGRALHEIGHT;
  params.x = 0;
  params.y = 0;
  params.clientWidth = 600;
  params.clientHeight = 150;
  params.centre = false;
}

void CDebugWindow::Print(const char* line) {
  CCriticalLock lock(&m_LogLock);
  if (m_WindowFlag) {
    if (GetWindow() == nullptr) Run();
    HWND list = GetHWnd();
    if (list != nullptr) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
      LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
      // Selecting the newest line scrolls it into view: with 3 lines the index is 2.
      if (count != LB_ERR) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
    }
  }
  if (m_LogFlag) {
    _OpenLog();
    if (m_LogFlag) {
      std::string record = std::string(line) + "\r\n";
      OutputDebugStringA(record.c_str());
      _WriteRecord(line);
    }
  }
}

void CDebugWindow::EnableLog() {
  CCriticalLock lock(&m_LogLock);
  m_LogFlag = true;
  _OpenLog();
}

void CDebugWindow::EnableWindow() {
  CCriticalLock lock(&m_LogLock);
  m_WindowFlag = true;
  if (GetWindow() == nullptr) Run();
}

void CDebugWindow::Clear() {
  if (!m_WindowFlag) return;
  CCriticalLock lock(&m_LogLock);
  if (GetWindow() == nullptr) Run();
  HWND list = GetHWnd();
  if (list != nullptr) SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

void CDebugWindow::_OpenLog() {
  if (!m_LogFlag || m_LogFile.IsOpen()) return;
  // Off while the file is created: a failure logged in there comes back through Print on this
  // thread, which the recursive lock lets in, and would otherwise try to open the file again
  // without end. If creation fails the flag stays off, which is why Print tests it a second time.
  m_LogFlag = false;
  if (!m_LogFile.Create("log.txt", true)) return;
  m_LogFlag = true;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char header[128];
  std::snprintf(header, sizeof header, "\r\n\r\n--------------%04d/%02d/%02d %02d:%02d:%02d--------------",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec);
  _WriteRecord(header);
}

void CDebugWindow::_WriteRecord(const char* text) {
  std::string record = std::string(text) + "\r\n";
  m_LogFile.Write(record.data(), static_cast<unsigned int>(record.size()), 1);
}

void DebugPrint(const char* line) {
  if (g_logDestroyed) return;
  GetDebugWindow().Print(line);
}

void DebugPrintf(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  int length = wvsprintfA(buffer, format, args);
  va_end(args);
  // Print ends each record itself, so one trailing newline is dropped: "abc\n" has length 4 and
  // buffer[3] becomes the terminator. Empty output has no last character to look at.
  if (length > 0 && buffer[length - 1] == '\n') buffer[length - 1] = '\0';
  DebugPrint(buffer);
}

void EnableDebugLog() { GetDebugWindow().EnableLog(); }

void ShowDebugWindow() { GetDebugWindow().EnableWindow(); }

void ClearDebugWindow() { GetDebugWindow().Clear(); }
