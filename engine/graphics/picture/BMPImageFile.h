// The BMP reader: 8-bit (expanded to 24 through its 256-entry palette), 24- and 32-bit files,
// with the alpha plane of the side file of the same base name and the extension ".alp".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/picture/ImageFile.h"
#include "platform/gdi/Bitmap.h"

class CFile;

class CBMPImageFile : public IImageFile {
 public:
  CBMPImageFile();
  ~CBMPImageFile() override;
  CBMPImageFile(const CBMPImageFile&) = delete;
  CBMPImageFile& operator=(const CBMPImageFile&) = delete;

  bool Open(const std::string& name) override;
  void Close() override;
  uint8_t* GetBits() override { return m_Bits.get(); }
  uint8_t* GetAlpha() override { return m_Alpha.get(); }
  int GetBitCount() override { return m_InfoHeader.biBitCount; }
  SIZE GetSize() override { return SIZE{m_InfoHeader.biWidth, m_InfoHeader.biHeight}; }
  void GetSize(int* width, int* height) override;
  int GetPitch() override { return RowBytes(m_InfoHeader.biBitCount, m_InfoHeader.biWidth); }
  int GetAlphaPitch() override { return m_Alpha ? AlphaRowBytes(m_InfoHeader.biWidth) : 0; }
  bool DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) override;
  int GetDataSize() override;
  bool IsOpen() override { return m_Bits != nullptr; }
  std::string GetFileName() override { return m_FileName; }

  // Bytes a pixel row: width, 3 x width or 4 x width for 8, 24 and 32 bits (0 for any other
  // depth), raised to a multiple of 4.
  virtual int RowBytes(int bitsPerPixel, int width);
  virtual int AlphaRowBytes(int width);

 private:
  // Blocks come cleared from the system, so the part of an announced size a short file never
  // fills costs no memory until something reads it.
  struct FreeBlock {
    void operator()(uint8_t* block) const;
  };
  typedef std::unique_ptr<uint8_t[], FreeBlock> Block;
  static Block Allocate(int64_t bytes);

  // Null when the pixels were read, else why not.
  const char* _ReadPixels(CFile& file);
  void _ReadAlpha(const std::string& name);

  uint8_t m_FileHeader[14];
  BITMAPINFOHEADER m_InfoHeader;
  Block m_Bits;
  Block m_Alpha;
  std::string m_FileName;
};
