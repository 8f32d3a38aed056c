/*
 * Shows the log's lines in a window of the system's list box class, one list item for each line.
 * EnableWindow starts the application if it has no window yet and then makes this object the log's
 * sink. Print and Clear then turn the log's calls into list box messages, and start the
 * application again if its window is gone.
 */
#include "engine/foundation/app/DebugWindow.h"

#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/Singleton.h"

CDebugWindow& GetDebugWindow() { return EngineSingleton<CDebugWindow>(); }

CDebugWindow::CDebugWindow() {
  // The log is built first so that it outlives the window attached to it.
  GetDebugLog();
  // Closing the list must neither post a quit nor stop the game's threads.
  SetPostQuit(false);
  AddShutdownCallback(MakeMethodCallback(this, &CDebugWindow::_QuitAndStop));
}

CDebugWindow::~CDebugWindow() {
  // The flag is set by EnableWindow, so an object that was never attached leaves the log's sink
  // alone.
  if (m_WindowFlag) GetDebugLog().SetSink(nullptr);
}

void CDebugWindow::_QuitAndStop() {
  Quit();
  RequestStop();
}

void CDebugWindow::SetupWindow(CWindowCreateParams& params) {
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

HWND CDebugWindow::_List() {
  if (GetWindow() == nullptr) Run();
  return GetHWnd();
}

void CDebugWindow::Print(const char* line) {
  HWND list = _List();
  if (list == nullptr) return;
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  // Selecting the newest item also scrolls it into view: with 5 items the index is 4.
  if (count != LB_ERR) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
}

void CDebugWindow::Clear() {
  HWND list = _List();
  if (list != nullptr) SendMessageA(list, LB_RESETCONTENT, 0, 0);
}

void CDebugWindow::EnableWindow() {
  m_WindowFlag = true;
  if (GetWindow() == nullptr) Run();
  GetDebugLog().SetSink(this);
}

void ShowDebugWindow() { GetDebugWindow().EnableWindow(); }
