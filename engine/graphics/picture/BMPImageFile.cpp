#include "engine/graphics/picture/BMPImageFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/foundation/LoadReport.h"
#include "engine/foundation/PathUtil.h"
#include "platform/gdi/BitBlt.h"

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kPaletteBytes = 1024;
constexpr int64_t kLargestBlock = 0x7FFFFFFF;
// No picture of the game comes near it; a larger one is a damaged header.
constexpr int64_t kLargestSide = 16384;

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

BITMAPINFOHEADER ParseInfoHeader(const uint8_t* p) {
  BITMAPINFOHEADER h{};
  h.biSize = Read32(p);
  h.biWidth = static_cast<LONG>(Read32(p + 4));
  h.biHeight = static_cast<LONG>(Read32(p + 8));
  h.biPlanes = Read16(p + 12);
  h.biBitCount = Read16(p + 14);
  h.biCompression = Read32(p + 16);
  h.biSizeImage = Read32(p + 20);
  h.biXPelsPerMeter = static_cast<LONG>(Read32(p + 24));
  h.biYPelsPerMeter = static_cast<LONG>(Read32(p + 28));
  h.biClrUsed = Read32(p + 32);
  h.biClrImportant = Read32(p + 36);
  return h;
}

}  // namespace

void CBMPImageFile::FreeBlock::operator()(uint8_t* block) const { std::free(block); }

// A cleared block one byte longer than asked; null when it cannot be had.
CBMPImageFile::Block CBMPImageFile::Allocate(int64_t bytes) {
  return Block(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes) + 1, 1)));
}

CBMPImageFile::CBMPImageFile() : m_FileHeader{}, m_InfoHeader{} {}

CBMPImageFile::~CBMPImageFile() { Close(); }

void CBMPImageFile::Close() {
  m_Bits.reset();
  m_Alpha.reset();
  std::memset(m_FileHeader, 0, sizeof m_FileHeader);
  m_InfoHeader = BITMAPINFOHEADER{};
  m_FileName.clear();
}

bool CBMPImageFile::Open(const std::string& name) {
  Close();
  CFile file;
  if (!file.Open(name.c_str())) {
    // A picture that is there but cannot be read is news of its own, said once for it.
    if (const char* why = DescribeUnreadable(name.c_str())) {
      if (IsFirstFailureOf(name)) DebugPrintf("CBMPImageFile::Open() %s[%s]", why, name.c_str());
    } else if (IsFirstMissingOf(DataKind::kPicture)) {
      DebugPrintf("CBMPImageFile::Open() 画像ファイルがありません[%s]", name.c_str());
    }
    Close();
    return false;
  }
  uint8_t info[kInfoHeaderBytes];
  const char* failure = nullptr;
  if (file.Read(m_FileHeader, 1, kFileHeaderBytes) != kFileHeaderBytes ||
      file.Read(info, 1, kInfoHeaderBytes) != kInfoHeaderBytes || m_FileHeader[0] != 'B' ||
      m_FileHeader[1] != 'M') {
    failure = "BMPのヘッダーがありません";
  } else {
    m_InfoHeader = ParseInfoHeader(info);
    failure = _ReadPixels(file);
  }
  if (failure != nullptr) {
    if (IsFirstFailureOf(name)) DebugPrintf("CBMPImageFile::Open() 画像を読み込めません[%s] %s", name.c_str(), failure);
    Close();
    return false;
  }
  file.Close();
  _ReadAlpha(name);
  m_FileName = name;
  return true;
}

const char* CBMPImageFile::_ReadPixels(CFile& file) {
  constexpr const char* kBadDepth = "対応していない色数です";
  constexpr const char* kBadSize = "画像の大きさが不正です";
  constexpr const char* kShort = "データが途中で終わっています";
  constexpr const char* kNoMemory = "メモリを確保できません";
  constexpr const char* kBadOffset = "画素の位置が見出しの中を指しています";
  const int bitCount = m_InfoHeader.biBitCount;
  if (bitCount != 8 && bitCount != 24 && bitCount != 32) return kBadDepth;
  // Sizes come from the file: a picture whose blocks cannot be addressed is refused rather than
  // allocated short. Top-down and empty pictures are not read.
  const int64_t width = m_InfoHeader.biWidth, height = m_InfoHeader.biHeight;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return kBadSize;
  const int64_t rows = static_cast<int64_t>(RowBytes(bitCount == 8 ? 24 : bitCount, static_cast<int>(width))) * height;
  if (rows + width * height > kLargestBlock) return kBadSize;
  // The pixels lie where the file header says: writers leave a short palette or bytes of their
  // own before them. An offset of 0 means right after the headers (and the full palette); one
  // inside the headers is a damaged file.
  const int64_t headersEnd = kFileHeaderBytes + std::max<int64_t>(m_InfoHeader.biSize, kInfoHeaderBytes);
  const int64_t declaredOffset = Read32(m_FileHeader + 10);
  int64_t dataOffset = declaredOffset;
  if (declaredOffset == 0) dataOffset = headersEnd + (bitCount == 8 ? kPaletteBytes : 0);
  else if (declaredOffset < headersEnd) return kBadOffset;
  if (dataOffset > kLargestBlock) return kShort;

  // A file too short for what its header announces is refused before anything is allocated.
  const int64_t fileSize = file.GetSize();
  if (bitCount != 8) {
    if (fileSize < dataOffset + rows) return kShort;
    if (dataOffset > kLargestBlock || !file.Seek(dataOffset, 0)) return kShort;
    m_Bits = Allocate(rows);
    if (!m_Bits) return kNoMemory;
    // A block shorter than announced is a damaged file, not a picture.
    return file.Read(m_Bits.get(), 1, static_cast<unsigned>(rows)) == static_cast<unsigned>(rows) ? nullptr : kShort;
  }

  // The palette follows the headers up to the pixels; entries a short palette lacks are black.
  uint8_t palette[kPaletteBytes] = {};
  const unsigned paletteBytes = static_cast<unsigned>(std::clamp<int64_t>(dataOffset - headersEnd, 0, kPaletteBytes));
  if (!file.Seek(headersEnd, 0) || file.Read(palette, 1, paletteBytes) != paletteBytes) return kShort;
  if (!file.Seek(dataOffset, 0)) return kShort;
  const int indexPitch = RowBytes(8, static_cast<int>(width));
  if (fileSize < dataOffset + static_cast<int64_t>(indexPitch) * height) return kShort;
  m_InfoHeader.biBitCount = 24;
  const int pixelPitch = RowBytes(24, static_cast<int>(width));
  m_Bits = Allocate(rows);
  Block indices = Allocate(static_cast<int64_t>(indexPitch) * height);
  if (!m_Bits || !indices) return kNoMemory;
  const unsigned indexBytes = static_cast<unsigned>(static_cast<int64_t>(indexPitch) * height);
  if (file.Read(indices.get(), 1, indexBytes) != indexBytes) return kShort;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* in = indices.get() + y * indexPitch;
    uint8_t* out = m_Bits.get() + y * pixelPitch;
    for (int64_t x = 0; x < width; ++x, out += 3) std::memcpy(out, palette + in[x] * 4, 3);
  }
  return nullptr;
}

void CBMPImageFile::_ReadAlpha(const std::string& name) {
  std::string folder, fileName, base, extension;
  SplitPath(name, folder, fileName);
  if (!folder.empty()) folder += "\\";
  SplitFileName(fileName, base, extension);
  std::string alphaName = CollapseBackslashes(ToBackslashes(folder + base + ".alp"));

  CFile file;
  if (!file.Open(alphaName.c_str())) return;
  const unsigned bytes = static_cast<unsigned>(AlphaRowBytes(m_InfoHeader.biWidth) * m_InfoHeader.biHeight);
  m_Alpha = Allocate(bytes);
  // A side file shorter than the picture is not used at all.
  if (m_Alpha && file.Read(m_Alpha.get(), 1, bytes) != bytes) {
    m_Alpha.reset();
    if (IsFirstFailureOf(alphaName))
      DebugPrintf("CBMPImageFile::Open() 透明度ファイルが短いため使いません[%s]", alphaName.c_str());
  }
}

void CBMPImageFile::GetSize(int* width, int* height) {
  if (width != nullptr) *width = m_InfoHeader.biWidth;
  if (height != nullptr) *height = m_InfoHeader.biHeight;
}

int CBMPImageFile::GetDataSize() { return GetAlphaPitch() * m_InfoHeader.biHeight + GetPitch() * m_InfoHeader.biHeight; }

int CBMPImageFile::RowBytes(int bitsPerPixel, int width) {
  int bytes;
  switch (bitsPerPixel) {
    case 8:
      bytes = width;
      break;
    case 24:
      bytes = 3 * width;
      break;
    case 32:
      bytes = 4 * width;
      break;
    default:
      return 0;
  }
  return (bytes & 3) ? bytes + 4 - (bytes & 3) : bytes;
}

int CBMPImageFile::AlphaRowBytes(int width) { return width; }

bool CBMPImageFile::DrawToDC(HDC dc, int x, int y, int sourceX, int sourceY, int width, int height) {
  if (!IsOpen()) return false;
  if (width == 0 && height == 0) {
    width = m_InfoHeader.biWidth;
    height = m_InfoHeader.biHeight;
  }
  if (width <= 0 || height <= 0) return false;
  // The rows are always stored uncompressed, whatever the file's header said.
  BITMAPINFO info{};
  info.bmiHeader = m_InfoHeader;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biCompression = BI_RGB;
  const int pictureHeight = m_InfoHeader.biHeight;
  return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), sourceX,
                           pictureHeight - sourceY - height, 0, static_cast<UINT>(pictureHeight), m_Bits.get(),
                           &info, DIB_RGB_COLORS) > 0;
}
