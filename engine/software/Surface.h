// The CPU image interface every picture that is not a Direct3D texture lives behind, the scoped
// lock around its pixels, and the drawing front-ends that put one image onto another.
//
// Pixels: depth 15 (X1R5G5B5), 16 (R5G6B5), 24 (bytes B, G, R) or 32 (B, G, R, fourth byte),
// rows top to bottom at GetPitch bytes. An optional alpha plane holds one byte a pixel (0
// transparent, 255 opaque) at GetAlphaPitch bytes a row. Colours read back and the colour key are
// 0x00RRGGBB; the colours given to Fill, FillAll and SetColorKey are COLORREF values (0x00BBGGRR).
// The kind sums up what the blitters switch on: base + 4 x depth index + alpha type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/Color.h"
#include "platform/kernel/Types.h"

// Kind bases: the memory image, the DIB image, DirectDraw images in system and video memory. A
// base above 0 means the image has a device context.
constexpr int kSurfaceBaseMemory = 0;
constexpr int kSurfaceBaseDIB = 16;
constexpr int kSurfaceBaseDirectDrawSystem = 32;
constexpr int kSurfaceBaseDirectDrawVideo = 48;

// Alpha types, kind & 3.
constexpr int kAlphaTypePlain = 0;
constexpr int kAlphaTypeColorKey = 1;
constexpr int kAlphaTypeAlphaPlane = 2;

constexpr uint32_t kDefaultColorKey = 0x00FF00;

// 0, 1, 2, 3 for depths 15, 16, 24, 32; -1 for any other.
int SurfaceDepthIndex(int bpp);
// Bytes a pixel: the depth with 15 counted as 16, divided by 8.
int SurfaceBytesPerPixel(int bpp);
// The kind of a created image; -1 for a depth none of the four.
int SurfaceKind(int base, int bpp, bool alphaEnabled, bool hasAlphaPlane, bool colorKeyEnabled);
// COLORREF to 0x00RRGGBB and back: red and blue exchanged.
inline uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

class CSurface {
 public:
  CSurface() = default;
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // bpp 0 is the desktop's depth. useDIB is read only by the holders.
  virtual bool Create(int width, int height, int bpp, bool useDIB) = 0;
  virtual bool Load(const std::string& fileName, int bpp, bool useDIB) = 0;
  virtual bool SaveBMP(const std::string& fileName) = 0;
  virtual void Release() = 0;
  virtual void SetColorKeyEnable(bool enable) = 0;
  virtual void SetAlphaEnable(bool enable) = 0;
  virtual bool IsColorKeyEnabled() = 0;
  virtual bool IsAlphaEnabled() = 0;
  virtual void SetColorKey(COLORREF key) = 0;
  virtual uint32_t GetColorKey() = 0;
  virtual bool IsCreated() = 0;
  virtual bool HasAlphaPlane() = 0;
  virtual int GetKind() = 0;
  virtual SIZE GetSize() = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual int GetBpp() = 0;
  virtual HBITMAP GetBitmap() = 0;
  virtual HDC GetDC() = 0;
  virtual void ReleaseDC() = 0;
  virtual bool Lock() = 0;
  virtual void Unlock() = 0;
  // First byte of the top row; valid while locked.
  virtual uint8_t* GetBits() = 0;
  virtual int GetPitch() = 0;
  virtual uint8_t* GetAlphaBits() = 0;
  virtual int GetAlphaPitch() = 0;
  virtual void SetPixel(int x, int y, uint32_t color);
  virtual uint32_t GetPixel(int x, int y);
  virtual void SetAlpha(int x, int y, int value);
  virtual uint8_t GetAlpha(int x, int y);
  virtual void FillAll(COLORREF color) = 0;
  virtual void Fill(COLORREF color, int left, int top, int right, int bottom) = 0;
  virtual void FillAlphaAll(int value) = 0;
  virtual void FillAlpha(int value, int left, int top, int right, int bottom) = 0;
  virtual void CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                         int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom) = 0;
  // Rebuilds after a display change at the current desktop depth, keeping key and switches.
  virtual bool Restore() = 0;
  virtual void SetAutoRestore(bool enable) = 0;
  virtual bool IsAutoRestore() = 0;
  virtual void SetOwner(HWND owner) = 0;
  virtual HWND GetOwner() = 0;

  // Change notifications on the destination after a drawing operation: the operation's own
  // arguments, then the rectangle actually changed (empty when nothing was drawn).
  virtual int OnStretchBlt(CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                           const RECT* clipRect, int opacity, int trailing, int left, int top, int right,
                           int bottom);
  virtual int OnBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                    int opacity, int trailing, int left, int top, int right, int bottom);
  virtual int OnEffect(CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                       const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                       int progress, int left, int top, int right, int bottom);
  virtual int OnTransition(CSurface* oldImage, CSurface* newImage, const POINT* oldDestination,
                           const POINT* newDestination, const POINT* oldSource, const POINT* newSource,
                           const SIZE* oldSize, const SIZE* newSize, const RECT* clipRect, int progress,
                           int left, int top, int right, int bottom);
  virtual ~CSurface() = default;

  // Front-ends; this image is the destination. Opacity 255 replaces, 0 changes nothing.
  void DrawAll(CSurface* source, int x, int y, int opacity);
  void Draw(CSurface* source, int x, int y, int left, int top, int right, int bottom, int opacity);
  int Blt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
          int trailing);
  // A copy when the rectangles have one size, else a stretch (smooth when the source says so).
  int BltRect(CSurface* source, RECT destinationRect, RECT sourceRect, RECT clipRect, int opacity);
  int DrawStretched(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                    int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                    int opacity);
  int StretchBltNearest(CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                        const RECT* clipRect, int opacity, int trailing);
  int StretchBltSmooth(CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int trailing);

  bool IsSmoothing() const { return m_Smoothing; }

  // The software effects of this image as the destination; the library engine/software_effects
  // defines them, and only what links it may call them. Two-image effects take a mode 0..14,
  // three-image transitions a mode -1..36 and a progress 0..1024 (1023 and above complete).
  void DrawToRect(CSurface* source, const RECT* destinationRect, int opacity);
  void BltChecked(CSurface* source, int x, int y, const RECT* sourceRect, const RECT* clipRect, int opacity);
  int BltPlain(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
               int trailing);
  int ScatterHorizontalBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                           int opacity, int spread);
  int ScatterBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
                 int spread);
  int ScatterVerticalBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                         int opacity, int spread);
  void StripWipeDown(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
                     int progress);
  void StripWipeUp(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
                   int progress);
  void StripWipeRight(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                      int opacity, int progress);
  void StripWipeLeft(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
                     int progress);

  void Effect(int mode, CSurface* source, int x, int y, int p1, int p2);
  void EffectPart(int mode, CSurface* source, int x, int y, RECT sourceRect, int p1, int p2);
  void EffectClipped(int mode, CSurface* source, int x, int y, RECT sourceRect, RECT clipRect, int p1, int p2);
  void EffectToRect(int mode, CSurface* source, RECT destinationRect, int p1, int p2);
  void EffectPartToRect(int mode, CSurface* source, RECT destinationRect, RECT sourceRect, int p1, int p2);
  void EffectToRectClipped(int mode, CSurface* source, RECT destinationRect, RECT sourceRect, RECT clipRect, int p1,
                           int p2);
  RECT GetEffectBounds(int mode, CSurface* source, int x, int y, int p1, int p2);
  RECT GetEffectPartBounds(int mode, CSurface* source, int x, int y, RECT sourceRect, int p1, int p2);
  RECT GetEffectBoundsClipped(int mode, CSurface* source, int x, int y, RECT sourceRect, RECT clipRect, int p1,
                              int p2);
  RECT GetEffectToRectBounds(int mode, CSurface* source, RECT destinationRect, int p1, int p2);
  RECT GetEffectPartToRectBounds(int mode, CSurface* source, RECT destinationRect, RECT sourceRect, int p1, int p2);
  RECT GetEffectToRectBoundsClipped(int mode, CSurface* source, RECT destinationRect, RECT sourceRect,
                                    RECT clipRect, int p1, int p2);

  void Transition(int mode, CSurface* oldImage, CSurface* newImage, int progress);
  void TransitionClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect, int progress);
  void TransitionAt(int mode, CSurface* oldImage, CSurface* newImage, POINT destinationPoint, POINT oldPoint,
                    POINT newPoint, SIZE size, RECT clipRect, int progress);
  void TransitionPlaced(int mode, CSurface* oldImage, CSurface* newImage, int progress);
  void TransitionPlacedClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect, int progress);
  void TransitionPlacedAt(int mode, CSurface* oldImage, CSurface* newImage, POINT oldDestination,
                          POINT newDestination, POINT oldSource, POINT newSource, SIZE oldSize, SIZE newSize,
                          RECT clipRect, int progress);
  RECT GetTransitionBounds(int mode, CSurface* oldImage, CSurface* newImage, int progress);
  RECT GetTransitionBoundsClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect, int progress);
  RECT GetTransitionBoundsAt(int mode, CSurface* oldImage, CSurface* newImage, POINT destinationPoint,
                             POINT oldPoint, POINT newPoint, SIZE size, RECT clipRect, int progress);
  RECT GetTransitionPlacedBounds(int mode, CSurface* oldImage, CSurface* newImage, int progress);
  RECT GetTransitionPlacedBoundsClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect,
                                        int progress);
  RECT GetTransitionPlacedBoundsAt(int mode, CSurface* oldImage, CSurface* newImage, POINT oldDestination,
                                   POINT newDestination, POINT oldSource, POINT newSource, SIZE oldSize,
                                   SIZE newSize, RECT clipRect, int progress);

 protected:
  // Scaled drawing from this image is smooth when set; nothing in the interface sets it.
  bool m_Smoothing = false;
};

// Locks an image for one pixel operation and unlocks it only when the lock succeeded.
class CImageLock {
 public:
  explicit CImageLock(CSurface* image);
  virtual ~CImageLock();
  CImageLock(const CImageLock&) = delete;
  CImageLock& operator=(const CImageLock&) = delete;

  bool IsLocked() const { return m_Locked; }

 private:
  CSurface* m_Image;
  bool m_Locked;
};
