// A thin file handle with retried reads and writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/Types.h"

class CWin32File {
 public:
  CWin32File() = default;
  virtual ~CWin32File();
  CWin32File(const CWin32File&) = delete;
  CWin32File& operator=(const CWin32File&) = delete;

  bool OpenRead(const char* path);
  bool OpenWrite(const char* path, bool truncate);
  // A new temporary file beside path, to be renamed over it once written; *name is its path.
  bool OpenTemporary(const char* path, std::string* name);
  void Close();
  bool IsOpen() const;
  bool Read(void* buffer, uint32_t n);
  bool Write(const void* buffer, uint32_t n);
  bool Flush();
  // Sizes and positions are 64-bit; -1 (GetSize) and 0 (Tell) without a handle or on failure.
  int64_t GetSize();
  bool Seek(int64_t distance, DWORD method);
  int64_t Tell();
  bool Rewind();
  bool SetEnd();

 private:
  HANDLE m_Handle = nullptr;
  bool m_Writing = false;
};
