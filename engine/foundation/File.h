// The file object every reader and writer of the engine uses. Reading hides where the bytes
// come from (a plain file, its single-file archive, or an entry of a directory archive found
// by walking up the path); writing always makes a plain file.
#pragma once

#include <cstdint>
#include <memory>

// Origins of Seek: 0 from the beginning, 1 from the current position, 2 from the end. Sizes and
// positions are 64-bit all through: a file of 2 GiB or more is neither misread nor refused here.
// A caller that needs a size as a buffer's length checks it (FitsBuffer) rather than cutting it.
class IFileImpl {
 public:
  virtual bool Create(const char* path, bool truncate) = 0;
  // Exactly 1 on success.
  virtual int Open(const char* path) = 0;
  virtual void Close() = 0;
  // The number of whole elements read.
  virtual unsigned int Read(void* buffer, unsigned int elementSize, unsigned int count) = 0;
  virtual unsigned int Write(const void* buffer, unsigned int elementSize, unsigned int count) = 0;
  virtual int64_t GetSize() = 0;
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual bool Rewind() = 0;
  virtual bool IsOpen() = 0;
  virtual ~IFileImpl() = default;
};

class CFile {
 public:
  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual bool Create(const char* path, bool truncate);
  virtual bool Open(const char* path);
  virtual void Close();
  virtual unsigned int Read(void* buffer, unsigned int elementSize, unsigned int count);
  virtual unsigned int Write(const void* buffer, unsigned int elementSize, unsigned int count);
  virtual int64_t GetSize();
  virtual bool Seek(int64_t offset, int origin);
  virtual int64_t Tell();
  virtual void Rewind();
  virtual bool IsOpen();
  virtual ~CFile();

 private:
  // 0 plain file, 1 directory archive entry, 2 single-file archive.
  int ChooseFileImpl(const char* fullPath);

  std::unique_ptr<IFileImpl> m_Impl;
};

// Whether a file of this size may be read whole into one buffer (at most INT_MAX bytes). A larger
// one is refused with one log line naming the caller and the path, never cut to its low bits; a
// size below 0 (none could be read) is refused without one.
bool FitsOneBuffer(int64_t size, const char* caller, const char* path);
