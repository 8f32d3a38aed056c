/*
 * Ties a string image to one concrete object and keeps two pointers to it, one that owns it as an
 * image and one that reaches its text interface. Both change together, or picture calls and text
 * calls would land on different objects.
 */
#include "engine/effects/StringImage.h"

#include "engine/effects/StringImageD3D.h"
#include "engine/effects/StringImageSoft.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"

CStringImage::CStringImage() { _Choose(); }

CStringImage::~CStringImage() = default;

void CStringImage::_Choose() {
  m_Implementation.reset();
  m_Renderer = nullptr;
  // The renderer in use decides, so one thread never mixes the two.
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  CScreenRenderer* renderer = graphics != nullptr ? graphics->GetRenderer() : nullptr;
  // Without a graphics handle the software side is taken.
  if (graphics != nullptr && graphics->UsesDirect3D()) {
    auto image = std::make_unique<CStringImageD3D>(renderer != nullptr ? renderer->AsDirect3D() : nullptr);
    // Taken before the move, while the concrete type is still known; an IImage pointer does not
    // convert to IStringRenderer.
    m_Renderer = image.get();
    m_Implementation = std::move(image);
  } else {
    auto image = std::make_unique<CStringImageSoft>(renderer != nullptr ? renderer->AsSoftware() : nullptr);
    m_Renderer = image.get();
    m_Implementation = std::move(image);
  }
}
