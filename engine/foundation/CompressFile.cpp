/*
 * Serves an archive entry as a read-only file from memory. Open closes the previous entry and
 * calls the derived _Load, which finds the archive and the entry's place in it; _LoadBlock then
 * reads the packed bytes and unpacks them. Read, Seek and Tell work on the unpacked bytes, which
 * belong to m_Compressor, so m_Data and m_Cursor hold only until _Release resets it.
 */
#include "engine/foundation/CompressFile.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FastMemCopy.h"
#include "engine/foundation/PakArchive.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/PlainFile.h"

// Even a refused Create closes the entry that was open.
bool CCompressFileBase::Create(const char*, bool) {
  Close();
  DebugPrintf("CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。");
  return false;
}

int CCompressFileBase::Open(const char* path) {
  Close();
  // 1 means loaded. CZipArchiveFile answers 0 when no readable archive covers the path and -1 when
  // the entry is missing or fails to load; CZipSingleFile answers 0 for every failure.
  int result = _Load(path);
  Rewind();
  return result;
}

void CCompressFileBase::Close() {
  // _Release is pure virtual here, so the derived destructors call Close themselves; by the time
  // the base destructor runs it is too late.
  _Release();
  m_Data = nullptr;
  m_Size = 0;
  m_Cursor = nullptr;
  m_Position = 0;
}

unsigned int CCompressFileBase::Read(void* buffer, unsigned int elementSize, unsigned int count) {
  if (count == 0 || elementSize == 0 || m_Data == nullptr || m_Position < 0 || m_Position >= m_Size) return 0;
  // Multiplied in 64 bits, since 65536 elements of 65536 bytes would wrap to 0 in 32.
  uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
  uint32_t left = m_Size - static_cast<uint32_t>(m_Position);
  if (wanted <= left) {
    FastMemCopy(buffer, m_Cursor, static_cast<uint32_t>(wanted));
    m_Position += static_cast<int64_t>(wanted);
    m_Cursor = m_Data + m_Position;
    return count;
  }
  FastMemCopy(buffer, m_Cursor, left);
  m_Position = m_Size;
  m_Cursor = m_Data + m_Position;
  // A short read hands over the tail but counts whole elements: with 10 bytes left and elements of
  // 4, all 10 are copied, 2 is returned and the position is at the end.
  return left / elementSize;
}

unsigned int CCompressFileBase::Write(const void*, unsigned int, unsigned int) {
  DebugPrintf("CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。");
  return 0;
}

int64_t CCompressFileBase::GetSize() { return m_Size; }

bool CCompressFileBase::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_Position; break;
    case 2: base = m_Size; break;
    default: return false;
  }
  int64_t position = 0;
  // An overflowing sum is refused before anything changes, so the old position stays.
  if (__builtin_add_overflow(base, offset, &position)) return false;
  m_Position = position;
  // The cursor only follows a position inside the entry; Read checks the position first.
  m_Cursor = m_Data != nullptr && m_Position >= 0 && m_Position <= m_Size ? m_Data + m_Position : m_Data;
  return true;
}

int64_t CCompressFileBase::Tell() { return m_Position; }

bool CCompressFileBase::Rewind() { return Seek(0, 0); }

bool CCompressFileBase::IsOpen() { return m_Data != nullptr; }

bool CCompressFileBase::_LoadBlock(const char* archivePath, uint32_t offset, uint32_t size, const char* logName,
                                   const char* path) {
  CPlainFile archive;
  if (archive.Open(archivePath) != 1) return false;
  const int64_t fileSize = archive.GetSize();
  // Offsets and sizes come from the file: an entry must lie inside it.
  if (fileSize < 0 || static_cast<uint64_t>(offset) + size > static_cast<uint64_t>(fileSize)) {
    DebugPrintf("%s エントリの位置が不正です。[%s][offset:%u][size:%u]", logName, path, offset, size);
    return false;
  }
  if (!archive.Seek(offset, 0)) return false;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 8]);
  if (!block) {
    DebugPrintf("%s メモリ割り当てに失敗！[%s][src_size:%dbyte]", logName, path, static_cast<int>(size));
    Close();
    return false;
  }
  // Asked for as one element of size bytes, so anything but a complete read fails.
  if (size == 0 || archive.Read(block.get(), size, 1) != 1) {
    Close();
    return false;
  }
  if (!m_Compressor.SetUnpackSource(block.get(), size) || !m_Compressor.Unpack()) {
    // Most often an archive packed by other tools than this project's, with other constants.
    DebugPrintf("%s 圧縮データを展開できません。[%s][%s]", logName, archivePath, path);
    Close();
    return false;
  }
  m_Data = m_Compressor.GetUnpackedData();
  m_Size = m_Compressor.GetUnpackedSize();
  m_Cursor = m_Data;
  m_Position = 0;
  return true;
}

int CZipArchiveFile::_Load(const char* path) {
  std::string archivePath, entryName;
  if (!FindPakForPath(path, archivePath, entryName)) return 0;
  std::vector<PakRecord> records;
  if (!ReadPakDirectory(archivePath, &records)) return 0;
  int index = FindPakRecord(records, entryName);
  if (index < 0) return -1;
  const PakRecord& record = records[static_cast<size_t>(index)];
  return _LoadBlock(archivePath.c_str(), record.offset, record.size, "CZipArchiveFile::_Load()", path) ? 1 : -1;
}

int CZipSingleFile::_Load(const char* path) {
  std::string fullPath = GetFullPath(path);
  std::string archivePath = SingleFilePakName(fullPath);
  std::string folder, wanted;
  SplitPath(fullPath, folder, wanted);
  std::string stored;
  uint32_t offset = 0, size = 0;
  if (!ReadSingleFilePakEntry(archivePath, &stored, &offset, &size)) return 0;
  // Both names are lowered, so case does not matter; an archive holding another file counts as not
  // found.
  if (ToLowerSjis(stored) != ToLowerSjis(wanted)) return 0;
  return _LoadBlock(archivePath.c_str(), offset, size, "CZipSingleFile::_Load()", path) ? 1 : 0;
}
