// The CPU image whose pixels live in a DirectDraw off-screen surface (always asked for in system
// memory); its alpha plane stays in heap memory. Every pixel access goes through the surface's
// lock, and size and depth are the surface's. The colour key is kept as given: a raw pixel value
// of the surface's format, not a colour with red and blue exchanged.
#pragma once

#include <memory>
#include <string>

#include "engine/software/Surface.h"

class CDirectDraw;
class CDirectDrawSurface;

class CDDSurface : public CSurface {
 public:
  // The DirectDraw object must outlive the image.
  explicit CDDSurface(CDirectDraw* directDraw);
  ~CDDSurface() override;

  // bpp 0 takes the display's format.
  bool Create(int width, int height, int bpp, bool useDIB) override;
  bool Load(const std::string& fileName, int bpp, bool useDIB) override;
  bool SaveBMP(const std::string& fileName) override;
  void Release() override;
  void SetColorKeyEnable(bool enable) override;
  void SetAlphaEnable(bool enable) override;
  bool IsColorKeyEnabled() override { return m_ColorKeyEnabled; }
  bool IsAlphaEnabled() override { return m_AlphaEnabled; }
  void SetColorKey(COLORREF key) override;
  uint32_t GetColorKey() override { return m_ColorKey; }
  bool IsCreated() override { return m_Surface != nullptr; }
  bool HasAlphaPlane() override { return m_AlphaPlane != nullptr; }
  int GetKind() override { return m_Kind; }
  SIZE GetSize() override;
  void GetSize(int* width, int* height) override;
  int GetBpp() override;
  HBITMAP GetBitmap() override { return nullptr; }
  HDC GetDC() override;
  void ReleaseDC() override;
  // Refused while locked or while the device context is out.
  bool Lock() override;
  void Unlock() override;
  uint8_t* GetBits() override;
  int GetPitch() override;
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

  virtual CDirectDrawSurface* GetDirectDrawSurface();
  // DirectDraw's own blits between two images; the source key is used when this image's colour
  // key switch is on.
  virtual bool DDBlt(CDDSurface* source, RECT destinationRect, RECT sourceRect);
  virtual bool DDBltFast(CDDSurface* source, int x, int y, RECT sourceRect);

 private:
  void _UpdateKind();
  void _MakeAlphaPlane();

  HWND m_Owner;
  CDirectDraw* m_DirectDraw;
  std::unique_ptr<CDirectDrawSurface> m_Surface;
  std::unique_ptr<uint8_t[]> m_AlphaPlane;
  int m_AlphaPitch = 0;
  bool m_ColorKeyEnabled = false;
  bool m_AlphaEnabled = false;
  bool m_AutoRestore = true;
  uint32_t m_ColorKey = 0;
  std::string m_FileName;
  int m_Kind = -1;
};
