// A light view that presents one existing texture, which it does not own, as a picture of a
// single tile.
#pragma once

#include "engine/graphics/D3DImage.h"

// Forwards picture calls to one borrowed CD3DTexture and presents it as a grid of one column and
// one row. The inline getters that read the target ask IsCreated first and fall back to a neutral
// answer, so a view without a live target can still be queried. SetTarget chooses the texture and
// Release only forgets it. The owner of the texture must keep it alive for as long as the view
// points at it.
class CD3DImageRef : public CD3DImage {
 public:
  CD3DImageRef() = default;
  ~CD3DImageRef() override = default;

  void Release() override { m_Target = nullptr; }
  // Asked of the target on each call instead of being remembered, so when the texture is released
  // the view turns empty without being told.
  bool IsCreated() override { return m_Target != nullptr && m_Target->IsCreated(); }
  // One or zero, so a loop over columns and rows runs once for a live target and not at all
  // otherwise.
  int GetColumnCount() override { return IsCreated() ? 1 : 0; }
  int GetRowCount() override { return IsCreated() ? 1 : 0; }
  // The target, whatever column and row are asked for.
  CD3DTexture* GetTile(int, int) override { return m_Target; }
  std::pair<int, int> GetSize() override;
  std::pair<int, int> GetTiledSize() override;
  D3DFORMAT GetFormat() override { return IsCreated() ? m_Target->GetFormat() : D3DFMT_UNKNOWN; }
  // The fall-back is also a pool that a real texture can report, so only IsCreated tells whether
  // there is a target.
  D3DPOOL GetPool() override { return IsCreated() ? m_Target->GetPool() : D3DPOOL_DEFAULT; }
  void SetUseAlpha(bool useAlpha) override;
  bool GetUseAlpha() override { return IsCreated() && m_Target->GetUseAlpha(); }
  void SetPixel(int x, int y, D3DCOLOR color) override;
  D3DCOLOR GetPixel(int x, int y) override { return IsCreated() ? m_Target->GetPixel(x, y) : 0; }
  bool Fill(D3DCOLOR color) override { return IsCreated() && m_Target->Fill(color); }
  bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom) override;
  bool FillColor(D3DCOLOR color) override { return IsCreated() && m_Target->FillColor(color); }
  bool FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                    DrawHook after) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                   DrawHook after) override;
  bool Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) override;
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix, D3DCOLOR color,
                              DrawHook before, DrawHook after) override;
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix, D3DCOLOR color,
                             DrawHook before, DrawHook after) override;
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color, DrawHook before,
                      DrawHook after) override;
  bool DrawTransformed(int x, int y, const Matrix4& matrix, D3DCOLOR color) override;
  bool CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width,
                       int height) override;
  bool CopyFromImage(CD3DImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;

  // A null target is allowed; answers IsCreated.
  virtual bool SetTarget(CD3DTexture* texture);

 private:
  // Borrowed and possibly null; it must be cleared or replaced before the texture object is
  // destroyed.
  CD3DTexture* m_Target = nullptr;
};
