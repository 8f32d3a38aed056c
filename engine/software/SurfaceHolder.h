// The image callers hold instead of picking an implementation: it makes a DirectDraw, DIB or
// memory image at each Create or Load and forwards every operation to it. The dirty holder also
// records every changed rectangle, so a screen presents only what changed.
#pragma once

#include <memory>
#include <string>

#include "engine/software/DirtyRectList.h"
#include "engine/software/Surface.h"

class CSurfaceHolder : public CSurface {
 public:
  CSurfaceHolder();
  ~CSurfaceHolder() override;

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
  bool Restore() override;
  void SetAutoRestore(bool enable) override;
  bool IsAutoRestore() override { return m_AutoRestore; }
  void SetOwner(HWND owner) override;
  HWND GetOwner() override { return m_Owner; }

  // Takes effect at the next Create or Load: a DirectDraw image when the owner window has a
  // DirectDraw object.
  virtual void SetPreferDirectDraw(bool prefer) { m_PreferDirectDraw = prefer; }
  virtual CSurface* GetSurface() { return m_Surface.get(); }

 private:
  void MakeSurface(bool useDIB);

  bool m_PreferDirectDraw = true;
  bool m_AutoRestore = true;
  HWND m_Owner;
  std::unique_ptr<CSurface> m_Surface;
};

class CDirtySurfaceHolder : public CSurfaceHolder {
 public:
  CDirtySurfaceHolder();

  // The list's bounds become the new size at its next Clear.
  bool Create(int width, int height, int bpp, bool useDIB) override;
  bool Load(const std::string& fileName, int bpp, bool useDIB) override;
  void FillAll(COLORREF color) override;
  void Fill(COLORREF color, int left, int top, int right, int bottom) override;
  void FillAlphaAll(int value) override;
  void FillAlpha(int value, int left, int top, int right, int bottom) override;
  void CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                 int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom) override;
  int OnStretchBlt(CSurface* source, const RECT* destinationRect, const RECT* sourceRect, const RECT* clipRect,
                   int opacity, int trailing, int left, int top, int right, int bottom) override;
  int OnBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
            int trailing, int left, int top, int right, int bottom) override;
  int OnEffect(CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint, const POINT* oldPoint,
               const POINT* newPoint, const SIZE* size, const RECT* clipRect, int progress, int left, int top,
               int right, int bottom) override;
  int OnTransition(CSurface* oldImage, CSurface* newImage, const POINT* oldDestination,
                   const POINT* newDestination, const POINT* oldSource, const POINT* newSource, const SIZE* oldSize,
                   const SIZE* newSize, const RECT* clipRect, int progress, int left, int top, int right,
                   int bottom) override;

  // The owner reads and clears the list directly.
  CDirtyRectList& GetDirtyList() { return m_DirtyList; }

 private:
  CDirtyRectList m_DirtyList;
};
