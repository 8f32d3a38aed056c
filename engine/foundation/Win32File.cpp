/*
 * Reads and writes whole blocks through one Win32 handle: a call transfers all n bytes or answers
 * false. Opening closes the previous file first, and m_Writing, set once a file is open for
 * writing, decides what SetEnd does. Read and Write repeat a failed transfer from the position
 * where it started, up to kAttempts times in all.
 */
#include "engine/foundation/Win32File.h"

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
  // Share mode 0 makes other opens of the file fail while this handle is open. CREATE_ALWAYS
  // empties an existing file; OPEN_ALWAYS keeps its bytes, and creates the file if there is none.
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
  const int64_t start = Tell();
  const int64_t size = GetSize();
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
      // The file ended inside the block. With 100 bytes, a start of 90 and n = 20, 10 bytes
      // arrive, Tell gives 100 and the position goes back to 90; the 10 bytes stay in the buffer.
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
  const int64_t start = Tell();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t written = 0;
    while (written < n) {
      DWORD put = 0;
      // Success with nothing written counts as a failure, or this loop might never end.
      if (!WriteFile(m_Handle, static_cast<const char*>(buffer) + written, n - written, &put, nullptr) || put == 0)
        break;
      written += put;
    }
    if (written == n) return true;
    // If 60 of 100 bytes went out, the next attempt writes all 100 again over the same place.
    Seek(start, FILE_BEGIN);
  }
  Seek(start, FILE_BEGIN);
  return false;
}

bool CWin32File::Flush() { return IsOpen() && FlushFileBuffers(m_Handle) != 0; }

int64_t CWin32File::GetSize() {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(m_Handle, &size)) return -1;
  return size.QuadPart;
}

bool CWin32File::Seek(int64_t distance, DWORD method) {
  if (!IsOpen()) return false;
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  return SetFilePointerEx(m_Handle, move, nullptr, method) != 0;
}

int64_t CWin32File::Tell() {
  LARGE_INTEGER position{};
  if (!IsOpen() || !SetFilePointerEx(m_Handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return 0;
  return position.QuadPart;
}

bool CWin32File::Rewind() { return Seek(0, FILE_BEGIN); }

bool CWin32File::SetEnd() {
  if (!IsOpen()) return false;
  // SetEndOfFile cuts or extends the file at the current position; when not writing, only the
  // position moves.
  if (m_Writing) return SetEndOfFile(m_Handle) != 0;
  return Seek(0, FILE_END);
}
