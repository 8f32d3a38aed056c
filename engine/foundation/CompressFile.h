// Readers of archive entries: the whole entry is unpacked into memory and served from there.
// Archives are never written through them.
#pragma once

#include <cstdint>

#include "engine/foundation/File.h"
#include "engine/foundation/MemoryCompressor.h"

class CCompressFileBase : public IFileImpl {
 public:
  bool Create(const char* path, bool truncate) override;
  int Open(const char* path) override;
  void Close() override;
  unsigned int Read(void* buffer, unsigned int elementSize, unsigned int count) override;
  unsigned int Write(const void* buffer, unsigned int elementSize, unsigned int count) override;
  int64_t GetSize() override;
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  bool Rewind() override;
  bool IsOpen() override;

 protected:
  // 1 on success.
  virtual int _Load(const char* path) = 0;
  virtual void _Release() = 0;
  // Loads the packed block at offset/size of the archive into the compressor; the entry's
  // bytes become its unpacked data.
  bool _LoadBlock(const char* archivePath, uint32_t offset, uint32_t size, const char* logName, const char* path);

  CMemoryCompressor m_Compressor;
  const uint8_t* m_Data = nullptr;
  uint32_t m_Size = 0;
  const uint8_t* m_Cursor = nullptr;
  int64_t m_Position = 0;  // not limited to the entry: a position outside it reads nothing
};

class CZipArchiveFile : public CCompressFileBase {
 public:
  ~CZipArchiveFile() override { Close(); }

 protected:
  int _Load(const char* path) override;
  void _Release() override { m_Compressor.ResetUnpack(); }
};

class CZipSingleFile : public CCompressFileBase {
 public:
  ~CZipSingleFile() override { Close(); }

 protected:
  int _Load(const char* path) override;
  void _Release() override { m_Compressor.ResetUnpack(); }
};
