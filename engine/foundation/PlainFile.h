// A file on disk behind the file object's interface.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/foundation/File.h"
#include "engine/foundation/Win32File.h"

class CPlainFile : public IFileImpl {
 public:
  bool Create(const char* path, bool truncate) override;
  // Creates a temporary file beside path, under a fresh name where nothing exists yet (never
  // an existing file or a link); *name is its path, to be renamed over path once written.
  bool CreateTemporary(const char* path, std::string* name);
  // Writes the parts in order to such a temporary, forces them to the disc and renames the file
  // over path: a write that fails or stops midway leaves the old file whole. A scratch file,
  // read back at once and then removed, is renamed into place without the wait for the disc.
  enum class Keeping { kOnDisc, kScratch };
  static bool WriteReplacing(const char* path, std::initializer_list<std::pair<const void*, size_t>> parts,
                             Keeping keeping = Keeping::kOnDisc);
  int Open(const char* path) override;
  void Close() override;
  unsigned int Read(void* buffer, unsigned int elementSize, unsigned int count) override;
  unsigned int Write(const void* buffer, unsigned int elementSize, unsigned int count) override;
  // -1 without a handle or when the size cannot be read.
  int64_t GetSize() override;
  int64_t GetSize64() { return GetSize(); }
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  bool Rewind() override;
  bool IsOpen() override;
  // Forces the written bytes to the disc; the serial stream relies on it before a rename.
  bool Flush();

 private:
  CWin32File m_File;
};
