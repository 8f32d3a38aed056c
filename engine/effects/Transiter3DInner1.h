// The transition engine for devices without 1024 x 1024 textures: the scenes draw into the back
// buffer as usual and each captured screen is copied out of it into a tiled image.
#pragma once

#include "engine/effects/Transiter3D.h"
#include "engine/graphics/D3DTiledImage.h"

class CTransiter3DInner1 : public CTransiter3DEngine {
 public:
  CTransiter3DInner1() = default;
  ~CTransiter3DInner1() override;

  bool BeginCaptureOld() override { return IsActive(); }
  bool EndCaptureOld() override;
  bool BeginCaptureNew() override { return IsActive(); }
  bool EndCaptureNew() override;
  bool Draw(int32_t progress) override;

  CD3DTiledImage& GetOldImage() { return m_OldImage; }
  CD3DTiledImage& GetNewImage() { return m_NewImage; }

 protected:
  bool _CreateCaptures(int32_t kind, int width, int height, D3DFORMAT format) override;
  void _ReleaseCaptures() override;
  const char* _CreateFailureMessage() const override;

 private:
  bool _CopyBackBuffer(CD3DTiledImage& image);

  CD3DTiledImage m_OldImage;
  CD3DTiledImage m_NewImage;
};
