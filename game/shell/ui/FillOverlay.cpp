#include "game/shell/ui/FillOverlay.h"

D3DCOLOR FillDrawColour(IImage& picture, D3DCOLOR fill, D3DCOLOR colour) {
  if (picture.AsSoftware() == nullptr) return colour;
  const D3DCOLOR alpha = (fill >> 24) * (colour >> 24) / 255;
  return alpha << 24 | (colour & 0xFFFFFFu);
}
