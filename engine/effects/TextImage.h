// A Shift-JIS string turned into a CPU image: GDI draws it white on black into a 24-bit DIB at
// one, two or four times the size, and the blue channel, averaged back down, becomes an 8-bit
// alpha plane over one flat colour. Shadowed and outlined styles compose such images.
//
// Render styles: 0, 1, 2 plain at 1x, 2x, 4x sampling; 3-5 the same with a drop shadow at the
// shadow offset; 6-8 outlined on all four sides; 1103-1608 (x03 = x06 base 0, x04 = x07 base 1,
// x05 = x08 base 2) outlines that leave out the top (11xx), bottom (12xx), left (13xx) or right
// (14xx) copy, or keep only the left and right (15xx) or top and bottom (16xx) ones.
// Colours are COLORREF values (red in the low byte), as the CPU image interface takes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/effects/Font.h"
#include "engine/effects/GlyphPictureCache.h"
#include "engine/software/Surface.h"

// Kind base of a text image; the depth and alpha type are added as for every CPU image.
constexpr int kSurfaceBaseText = 64;

class CTextImage : public CSurface {
 public:
  CTextImage();
  ~CTextImage() override;

  // A text image is made only by Render.
  bool Create(int width, int height, int bpp, bool useDIB) override;
  bool Load(const std::string& fileName, int bpp, bool useDIB) override;
  bool SaveBMP(const std::string& fileName) override;
  void Release() override;
  void SetColorKeyEnable(bool enable) override;
  void SetAlphaEnable(bool enable) override;
  bool IsColorKeyEnabled() override;
  bool IsAlphaEnabled() override;
  void SetColorKey(COLORREF key) override;
  uint32_t GetColorKey() override;
  bool IsCreated() override;
  bool HasAlphaPlane() override;
  int GetKind() override;
  SIZE GetSize() override;
  void GetSize(int* width, int* height) override;
  int GetBpp() override;
  HBITMAP GetBitmap() override;
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;
  uint8_t* GetBits() override;
  int GetPitch() override;
  uint8_t* GetAlphaBits() override;
  int GetAlphaPitch() override;
  void FillAll(COLORREF color) override;
  void Fill(COLORREF color, int left, int top, int right, int bottom) override;
  void FillAlphaAll(int value) override;
  void FillAlpha(int value, int left, int top, int right, int bottom) override;
  void CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                 int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom) override;
  // Renders the kept text again at the desktop's depth, keeping the colour key and both switches.
  bool Restore() override;
  void SetAutoRestore(bool enable) override { m_AutoRestore = enable; }
  bool IsAutoRestore() override { return m_AutoRestore; }
  void SetOwner(HWND owner) override;
  HWND GetOwner() override { return m_InnerOwner; }

  // Releases the previous picture first. False, and empty, for an empty text, a style none of
  // the list, or an image that cannot be made. bpp 0 is the desktop's depth.
  virtual bool Render(const std::string& text, int style, int bpp, bool useDIB);
  // The text colour; the whole colour plane takes it at once, shadows and outlines included.
  virtual void SetColor(COLORREF color);
  virtual void SetShadowOffset(int x, int y);
  virtual void SetShadowColor(COLORREF color);
  // Clamped to 0-255.
  virtual void SetShadowAlpha(int alpha);
  virtual COLORREF GetColor();
  virtual void GetShadowOffset(int* x, int* y);
  virtual COLORREF GetShadowColor();
  virtual int GetShadowAlpha();
  virtual int GetStyle();
  // For the caller to change face, size and the rest before Render.
  virtual CFont* GetFont();
  // How much larger than the plain text the style made the picture.
  virtual std::pair<int, int> GetMargin();
  virtual void GetMargin(int* x, int* y);

  static bool IsStyle(int style);
  // Averages factor x factor blocks of a top-down 24-bit drawing's blue bytes into alpha bytes
  // (factor 1, 2 or 4): the coverage of white text drawn on black.
  static void SampleCoverage(const uint8_t* drawing, int drawingPitch, int factor, uint8_t* alpha, int alphaPitch,
                             int width, int height);

 private:
  // The inner image when it is created, else null: every forwarded operation answers without it.
  CSurface* Inner() const;
  bool MakeInner(int width, int height, int bpp, bool useDIB);
  bool RenderBase(const std::string& text, int factor, int bpp, bool useDIB);
  bool RenderComposed(const std::string& text, int style, int bpp, bool useDIB);
  // The rendered planes, for the glyph picture cache; null when they cannot be read.
  std::shared_ptr<const GlyphPicture> KeepPicture();
  bool TakePicture(const GlyphPicture& picture, int bpp, bool useDIB);

  CFont m_Font;
  std::string m_Text;
  int m_Style = 0;
  COLORREF m_ShadowColor = 0;
  int m_ShadowX = 2;
  int m_ShadowY = 2;
  int m_ShadowAlpha = 255;
  int m_MarginX = 0;
  int m_MarginY = 0;
  // The colour and alpha planes: a memory image, or a DIB image when one is asked for. It never
  // joins the surface registry itself; this image does, and renders itself again.
  std::unique_ptr<CSurface> m_Inner;
  HWND m_InnerOwner;
  bool m_AutoRestore = true;
  bool m_UseDIB = false;
};
