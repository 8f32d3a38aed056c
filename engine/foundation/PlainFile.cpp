/*
 * Passes file calls on to a Win32 file object, adding element counts in the manner of fread and a
 * way to replace a whole file. Replacing first compares the old file with the new bytes, then goes
 * through a temporary in a fixed order: write, flush, close, rename. Reads and writes deal in at
 * most 32 bits of bytes per call, while sizes and positions are 64-bit.
 */
#include "engine/foundation/PlainFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kernel/File.h"

bool CPlainFile::Create(const char* path, bool truncate) { return m_File.OpenWrite(path, truncate); }

bool CPlainFile::CreateTemporary(const char* path, std::string* name) { return m_File.OpenTemporary(path, name); }

namespace {

// Whether the file at path holds exactly the parts, one after the other.
bool HoldsAlready(const char* path, std::initializer_list<std::pair<const void*, size_t>> parts) {
  uint64_t total = 0;
  for (const auto& part : parts) total += part.second;
  CPlainFile file;
  // A negative size is an error and must be ruled out before the cast, which would make it huge. A
  // differing size settles the answer without reading.
  if (file.Open(path) != 1 || file.GetSize() < 0 || static_cast<uint64_t>(file.GetSize()) != total) return false;
  std::vector<char> held;
  for (const auto& [data, size] : parts) {
    // Read() answers 0 for an empty element, which would look like a mismatch.
    if (size == 0) continue;
    held.resize(size);
    if (file.Read(held.data(), static_cast<unsigned int>(size), 1) != 1 || std::memcmp(held.data(), data, size) != 0)
      return false;
  }
  return true;
}

}  // namespace

bool CPlainFile::WriteReplacing(const char* path, std::initializer_list<std::pair<const void*, size_t>> parts,
                                Keeping keeping) {
  // Settings, read marks and the suspended game are stored at every exit, mostly unchanged:
  // the same bytes are not written again, which would force the file and its folder to the
  // disc for nothing.
  if (HoldsAlready(path, parts)) return true;
  std::string temporary;
  CPlainFile file;
  if (!file.CreateTemporary(path, &temporary)) return false;
  bool written = true;
  for (const auto& [data, size] : parts) {
    // Write() answers 0 for an empty part, which would count as a failure.
    if (size == 0) continue;
    written = size <= UINT32_MAX && file.Write(data, static_cast<unsigned int>(size), 1) == 1;
    if (!written) break;
  }
  const bool onDisc = keeping == Keeping::kOnDisc;
  bool flushed = written && (!onDisc || file.Flush());
  // Windows normally refuses to rename a file that is still open, so the handle goes first.
  file.Close();
  const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | (onDisc ? MOVEFILE_WRITE_THROUGH : 0);
  if (!flushed || !MoveFileExA(temporary.c_str(), path, moveFlags)) {
    // The temporary is removed on failure, so that failed saves do not pile up beside the file.
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

int CPlainFile::Open(const char* path) { return m_File.OpenRead(path) ? 1 : 0; }

void CPlainFile::Close() { m_File.Close(); }

// Returns whole elements. With 30 bytes left, 10 elements of 4 want 40: the full read fails, the
// remaining 30 bytes are read and the answer is 7, with the 2 odd bytes also consumed.
unsigned int CPlainFile::Read(void* buffer, unsigned int elementSize, unsigned int count) {
  if (count == 0 || elementSize == 0) return 0;
  // In 64 bits: a product past 4 GiB is simply more than the file holds.
  uint64_t wanted = static_cast<uint64_t>(elementSize) * count;
  if (wanted <= UINT32_MAX && m_File.Read(buffer, static_cast<uint32_t>(wanted))) return count;
  const int64_t size = m_File.GetSize();
  const int64_t position = m_File.Tell();
  if (size < 0 || size < position) return 0;
  uint64_t left = static_cast<uint64_t>(size - position);
  // Enough bytes were there, so the end of the file was not the reason for the failure; report
  // nothing read.
  if (left >= wanted) return 0;
  if (!m_File.Read(buffer, static_cast<uint32_t>(left))) return 0;
  return static_cast<unsigned int>(left / elementSize);
}

unsigned int CPlainFile::Write(const void* buffer, unsigned int elementSize, unsigned int count) {
  if (count == 0 || elementSize == 0) return 0;
  uint64_t total = static_cast<uint64_t>(elementSize) * count;
  if (total > UINT32_MAX) return 0;
  // All or nothing: a partial count is not reported.
  return m_File.Write(buffer, static_cast<uint32_t>(total)) ? count : 0;
}

int64_t CPlainFile::GetSize() { return m_File.GetSize(); }

bool CPlainFile::Seek(int64_t offset, int origin) {
  // 0, 1 and 2 count from the start, the position and the end, the same numbers that Win32 uses,
  // so the cast suffices.
  if (origin < 0 || origin > 2) return false;
  return m_File.Seek(offset, static_cast<DWORD>(origin));
}

int64_t CPlainFile::Tell() { return m_File.Tell(); }

bool CPlainFile::Rewind() { return m_File.Rewind(); }

bool CPlainFile::IsOpen() { return m_File.IsOpen(); }

bool CPlainFile::Flush() { return m_File.Flush(); }
