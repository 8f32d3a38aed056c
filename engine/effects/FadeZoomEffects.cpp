/*
 * Draws one scaled picture between two switches of the renderer's texture filter, looking the
 * renderer up anew for each switch.
 */
#include "engine/effects/FadeZoomEffects.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"

bool SetEffectTextureFilter(DWORD minification, DWORD magnification) {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  if (graphics == nullptr) return false;
  CScreenRenderer* renderer = graphics->GetRenderer();
  if (renderer == nullptr) return false;
  return renderer->SetTextureFilter(minification, magnification);
}

void DrawEffectSmoothed(IImage* image, const RECT& source, const Matrix4& matrix, D3DCOLOR color) {
  SetEffectTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  // The destination is the source's size at the origin, so scale and position come from the matrix
  // alone; the filter must be switched before this call and reset after it.
  image->DrawStretchWithMatrix(RECT{0, 0, source.right - source.left, source.bottom - source.top}, source, matrix,
                               color);
  SetEffectTextureFilter(D3DTEXF_POINT, D3DTEXF_POINT);
}
