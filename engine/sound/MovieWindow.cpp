/*
 * Plays one movie by building a filter graph and attaching its video window to the owner window.
 * OpenFile closes whatever was open, takes a new graph from the holder registered for the
 * application window, renders the file and then places the video. Close works back from the window
 * to the graph, so it also clears what a failed OpenFile left behind. The owner window has to be
 * set before OpenFile.
 */
#include "engine/sound/MovieWindow.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/sound/DirectShow.h"
#include "platform/window/Window.h"

CMovieWindow::CMovieWindow() { GetDirectShowManager().Initialize(CAppManager::GetHWnd()); }

CMovieWindow::~CMovieWindow() {
  if (m_Graph != nullptr && m_Control != nullptr) m_Control->Stop();
  Close();
}

bool CMovieWindow::OpenFile(const char* path) {
  Close();
  CDirectShow* holder = GetDirectShowManager().Get(CAppManager::GetHWnd());
  if (holder == nullptr) return false;
  m_Graph = holder->CreateFilterGraph();
  if (m_Graph == nullptr) return false;
  WCHAR wide[260];
  if (!ToMoviePath(path, wide)) return false;
  // A failed render keeps the graph until the next Close.
  if (FAILED(m_Graph->RenderFile(wide, nullptr))) return false;
  void* object = nullptr;
  // QueryInterface hands back a counted reference, which Close releases.
  if (FAILED(m_Graph->QueryInterface(IID_IVideoWindow, &object))) return false;
  m_VideoWindow = static_cast<IVideoWindow*>(object);
  _QueryControls();
  RECT client{};
  GetClientRect(m_Owner, &client);
  m_VideoWindow->put_Owner(reinterpret_cast<OAHWND>(m_Owner));
  m_VideoWindow->put_WindowStyle(static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS));
  // Mouse and keyboard messages of the video window are passed on to the owner.
  m_VideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(m_Owner));
  m_VideoWindow->SetWindowPosition(0, 0, client.right - client.left, client.bottom - client.top);
  m_VideoWindow->SetWindowForeground(OATRUE);
  return true;
}

void CMovieWindow::Close() {
  _StopIfRunning();
  if (m_VideoWindow != nullptr) {
    m_VideoWindow->SetWindowForeground(OAFALSE);
    m_VideoWindow->put_AutoShow(OAFALSE);
    m_VideoWindow->put_Visible(OAFALSE);
  }
  _ReleaseControls();
  if (m_VideoWindow != nullptr) m_VideoWindow->Release();
  m_VideoWindow = nullptr;
  _ReleaseGraph();
}
