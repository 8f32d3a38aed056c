// The diagnostic log: every failure line of the program goes through DebugPrintf. It depends on
// nothing above the file layer; a list window, when shown, receives the lines as a sink.
#pragma once

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/File.h"

// Formats a line (wvsprintf rules, at most 1024 characters) and hands it to DebugPrint.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one finished line to the enabled outputs; the text is not interpreted again.
void DebugPrint(const char* line);

// Opens log.txt (truncated) and copies every later line there and to the debugger output.
void EnableDebugLog();

// Empties the list window when one is attached.
void ClearDebugWindow();

// A receiver of every finished line besides log.txt (the debug list window).
class IDebugLogSink {
 public:
  virtual void Print(const char* line) = 0;
  virtual void Clear() = 0;

 protected:
  ~IDebugLogSink() = default;
};

// The log's owner: log.txt and the attached sink, under one lock.
class CDebugLog {
 public:
  CDebugLog() = default;
  ~CDebugLog();
  CDebugLog(const CDebugLog&) = delete;
  CDebugLog& operator=(const CDebugLog&) = delete;

  void Print(const char* line);
  void EnableLog();
  void Clear();
  // One sink at a time; null detaches. The sink must detach before it is destroyed.
  void SetSink(IDebugLogSink* sink);

 private:
  void _OpenLog();
  void _WriteRecord(const char* text);

  CCriticalSection m_LogLock;
  CFile m_LogFile;
  IDebugLogSink* m_Sink = nullptr;
  bool m_LogFlag = false;
};

CDebugLog& GetDebugLog();
