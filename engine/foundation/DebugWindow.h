// The diagnostic log: every failure line of the program goes through DebugPrintf.
#pragma once

#include <cstdio>

#include "engine/foundation/AppBase.h"
#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/File.h"

// Formats a line (wvsprintf rules, at most 1024 characters) and hands it to DebugPrint.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one finished line to the enabled outputs; the text is not interpreted again.
void DebugPrint(const char* line);

void EnableDebugLog();
void ShowDebugWindow();
void ClearDebugWindow();

// Owner of the log, and an application of its own whose window is a list of the lines (shown
// only on request). Closing that window ends only its own thread.
class CDebugWindow : public CAppBase {
 public:
  CDebugWindow();
  ~CDebugWindow() override;
  CDebugWindow(const CDebugWindow&) = delete;
  CDebugWindow& operator=(const CDebugWindow&) = delete;

  void Print(const char* line);
  void EnableLog();
  void EnableWindow();
  void Clear();

  void SetupWindow(CWindowCreateParams& params) override;

 private:
  void _QuitAndStop();
  void _OpenLog();
  void _WriteRecord(const char* text);

  CCriticalSection m_LogLock;
  CFile m_LogFile;
  bool m_WindowFlag = false;
  bool m_LogFlag = false;
};

CDebugWindow& GetDebugWindow();
