/*
 * Gives callers one picture type whose pixels may be held by either of two implementations. The
 * choice is made when the object is built, and nearly every later call is passed straight to the
 * chosen object: picture operations through m_Implementation, which owns it, and creating, loading
 * and saving through m_Creator, a second view of the same object. The forwarding calls test
 * neither pointer, so the two must be set, cleared and exchanged together.
 */
#include "engine/graphics/Image.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ImageD3D.h"
#include "engine/graphics/ImageSoft.h"
#include "engine/graphics/ScreenRenderer.h"

CImage::CImage() { _Choose(); }

CImage::~CImage() = default;

// The renderer in use decides: a thread that asked for Direct3D and fell back to the GDI screen
// gets software images, which draw there. A thread without a graphics handle gets a software
// image without a renderer, whose draws fail.
void CImage::_Choose() {
  m_Implementation.reset();
  // Cleared along with the object it points into, so it cannot dangle if making the new one
  // throws.
  m_Creator = nullptr;
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  CScreenRenderer* renderer = graphics != nullptr ? graphics->GetRenderer() : nullptr;
  if (graphics != nullptr && graphics->UsesDirect3D()) {
    auto image = std::make_unique<CImageD3D>(renderer != nullptr ? renderer->AsDirect3D() : nullptr);
    // IImage and IImageCreator are unrelated bases, so this view has to be taken while the
    // concrete type is known. The move below leaves the local pointer null but not the object's
    // address changed, so m_Creator stays valid.
    m_Creator = image.get();
    m_Implementation = std::move(image);
  } else {
    auto image = std::make_unique<CImageSoft>(renderer != nullptr ? renderer->AsSoftware() : nullptr);
    m_Creator = image.get();
    m_Implementation = std::move(image);
  }
}

// Only pointers change hands, so no pixel is copied. Trading one without the other would make
// Create or LoadFile work on the other picture's object.
void CImage::Swap(CImage& other) noexcept {
  std::swap(m_Implementation, other.m_Implementation);
  std::swap(m_Creator, other.m_Creator);
}

// Empties the picture but keeps the implementation object, so Create or LoadFile can follow on the
// same CImage.
void CImage::Release() { m_Implementation->Release(); }

bool CImage::IsCreated() { return m_Implementation->IsCreated(); }

std::pair<int, int> CImage::GetSize() { return m_Implementation->GetSize(); }

D3DFORMAT CImage::GetFormat() { return m_Implementation->GetFormat(); }

void CImage::SetUseAlpha(bool use) { m_Implementation->SetUseAlpha(use); }

bool CImage::GetUseAlpha() { return m_Implementation->GetUseAlpha(); }

void CImage::SetPixel(int x, int y, D3DCOLOR color) { m_Implementation->SetPixel(x, y, color); }

D3DCOLOR CImage::GetPixel(int x, int y) { return m_Implementation->GetPixel(x, y); }

bool CImage::FillRect(D3DCOLOR color, const RECT& rect) { return m_Implementation->FillRect(color, rect); }

bool CImage::Fill(D3DCOLOR color) { return m_Implementation->Fill(color); }

bool CImage::CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  return m_Implementation->CopyFrom(source, x, y, sourceX, sourceY, width, height);
}

bool CImage::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) {
  return m_Implementation->DrawStretchF(destination, source, color);
}

bool CImage::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) {
  return m_Implementation->DrawStretch(destination, source, color);
}

bool CImage::Draw(int x, int y, D3DCOLOR color) { return m_Implementation->Draw(x, y, color); }

bool CImage::DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                                    D3DCOLOR color) {
  return m_Implementation->DrawStretchFWithMatrix(destination, source, matrix, color);
}

bool CImage::DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                   D3DCOLOR color) {
  return m_Implementation->DrawStretchWithMatrix(destination, source, matrix, color);
}

bool CImage::DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) {
  return m_Implementation->DrawWithMatrix(x, y, matrix, color);
}

// Answers with the implementation, not this facade, or with null when the other kind was chosen.
// CopyFrom in the implementations relies on this to unwrap a CImage given as its source.
IImage* CImage::AsDirect3D() { return m_Implementation->AsDirect3D(); }

IImage* CImage::AsSoftware() { return m_Implementation->AsSoftware(); }

bool CImage::Create(int width, int height, bool systemMemory) {
  return m_Creator->Create(width, height, systemMemory);
}

bool CImage::LoadFile(const std::string& name, bool colorKey, bool systemMemory) {
  return m_Creator->LoadFile(name, colorKey, systemMemory);
}

bool CImage::SaveFile(const std::string& name) { return m_Creator->SaveFile(name); }
