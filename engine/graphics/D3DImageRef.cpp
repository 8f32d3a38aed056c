/*
 * Presents one texture through the picture interface by forwarding calls to the target set with
 * SetTarget. Calls that reach the target test IsCreated() first, so without a usable target draws,
 * fills and copies return false, sizes are 0 by 0 and setters do nothing. The matrix draws funnel
 * into DrawStretchFWithMatrix, which builds a single quad, and the copy from another picture goes
 * through the shared tile loop.
 */
#include "engine/graphics/D3DImageRef.h"

// Replaces the earlier target without releasing it; the result tells whether the new one can be
// used.
bool CD3DImageRef::SetTarget(CD3DTexture* texture) {
  m_Target = texture;
  return IsCreated();
}

std::pair<int, int> CD3DImageRef::GetSize() { return IsCreated() ? m_Target->GetSize() : std::make_pair(0, 0); }

// The size of the texture itself, which may differ from the picture size that GetSize() reports.
std::pair<int, int> CD3DImageRef::GetTiledSize() {
  return IsCreated() ? m_Target->GetTextureSize() : std::make_pair(0, 0);
}

void CD3DImageRef::SetUseAlpha(bool useAlpha) {
  if (IsCreated()) m_Target->SetUseAlpha(useAlpha);
}

void CD3DImageRef::SetPixel(int x, int y, D3DCOLOR color) {
  if (IsCreated()) m_Target->SetPixel(x, y, color);
}

bool CD3DImageRef::FillRect(D3DCOLOR color, int left, int top, int right, int bottom) {
  return IsCreated() && m_Target->FillRect(color, left, top, right, bottom);
}

bool CD3DImageRef::FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) {
  return IsCreated() && m_Target->FillRectColor(color, left, top, right, bottom);
}

bool CD3DImageRef::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                                DrawHook after) {
  return IsCreated() && m_Target->DrawStretchF(destination, source, color, before, after);
}

bool CD3DImageRef::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                               DrawHook after) {
  return IsCreated() && m_Target->DrawStretch(destination, source, color, before, after);
}

bool CD3DImageRef::Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) {
  return IsCreated() && m_Target->Draw(x, y, color, before, after);
}

// Unlike the tiled version, this does not clip the source to the texture, so a source beyond it
// gives texture coordinates outside 0 to 1.
bool CD3DImageRef::DrawStretchFWithMatrix(const FRECT& d, const FRECT& s, const Matrix4& m, D3DCOLOR color,
                                          DrawHook before, DrawHook after) {
  // An identity matrix takes the plain draw with null hooks; before and after are passed on only
  // for other matrices.
  if (IsSameMatrix(m, IdentityMatrix())) return DrawStretchF(d, s, color, nullptr, nullptr);
  if (!IsCreated()) return false;
  // The one tile: the whole destination's corners go through the matrix, their z kept.
  auto [tw, th] = m_Target->GetTextureSize();
  // Divided by the texture size, not the picture size: a source 0 to 128 in a 256 wide texture
  // gives u from 0 to 0.5.
  float u0 = s.left / static_cast<float>(tw), u1 = s.right / static_cast<float>(tw);
  float v0 = s.top / static_cast<float>(th), v1 = s.bottom / static_cast<float>(th);
  const float corners[4][2] = {{d.left - 0.5f, d.top - 0.5f},
                               {d.right - 0.5f, d.top - 0.5f},
                               {d.left - 0.5f, d.bottom - 0.5f},
                               {d.right - 0.5f, d.bottom - 0.5f}};
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  TexturedVertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    float x = corners[i][0], y = corners[i][1];
    // The corners enter with z 0, so elements 2, 6 and 14 alone decide the resulting z.
    vertices[i] = TexturedVertex{x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13],
                                 x * m.m[2] + y * m.m[6] + m.m[14], 1.0f, color, uv[i][0], uv[i][1]};
  }
  return m_Target->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, before, after);
}

bool CD3DImageRef::DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                         D3DCOLOR color, DrawHook before, DrawHook after) {
  // Compared before the conversion to floats, so that an identity matrix reaches the integer
  // DrawStretch.
  if (IsSameMatrix(matrix, IdentityMatrix())) return DrawStretch(destination, source, color, nullptr, nullptr);
  return DrawStretchFWithMatrix(ToFRECT(destination), ToFRECT(source), matrix, color, before, after);
}

bool CD3DImageRef::DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color, DrawHook before,
                                  DrawHook after) {
  if (IsSameMatrix(matrix, IdentityMatrix())) return Draw(x, y, color, nullptr, nullptr);
  // Without a target the size is 0 by 0, and the draw below then returns false through its own
  // IsCreated() test.
  auto [width, height] = GetSize();
  return DrawStretchWithMatrix(RECT{x, y, x + width, y + height}, RECT{0, 0, width, height}, matrix, color, before,
                               after);
}

// Draws the whole picture at its own size without hooks. The identity test is left to
// DrawStretchWithMatrix, which then picks DrawStretch, where DrawWithMatrix would pick Draw.
bool CD3DImageRef::DrawTransformed(int x, int y, const Matrix4& matrix, D3DCOLOR color) {
  auto [width, height] = GetSize();
  return DrawStretchWithMatrix(RECT{x, y, x + width, y + height}, RECT{0, 0, width, height}, matrix, color, nullptr,
                               nullptr);
}

bool CD3DImageRef::CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width,
                                   int height) {
  if (!IsCreated() || surface == nullptr) return false;
  return m_Target->CopyFromSurface(surface, x, y, sourceX, sourceY, width, height);
}

bool CD3DImageRef::CopyFromImage(CD3DImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  if (!IsCreated() || source == nullptr) return false;
  // The source may have many tiles, hence the shared loop. The grid is rebuilt on each call, so it
  // follows a changed target.
  return CopyImageTiles(this, TileGrid::Of(this), source, x, y, sourceX, sourceY, width, height);
}
