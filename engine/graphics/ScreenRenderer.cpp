/*
 * Puts clearing, scene calls, presenting and image draws behind one interface with two back ends.
 * The Direct3D one forwards to its device and answers false when it has none; the software one
 * fills the back buffer of a GDI screen and presents by updating that screen. The holder tries
 * Direct3D first when asked and otherwise makes the software renderer, so its forwarding calls
 * have a target. An image draw goes the other way round: the renderer asks the image to draw
 * itself.
 */
#include "engine/graphics/ScreenRenderer.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/Direct3D8.h"
#include "engine/graphics/Image.h"
#include "engine/software/GDIScreen.h"
#include "engine/software/Surface.h"

// ---- the image draws every renderer shares ----

bool CScreenRenderer::DrawImageStretchF(IImage* image, const FRECT& destination, const FRECT& source,
                                        D3DCOLOR color) {
  // The null test comes first, so a missing image answers false instead of being called through;
  // the two draws below do the same.
  return image != nullptr && image->DrawStretchF(destination, source, color);
}

bool CScreenRenderer::DrawImageStretch(IImage* image, const RECT& destination, const RECT& source, D3DCOLOR color) {
  return image != nullptr && image->DrawStretch(destination, source, color);
}

bool CScreenRenderer::DrawImage(IImage* image, int x, int y, D3DCOLOR color) {
  return image != nullptr && image->Draw(x, y, color);
}

// ---- Direct3D ----

CD3DScreenRenderer::CD3DScreenRenderer() : m_hWnd(CAppManager::GetHWnd()) {
  // Initialize has to succeed for the window before Get is asked for its object; without a window
  // neither is tried.
  if (m_hWnd == nullptr || !CDirect3D8Manager::Initialize(m_hWnd)) return;
  m_Direct3D = CDirect3D8Manager::Get(m_hWnd);
  // The device object stays when every device type was refused; it then serves nothing. Once
  // made, a device that is lost later is restored in place.
  CD3DDevice* device = m_Direct3D != nullptr ? m_Direct3D->GetDevice() : nullptr;
  if (device != nullptr && device->GetD3DDevice() != nullptr) m_Device = device;
}

CD3DScreenRenderer::~CD3DScreenRenderer() {
  if (m_hWnd != nullptr) CDirect3D8Manager::Finalize(m_hWnd);
}

bool CD3DScreenRenderer::Clear(D3DCOLOR color) {
  CD3DDevice* device = GetDevice();
  if (device == nullptr || !device->ClearTarget(color)) return false;
  // A device made without a depth buffer has nothing more to clear; that is not a failure.
  return !device->HasDepthBuffer() || device->ClearZBuffer(1.0f);
}

bool CD3DScreenRenderer::SetTextureFilter(DWORD minification, DWORD magnification) {
  CD3DDevice* device = GetDevice();
  return device != nullptr && device->SetTextureFilter(0, minification, magnification);
}

bool CD3DScreenRenderer::BeginScene() {
  CD3DDevice* device = GetDevice();
  return device != nullptr && device->BeginScene();
}

bool CD3DScreenRenderer::EndScene() {
  CD3DDevice* device = GetDevice();
  return device != nullptr && device->EndScene();
}

bool CD3DScreenRenderer::Present() {
  CD3DDevice* device = GetDevice();
  return device != nullptr && device->Present();
}

bool CD3DScreenRenderer::IsDeviceLost() {
  CD3DDevice* device = GetDevice();
  return device != nullptr && device->IsDeviceLost();
}

bool CD3DScreenRenderer::RestoreDevice() {
  CD3DDevice* device = GetDevice();
  return device != nullptr && device->RestoreDevice();
}

// ---- software ----

CSoftScreenRenderer::CSoftScreenRenderer() : m_Screen(std::make_unique<CGDIDirectScreen>()) {}

// Defined here, where the GDI screen's full type is known: the unique_ptr needs it to delete the
// screen.
CSoftScreenRenderer::~CSoftScreenRenderer() = default;

bool CSoftScreenRenderer::Clear(D3DCOLOR color) {
  // The back buffer records the whole picture as changed.
  m_Screen->GetSurface()->FillAll(SwapRedBlue(color));
  return true;
}

// Only a result of exactly 1 counts as success.
bool CSoftScreenRenderer::Present() { return m_Screen->Update() == 1; }

// ---- the holder ----

CScreenRendererHolder::CScreenRendererHolder(bool useDirect3D) {
  if (useDirect3D) {
    auto direct3D = std::make_unique<CD3DScreenRenderer>();
    if (direct3D->IsUsable()) {
      // Ownership moves only after the usability test, and returning here keeps the GDI screen
      // from being made as well.
      m_Renderer = std::move(direct3D);
      return;
    }
  }
  // A Direct3D object that proved unusable is already destroyed at this point, so its Finalize for
  // the window has run before the GDI screen is made.
  m_Renderer = std::make_unique<CSoftScreenRenderer>();
}

CScreenRendererHolder::~CScreenRendererHolder() = default;
