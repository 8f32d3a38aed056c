/*
 * Forwards each file operation to one implementation object, chosen anew at every Create or Open.
 * Create takes a plain file, while Open picks by what exists on disk. A failed open drops the
 * object, and without one the calls answer 0 or false instead of failing.
 */
#include "engine/foundation/File.h"

#include <climits>
#include <string>

#include "engine/foundation/CompressFile.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/ErrorModeGuard.h"
#include "engine/foundation/FindFile.h"
#include "engine/foundation/PakArchive.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/PlainFile.h"

CFile::~CFile() = default;

bool CFile::Create(const char* path, bool truncate) {
  Close();
  m_Impl = std::make_unique<CPlainFile>();
  if (!m_Impl->Create(GetFullPath(path).c_str(), truncate)) {
    DebugPrintf("error：ファイルの作成に失敗しました。<%s> [CFile::Create()]", path);
    Close();
    return false;
  }
  return true;
}

// The order sets the priority: something at the path itself wins over its single-file archive. The
// directory archive is the fallback taken without a check, so only its Open can tell whether the
// entry is there.
int CFile::ChooseFileImpl(const char* fullPath) {
  m_Impl.reset();
  CFindFile find;
  if (find.Exists(fullPath)) {
    m_Impl = std::make_unique<CPlainFile>();
    return 0;
  }
  if (FindSingleFilePak(fullPath)) {
    m_Impl = std::make_unique<CZipSingleFile>();
    return 2;
  }
  m_Impl = std::make_unique<CZipArchiveFile>();
  return 1;
}

bool CFile::Open(const char* path) {
  Close();
  if (path == nullptr || path[0] == '\0') {
    Close();
    return false;
  }
  // Lives until the return, so it covers both the lookup and the open.
  CErrorModeGuard guard;
  std::string fullPath = GetFullPath(path);
  ChooseFileImpl(fullPath.c_str());
  // Compared with 1 because an implementation may report failure with another nonzero value, such
  // as -1.
  if (m_Impl->Open(fullPath.c_str()) == 1) return true;
  Close();
  return false;
}

void CFile::Close() { m_Impl.reset(); }

unsigned int CFile::Read(void* buffer, unsigned int elementSize, unsigned int count) {
  return m_Impl ? m_Impl->Read(buffer, elementSize, count) : 0;
}

unsigned int CFile::Write(const void* buffer, unsigned int elementSize, unsigned int count) {
  return m_Impl ? m_Impl->Write(buffer, elementSize, count) : 0;
}

int64_t CFile::GetSize() { return m_Impl ? m_Impl->GetSize() : 0; }

bool CFile::Seek(int64_t offset, int origin) { return m_Impl ? m_Impl->Seek(offset, origin) : false; }

int64_t CFile::Tell() { return m_Impl ? m_Impl->Tell() : 0; }

void CFile::Rewind() {
  if (m_Impl) m_Impl->Rewind();
}

bool CFile::IsOpen() { return m_Impl ? m_Impl->IsOpen() : false; }

// INT_MAX is 2147483647: that size passes, and 2147483648 is logged and refused.
bool FitsOneBuffer(int64_t size, const char* caller, const char* path) {
  if (size < 0) return false;
  if (size <= INT_MAX) return true;
  DebugPrintf("%s ファイルが大きすぎるため読めません。[%s][%lldbyte]", caller, path != nullptr ? path : "",
              static_cast<long long>(size));
  return false;
}
