// Opening a picture: the image-file interface, the facade every part of the engine opens
// pictures through, and the selector that picks the reader for a name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/Types.h"

// A decoded picture: rows of 24 or 32 bits a pixel, bottom row first, each padded to 4 bytes;
// an optional 8-bit alpha plane, top row first, width bytes a row.
class IImageFile {
 public:
  virtual bool Open(const std::string& name) = 0;
  virtual void Close() = 0;
  virtual uint8_t* GetBits() = 0;
  virtual uint8_t* GetAlpha() = 0;
  virtual int GetBitCount() = 0;
  virtual SIZE GetSize() = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual int GetPitch() = 0;
  virtual int GetAlphaPitch() = 0;
  // Width and height both 0 draw the whole picture; source y counts from the picture's top.
  virtual bool DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) = 0;
  virtual int GetDataSize() = 0;
  virtual bool IsOpen() = 0;
  virtual std::string GetFileName() = 0;
  virtual ~IImageFile() = default;
};

// Chooses the reader for a name and owns it. There is one reader: every name is read as a BMP
// file, whatever its extension.
class CImageFileSelector : public IImageFile {
 public:
  CImageFileSelector() = default;
  CImageFileSelector(const CImageFileSelector&) = delete;
  CImageFileSelector& operator=(const CImageFileSelector&) = delete;

  bool Open(const std::string& name) override;
  void Close() override;
  uint8_t* GetBits() override;
  uint8_t* GetAlpha() override;
  int GetBitCount() override;
  SIZE GetSize() override;
  void GetSize(int* width, int* height) override;
  int GetPitch() override;
  int GetAlphaPitch() override;
  bool DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) override;
  int GetDataSize() override;
  bool IsOpen() override;
  std::string GetFileName() override;

 private:
  std::unique_ptr<IImageFile> m_Reader;
};

// The facade: holds a selector while a file is open (also after a failed open, when every query
// gives the empty answer), nothing otherwise.
class CImageFile : public IImageFile {
 public:
  CImageFile() = default;
  ~CImageFile() override;
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;

  bool Open(const std::string& name) override;
  void Close() override;
  uint8_t* GetBits() override;
  uint8_t* GetAlpha() override;
  int GetBitCount() override;
  SIZE GetSize() override;
  void GetSize(int* width, int* height) override;
  int GetPitch() override;
  int GetAlphaPitch() override;
  bool DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) override;
  int GetDataSize() override;
  bool IsOpen() override;
  std::string GetFileName() override;

 private:
  std::unique_ptr<CImageFileSelector> m_Selector;
};
