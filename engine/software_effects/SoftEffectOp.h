// The two-image effect operation: a source image drawn onto a destination with one of fifteen
// effects chosen by a mode number (0 and 1 copies, 2 and 3 rotations, 4 the rule mask, 5 and 6
// blinds, 7 to 9 dissolves, 10 a box blur, 11 the mosaic, 12 to 14 scatters), followed by one
// change notification. p1 is the opacity in every mode; p2 is the mode's own amount.
#pragma once

#include "platform/kernel/Types.h"

class CSurface;

class ISoftEffectOp {
 public:
  virtual void Stretch(int mode, CSurface* destination, CSurface* source, const RECT* destinationRect,
                       const RECT* sourceRect, const RECT* clipRect, int p1, int p2) = 0;
  virtual void Execute(int mode, CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int p1, int p2) = 0;
  virtual RECT GetStretchRect(int mode, CSurface* destination, CSurface* source, const RECT* destinationRect,
                              const RECT* sourceRect, const RECT* clipRect, int p1, int p2) = 0;
  virtual RECT GetRect(int mode, CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int p1, int p2) = 0;
  virtual ~ISoftEffectOp() = default;
};

class CSoftEffectOp : public ISoftEffectOp {
 public:
  // Modes 0 and 1 stretch (nearest, smooth); the others draw nothing.
  void Stretch(int mode, CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
               const RECT* clipRect, int p1, int p2) override;
  // The caller has checked the source and the rectangles; a mode outside 0..14 does nothing.
  void Execute(int mode, CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
               const RECT* clipRect, int p1, int p2) override;
  RECT GetStretchRect(int mode, CSurface* destination, CSurface* source, const RECT* destinationRect,
                      const RECT* sourceRect, const RECT* clipRect, int p1, int p2) override;
  // The rectangle Execute reports for the mode.
  RECT GetRect(int mode, CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
               const RECT* clipRect, int p1, int p2) override;
};

// Bands of 32 rows (columns) of the source, each showing its first progress >> 5 rows (columns);
// 1023 and above complete. Every band is one copy, which notifies the destination.
void HorizontalBlindsBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                         const RECT* clipRect, int opacity, int progress);
void VerticalBlindsBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress);

// n x n copies at offsets -n/2 .. n - n/2 - 1, each at opacity / (n x n); n of 1 or less is one
// copy. Kernels above kMaxBoxBlur act as kMaxBoxBlur.
constexpr int kMaxBoxBlur = 64;
void BoxBlurBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                const RECT* clipRect, int opacity, int n);
