// The menu backdrop's scroller and strips where no Direct3D device draws: the same pictures at
// the same places through the image facade, which then draws into the GDI screen. The bands are
// image facades on either path.
#pragma once

#include "engine/graphics/Image.h"

class CSoftBackdropLayers {
 public:
  CSoftBackdropLayers() = default;
  virtual ~CSoftBackdropLayers();
  CSoftBackdropLayers(const CSoftBackdropLayers&) = delete;
  CSoftBackdropLayers& operator=(const CSoftBackdropLayers&) = delete;

  // Whether the thread draws without Direct3D, so these layers stand in for the textures.
  static bool IsWanted();

  bool Load();
  bool IsLoaded();
  void Release();
  // The scroller's offset, in widths of its picture as on the Direct3D path.
  void Advance();
  void Draw();

 private:
  CImage m_Scroller;
  CImage m_Strips;
  float m_Offset = 0.0f;
};
