// The three-image transition operation: a destination composed from an old and a new image at a
// progress from 0 (old) to 1024 (new; 1023 counts as complete). Execute draws one still of mode
// -1 to 36 over one area shared by the three images and then notifies the destination once;
// ExecutePlaced draws modes 1 and 33 to 36 with each image at its own placement.
#pragma once

#include "platform/kernel/Types.h"

class CSurface;

class CSoftTransitionOp {
 public:
  virtual void Execute(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                       const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,
                       const RECT* clipRect, int progress);
  virtual RECT GetRect(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                       const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,
                       const RECT* clipRect, int progress);
  virtual void ExecutePlaced(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                             const POINT* oldDestination, const POINT* newDestination, const POINT* oldSource,
                             const POINT* newSource, const SIZE* oldSize, const SIZE* newSize, const RECT* clipRect,
                             int progress);
  virtual RECT GetPlacedRect(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                             const POINT* oldDestination, const POINT* newDestination, const POINT* oldSource,
                             const POINT* newSource, const SIZE* oldSize, const SIZE* newSize, const RECT* clipRect,
                             int progress);
  virtual ~CSoftTransitionOp() = default;
};

// Strip wipes: the source rectangle opens in strips H / 16 thick (H its height, or its width for
// the vertical strips), each a few steps after the one before it. Areas under 16 draw nothing.
#define VELMORA_STRIP_WIPE(name)                                                                                 \
  void name(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, \
            int opacity, int progress)
VELMORA_STRIP_WIPE(StripWipeBltDown);
VELMORA_STRIP_WIPE(StripWipeBltUp);
VELMORA_STRIP_WIPE(StripWipeBltRight);
VELMORA_STRIP_WIPE(StripWipeBltLeft);
#undef VELMORA_STRIP_WIPE
