// Readers of the ".dat" archives: a directory archive named after a folder (140-byte records
// from the first byte, numbers XORed with one constant) and a single coded file stored as its
// path with ".dat" appended. Entries are LZSS-coded and decoded whole when opened. No path of the
// file object chooses these readers; code that wants them constructs one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/CompressFile.h"

// The number every directory record's three fields are XORed with; the archive writer of the
// tools uses the same.
inline constexpr uint32_t kDatDirectoryKey = 0x5A1C93E7u;
inline constexpr uint32_t kDatRecordSize = 140;
inline constexpr uint32_t kDatNameSize = 128;

// The walk up the path of FindPakForPath with ".dat" archives, accepting the first candidate
// that exists without looking into it.
bool FindDatForPath(const std::string& path, std::string& archivePath, std::string& entryName);

class CLZSSFileBase : public CCompressFileBase {
 protected:
  void _Release() override { m_Entry.reset(); }
  // Reads codedSize bytes at the file's position and decodes decodedSize bytes from them into the
  // entry; the failures log under `logName` and return false.
  bool _ReadAndDecode(class CPlainFile& file, const char* logName, const char* path, uint64_t codedSize,
                      uint64_t decodedSize);

  std::unique_ptr<uint8_t[]> m_Entry;
};

class CLZSSArchiveFile : public CLZSSFileBase {
 public:
  ~CLZSSArchiveFile() override { Close(); }
  // 1 on success, 0 when no archive or file was found, -1 for a missing entry or a damaged one.
  int _OpenDatFile(const char* path);

 protected:
  int _Load(const char* path) override { return _OpenDatFile(path); }
};

class CLZSSSingleFile : public CLZSSFileBase {
 public:
  ~CLZSSSingleFile() override { Close(); }
  // 1 on success, 0 on any failure.
  int _OpenDatFile(const char* path);

 protected:
  int _Load(const char* path) override { return _OpenDatFile(path); }
};
