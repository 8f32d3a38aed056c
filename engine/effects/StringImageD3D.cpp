/*
 * Unwraps the source to its Direct3D side and copies only from another string image; otherwise,
 * null included, it returns false.
 */
#include "engine/effects/StringImageD3D.h"

bool CStringImageD3D::CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  IImage* direct3D = source != nullptr ? source->AsDirect3D() : nullptr;
  auto* other = dynamic_cast<CStringImageD3D*>(direct3D);
  if (other == nullptr) return false;
  return m_Texture.CopyFromImage(other->GetInnerImage(), x, y, sourceX, sourceY, width, height);
}
