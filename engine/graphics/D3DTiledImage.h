// One picture stored as a grid of power-of-two texture tiles, sized so that little memory is
// wasted, drawn, filled, copied and saved as if it were one texture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/D3DImage.h"

class IImageFile;

// The tile sizes of one axis: falling powers of two whenever one power of two would exceed the
// maximum or, from 128 on, leave a sixteenth or more of itself beyond the picture.
std::vector<int> TileLayout(int size, int maximum);

class CD3DTiledImage : public CD3DImage, public CD3DResource, public ID3DDeviceResource {
 public:
  CD3DTiledImage() = default;
  ~CD3DTiledImage() override;
  CD3DTiledImage(const CD3DTiledImage&) = delete;
  CD3DTiledImage& operator=(const CD3DTiledImage&) = delete;

  // CD3DImage
  void Release() override;
  bool IsCreated() override { return !m_Tiles.empty(); }
  int GetColumnCount() override { return m_Columns; }
  int GetRowCount() override { return m_Rows; }
  CD3DTexture* GetTile(int column, int row) override;
  std::pair<int, int> GetSize() override { return {m_Width, m_Height}; }
  std::pair<int, int> GetTiledSize() override { return {m_TiledWidth, m_TiledHeight}; }
  D3DFORMAT GetFormat() override;
  D3DPOOL GetPool() override;
  void SetUseAlpha(bool useAlpha) override;
  bool GetUseAlpha() override;
  void SetPixel(int x, int y, D3DCOLOR color) override;
  D3DCOLOR GetPixel(int x, int y) override;
  bool Fill(D3DCOLOR color) override;
  bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom) override;
  bool FillColor(D3DCOLOR color) override;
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

  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool restorable, bool renderTarget);
  virtual bool CreateFromImage(IImageFile* image, bool colorKey, D3DFORMAT format, D3DPOOL pool, bool restorable);
  virtual bool LoadFromFile(const std::string& name, bool colorKey, D3DFORMAT format, D3DPOOL pool, bool restorable);
  virtual bool SaveToFile(const std::string& name);
  virtual bool DrawAdd(int x, int y, D3DCOLOR color);

  // ID3DDeviceResource
  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

 private:
  struct RestoreInfo {
    bool valid = false;
    std::string fileName;
    int width = 0;
    int height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool colorKey = false;
  };

  // The tile sizes of the picture: columns and rows of (width, height) each.
  bool _Layout(int width, int height, std::vector<int>& columns, std::vector<int>& rows);
  void _Adopt(std::vector<std::unique_ptr<CD3DTexture>>& tiles, const std::vector<int>& columns,
              const std::vector<int>& rows);
  int _FindTile(int x, int y);
  // Calls fn(tile, tile's rectangle, the part of wanted on it) for each tile wanted touches;
  // false when any call answered false.
  template <class Fn>
  bool _ForEachTilePart(const RECT& wanted, Fn&& fn);

  std::vector<std::unique_ptr<CD3DTexture>> m_Tiles;
  int m_Columns = 0;
  int m_Rows = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_TiledWidth = 0;
  int m_TiledHeight = 0;
  TileGrid m_Grid;
  std::string m_FileName;
  bool m_ColorKey = false;
  RestoreInfo m_Restore;
};
