#include "engine/foundation/DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <ctime>
#include <string>

#include "engine/foundation/Singleton.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/Types.h"

namespace {
// Lines logged while static destructors run after the log is gone are dropped.
std::atomic<bool> g_logDestroyed{false};
// Whether anything takes a line (a sink, or log.txt once enabled): read without the log's lock,
// so a line nothing takes costs neither its formatting nor the lock.
std::atomic<bool> g_logTaken{false};
}  // namespace

CDebugLog& GetDebugLog() { return EngineSingleton<CDebugLog>(); }

CDebugLog::~CDebugLog() {
  g_logDestroyed = true;
  m_LogFile.Close();
}

void CDebugLog::Print(const char* line) {
  CCriticalLock lock(&m_LogLock);
  if (m_Sink != nullptr) m_Sink->Print(line);
  if (m_LogFlag) {
    _OpenLog();
    if (m_LogFlag) {
      std::string record = std::string(line) + "\r\n";
      OutputDebugStringA(record.c_str());
      _WriteRecord(line);
    }
  }
}

void CDebugLog::EnableLog() {
  CCriticalLock lock(&m_LogLock);
  m_LogFlag = true;
  _OpenLog();
  g_logTaken = m_Sink != nullptr || m_LogFlag;
}

void CDebugLog::Clear() {
  CCriticalLock lock(&m_LogLock);
  if (m_Sink != nullptr) m_Sink->Clear();
}

void CDebugLog::SetSink(IDebugLogSink* sink) {
  CCriticalLock lock(&m_LogLock);
  m_Sink = sink;
  g_logTaken = m_Sink != nullptr || m_LogFlag;
}

void CDebugLog::_OpenLog() {
  if (!m_LogFlag || m_LogFile.IsOpen()) return;
  // Off while opening: a failure to open logs through here again.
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

void CDebugLog::_WriteRecord(const char* text) {
  std::string record = std::string(text) + "\r\n";
  m_LogFile.Write(record.data(), static_cast<unsigned int>(record.size()), 1);
}

void DebugPrint(const char* line) {
  if (g_logDestroyed || !g_logTaken) return;
  // Writing log.txt goes through the file layer, whose calls set the thread's last error: a line
  // that says why something failed must not wipe the error its caller goes on to look at.
  const DWORD error = GetLastError();
  GetDebugLog().Print(line);
  SetLastError(error);
}

void DebugPrintf(const char* format, ...) {
  if (g_logDestroyed || !g_logTaken) return;
  char buffer[2048];
  va_list args;
  va_start(args, format);
  int length = wvsprintfA(buffer, format, args);
  va_end(args);
  if (length > 0 && buffer[length - 1] == '\n') buffer[length - 1] = '\0';
  DebugPrint(buffer);
}

void EnableDebugLog() { GetDebugLog().EnableLog(); }

void ClearDebugWindow() {
  if (g_logDestroyed) return;
  GetDebugLog().Clear();
}
