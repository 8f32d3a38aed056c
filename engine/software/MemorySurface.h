// The plain CPU image: pixels and the optional alpha plane in heap memory, addressable at any
// time. The DIB image derives from it and keeps its pixels in a DIB section instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/software/Surface.h"

// A row of bytes padded to the next multiple of 4: the images' rows and alpha planes start on
// 4-byte boundaries.
inline int RoundUp4(int64_t bytes) { return static_cast<int>((bytes + 3) & ~int64_t{3}); }

class CMemorySurface : public CSurface {
 public:
  CMemorySurface();
  ~CMemorySurface() override;

  // Refuses a width or height below 1, a negative depth and sizes whose rows do not fit 2 GiB,
  // and answers false when the memory cannot be had. Any depth is accepted; one other than 15,
  // 16, 24 and 32 gives kind -1.
  bool Create(int width, int height, int bpp, bool useDIB) override;
  bool Load(const std::string& fileName, int bpp, bool useDIB) override;
  bool SaveBMP(const std::string& fileName) override;
  void Release() override;
  void SetColorKeyEnable(bool enable) override;
  void SetAlphaEnable(bool enable) override;
  bool IsColorKeyEnabled() override { return m_ColorKeyEnabled; }
  bool IsAlphaEnabled() override { return m_AlphaEnabled; }
  void SetColorKey(COLORREF key) override { m_ColorKey = SwapRedBlue(key); }
  uint32_t GetColorKey() override { return m_ColorKey; }
  bool IsCreated() override { return m_Pixels != nullptr; }
  bool HasAlphaPlane() override { return m_AlphaPlane != nullptr; }
  int GetKind() override { return m_Kind; }
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  void GetSize(int* width, int* height) override;
  int GetBpp() override { return m_Bpp; }
  HBITMAP GetBitmap() override { return nullptr; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  bool Lock() override { return true; }
  void Unlock() override {}
  uint8_t* GetBits() override { return m_Pixels; }
  int GetPitch() override { return m_Pitch; }
  uint8_t* GetAlphaBits() override { return m_AlphaPlane.get(); }
  int GetAlphaPitch() override { return m_AlphaPitch; }
  void FillAll(COLORREF color) override;
  void Fill(COLORREF color, int left, int top, int right, int bottom) override;
  void FillAlphaAll(int value) override;
  void FillAlpha(int value, int left, int top, int right, int bottom) override;
  void CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                 int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom) override;
  bool Restore() override;
  void SetAutoRestore(bool enable) override { m_AutoRestore = enable; }
  bool IsAutoRestore() override { return m_AutoRestore; }
  void SetOwner(HWND owner) override { m_Owner = owner; }
  HWND GetOwner() override { return m_Owner; }

  // Recomputes the kind after a change of the switches, the plane or the pixels.
  virtual void UpdateKind();

  // Makes an alpha plane (pitch = width rounded up to 4, contents not initialised) when the image
  // is created and has none.
  void MakeAlphaPlane();
  // Replaces the alpha plane by a block of size bytes; the caller sets the alpha pitch.
  void AllocAlphaPlane(int size);
  // From a picture's bottom-up rows into this image's pixels, at its own width and height.
  void ConvertPixels(uint8_t* destination, const uint8_t* source, int destinationDepth, int sourceDepth,
                     int destinationPitch, int sourcePitch);

  static void FillPixels16(uint8_t* bits, int pitch, int left, int top, int right, int bottom, uint16_t value);
  static void FillPixels24(uint8_t* bits, int pitch, int left, int top, int right, int bottom, uint32_t color);
  static void FillPixels32(uint8_t* bits, int pitch, int left, int top, int right, int bottom, uint32_t color);
  // The COLORREF packed for the depth and stored into the rectangle, which lies inside the image
  // of width x height; a whole image filled with 0 is cleared in one go.
  static void FillColor(uint8_t* bits, int pitch, int bpp, int width, int height, int left, int top, int right,
                        int bottom, COLORREF color);
  // CopyAlpha onto a plane of planeWidth x planeHeight: the rectangles cut against both planes,
  // overlapping rows moved safely when the source is the same plane.
  static void CopyAlphaRows(uint8_t* plane, int pitch, int planeWidth, int planeHeight, CSurface* source,
                            int destinationLeft, int destinationTop, int destinationRight, int destinationBottom,
                            int sourceLeft, int sourceTop, int sourceRight, int sourceBottom);

 protected:
  // The desktop's depth, for bpp 0.
  static int DesktopDepth();
  // Pitch of a row of the size and depth, or 0 when the image would be refused.
  static int ValidPitch(int width, int height, int bpp);

  HWND m_Owner;
  uint8_t* m_Pixels = nullptr;  // m_PixelBlock here; the DIB section's memory in a DIB image
  std::unique_ptr<uint8_t[]> m_PixelBlock;
  std::unique_ptr<uint8_t[]> m_AlphaPlane;
  int m_Width = 0;
  int m_Height = 0;
  int m_Bpp = 0;
  int m_Pitch = 0;
  int m_AlphaPitch = 0;
  bool m_ColorKeyEnabled = false;
  bool m_AlphaEnabled = false;
  bool m_AutoRestore = true;
  uint32_t m_ColorKey = 0;
  std::string m_FileName;
  int m_Kind = -1;
};
