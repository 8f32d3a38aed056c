// The quake for devices limited to smaller textures: the node draws into the back buffer as
// usual, which is then copied into a tiled image and drawn back shifted. The tiled image is
// restorable, so a device reset needs nothing of the quake.
#pragma once

#include "engine/effects/ScreenQuakeEngine.h"
#include "engine/graphics/D3DTiledImage.h"

class CScreenQuakeCopy : public CScreenQuakeEngine {
 public:
  CScreenQuakeCopy() = default;
  ~CScreenQuakeCopy() override = default;

  // Nothing to redirect: true while shaking.
  bool BeginCapture() override;
  // False when not shaking or when the back buffer cannot be had.
  bool EndCapture() override;
  bool Draw() override;

  CD3DTiledImage& GetImage() { return m_Image; }

 protected:
  bool _CreateCapture() override;
  void _ReleaseCapture() override { m_Image.Release(); }

 private:
  CD3DTiledImage m_Image;
};
