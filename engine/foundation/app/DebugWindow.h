// The debug list window: an application of its own whose window is a list of the log's lines,
// shown only on request. Closing it ends only its own thread.
#pragma once

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppBase.h"

void ShowDebugWindow();

class CDebugWindow : public CAppBase, public IDebugLogSink {
 public:
  CDebugWindow();
  ~CDebugWindow() override;
  CDebugWindow(const CDebugWindow&) = delete;
  CDebugWindow& operator=(const CDebugWindow&) = delete;

  // Attaches the window to the log; lines logged from then on are listed.
  void EnableWindow();

  void Print(const char* line) override;
  void Clear() override;

  void SetupWindow(CWindowCreateParams& params) override;

 private:
  void _QuitAndStop();
  HWND _List();

  bool m_WindowFlag = false;
};

CDebugWindow& GetDebugWindow();
