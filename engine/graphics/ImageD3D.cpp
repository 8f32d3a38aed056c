/*
 * Carries out picture operations by handing them to an inner Direct3D picture. The shared base
 * reaches that picture through the virtual GetInnerImage, so it needs no knowledge of which
 * derived class holds it. CImageD3D adds creation and loading, both of which drop the old picture
 * first and ask for 32-bit pixels with alpha.
 */
#include "engine/graphics/ImageD3D.h"

namespace {

D3DPOOL PoolFor(bool systemMemory) { return systemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED; }

}  // namespace

bool CImageD3DBase::FillRect(D3DCOLOR color, const RECT& rect) {
  return GetInnerImage()->FillRect(color, rect.left, rect.top, rect.right, rect.bottom);
}

bool CImageD3DBase::CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  IImage* direct3D = source != nullptr ? source->AsDirect3D() : nullptr;
  // IImage and ID3DImageSource are unrelated bases, so only a runtime cast can cross between them.
  // It passes null through, so a null source and a software source both end in the false below.
  auto* holder = dynamic_cast<ID3DImageSource*>(direct3D);
  if (holder == nullptr) return false;
  CD3DImage* inner = holder->GetInnerImage();
  if (inner == nullptr) return false;
  return GetInnerImage()->CopyFromImage(inner, x, y, sourceX, sourceY, width, height);
}

bool CImageD3DBase::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) {
  return GetInnerImage()->DrawStretchF(destination, source, color, nullptr, nullptr);
}

bool CImageD3DBase::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) {
  return GetInnerImage()->DrawStretch(destination, source, color, nullptr, nullptr);
}

bool CImageD3DBase::Draw(int x, int y, D3DCOLOR color) { return GetInnerImage()->Draw(x, y, color, nullptr, nullptr); }

bool CImageD3DBase::DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                                       D3DCOLOR color) {
  return GetInnerImage()->DrawStretchFWithMatrix(destination, source, matrix, color, nullptr, nullptr);
}

bool CImageD3DBase::DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                      D3DCOLOR color) {
  return GetInnerImage()->DrawStretchWithMatrix(destination, source, matrix, color, nullptr, nullptr);
}

bool CImageD3DBase::DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) {
  return GetInnerImage()->DrawWithMatrix(x, y, matrix, color, nullptr, nullptr);
}

// Restorable: the tiled image rebuilds itself after a device reset.
bool CImageD3D::Create(int width, int height, bool systemMemory) {
  // Reaches m_Image through the base class and GetInnerImage, so a failed creation does not leave
  // the previous picture showing.
  Release();
  return m_Image.Create(width, height, D3DFMT_A8R8G8B8, PoolFor(systemMemory), true, false);
}

// The format has an alpha channel, which gives the colour key or the alpha plane somewhere to be
// stored.
bool CImageD3D::LoadFile(const std::string& name, bool colorKey, bool systemMemory) {
  Release();
  return m_Image.LoadFromFile(name, colorKey, D3DFMT_A8R8G8B8, PoolFor(systemMemory), true);
}

