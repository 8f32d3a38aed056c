/*
 * Clears the screen to opaque black through the current renderer, and does nothing while there is
 * no graphics handle or renderer.
 */
#include "game/shell/Scene.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"

CScene::~CScene() = default;

void ClearScreenBlack() {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  CScreenRenderer* renderer = graphics != nullptr ? graphics->GetRenderer() : nullptr;
  if (renderer != nullptr) renderer->Clear(0xFF000000u);
}
