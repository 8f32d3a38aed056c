#include "engine/foundation/Win32File.h"

#include <climits>

#include "platform/kernel/File.h"
#include "platform/kernel/Handle.h"

namespace {
constexpr int kAttempts = 10;
}

CWin32File::~CWin32File() { Close(); }

bool CWin32File::OpenRead(const char* path) {
  Close();
  m_Writing = false;
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_Handle = handle;
  return true;
}

bool CWin32File::OpenWrite(const char* path, bool truncate) {
  Close();
  m_Writing = false;
  HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_Handle = handle;
  if (!truncate) SetEnd();  // not yet writing: moves to the end to append
  m_Writing = true;
  return true;
}

bool CWin32File::OpenTemporary(const char* path, std::string* name) {
  Close();
  m_Writing = false;
  HANDLE handle = platform::CreateTemporaryFileBeside(path, name);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_Handle = handle;
  m_Writing = true;
  return true;
}

void CWin32File::Close() {
  if (IsOpen()) CloseHandle(m_Handle);
  m_Handle = nullptr;
  m_Writing = false;
}

bool CWin32File::IsOpen() const { return m_Handle != nullptr && m_Handle != INVALID_HANDLE_VALUE; }

bool CWin32File::Read(void* buffer, uint32_t n) {
  if (!IsOpen()) return false;
  int start = Tell();
  int64_t size = GetSize64();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t arrived = 0;
    bool retry = false;
    while (arrived < n) {
      DWORD got = 0;
      if (!ReadFile(m_Handle, static_cast<char*>(buffer) + arrived, n - arrived, &got, nullptr)) {
        Seek(start, FILE_BEGIN);
        retry = true;
        break;
      }
      if (got == 0) return false;
      arrived += got;
      if (arrived < n && size >= 0 && Tell() >= size) {
        Seek(start, FILE_BEGIN);
        return false;
      }
    }
    if (!retry) return true;
  }
  Seek(start, FILE_BEGIN);
  return false;
}

bool CWin32File::Write(const void* buffer, uint32_t n) {
  if (!IsOpen()) return false;
  int start = Tell();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t written = 0;
    while (written < n) {
      DWORD put = 0;
      if (!WriteFile(m_Handle, static_cast<const char*>(buffer) + written, n - written, &put, nullptr) || put == 0)
        break;
      written += put;
    }
    if (written == n) return true;
    Seek(start, FILE_BEGIN);
  }
  Seek(start, FILE_BEGIN);
  return false;
}

bool CWin32File::Flush() { return IsOpen() && FlushFileBuffers(m_Handle) != 0; }

int CWin32File::GetSize() {
  // A size past what an int holds is no size at all here: its low bits would pass for a small
  // file, and a reader would take the head of a huge one for the whole.
  const int64_t size = GetSize64();
  return size >= 0 && size <= INT_MAX ? static_cast<int>(size) : -1;
}

int64_t CWin32File::GetSize64() {
  if (!IsOpen()) return -1;
  DWORD high = 0;
  DWORD low = GetFileSize(m_Handle, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

bool CWin32File::Seek(int distance, DWORD method) {
  if (!IsOpen()) return false;
  DWORD result = SetFilePointer(m_Handle, distance, nullptr, method);
  return !(result == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

int CWin32File::Tell() {
  if (!IsOpen()) return 0;
  DWORD result = SetFilePointer(m_Handle, 0, nullptr, FILE_CURRENT);
  if (result == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return 0;
  return static_cast<int>(result);
}

bool CWin32File::Rewind() { return Seek(0, FILE_BEGIN); }

bool CWin32File::SetEnd() {
  if (!IsOpen()) return false;
  if (m_Writing) return SetEndOfFile(m_Handle) != 0;
  return Seek(0, FILE_END);
}
