/*
 * Ties a renderer to the current thread's graphics slot: the renderer is built before the handle
 * is registered, and destroyed only after the handle is unregistered.
 */
#include "engine/graphics/GraphicsHandle.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/ScreenRenderer.h"

CGraphicsHandle::CGraphicsHandle(bool useDirect3D)
    : m_UseDirect3D(useDirect3D), m_Renderer(std::make_unique<CScreenRendererHolder>(useDirect3D)) {
  CAppManager::SetGraphics(this, 0);
}

CGraphicsHandle::~CGraphicsHandle() {
  CAppManager::UnsetGraphics(this);
  m_Renderer.reset();
}

CScreenRenderer* CGraphicsHandle::GetRenderer() const { return m_Renderer.get(); }

bool CGraphicsHandle::UsesDirect3D() const { return m_Renderer->AsDirect3D() != nullptr; }
