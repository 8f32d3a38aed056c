// The diagnostic log: every failure line of the program goes through DebugPrintf.
#pragma once

#include <cstdio>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/File.h"

// Formats a line (wvsprintf rules, at most 1024 characters) and hands it to DebugPrint.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one finished line to the enabled outputs; the text is not interpreted again.
void DebugPrint(const char* line);

void EnableDebugLog();
void ShowDebugWindow();
void ClearDebugWindow();

// Owner of the log. The list window half of it comes with the application object.
class CDebugWindow {
 public:
  CDebugWindow();
  ~CDebugWindow();
  CDebugWindow(const CDebugWindow&) = delete;
  CDebugWindow& operator=(const CDebugWindow&) = delete;

  void Print(const char* line);
  void EnableLog();
  void EnableWindow();
  void Clear();

 private:
  void _OpenLog();
  void _WriteRecord(const char* text);

  CCriticalSection m_LogLock;
  CFile m_LogFile;
  bool m_WindowFlag = false;
  bool m_LogFlag = false;
};

CDebugWindow& GetDebugWindow();
