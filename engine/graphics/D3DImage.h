// A Direct3D picture that may span several textures: the interface every Direct3D image of the
// engine offers, whether it owns a grid of tiles or views one texture.
#pragma once

#include <utility>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/graphics/D3DTexture.h"

class CD3DImage {
 public:
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual int GetColumnCount() = 0;
  virtual int GetRowCount() = 0;
  // Null outside the grid.
  virtual CD3DTexture* GetTile(int column, int row) = 0;
  virtual std::pair<int, int> GetSize() = 0;
  virtual std::pair<int, int> GetTiledSize() = 0;
  virtual D3DFORMAT GetFormat() = 0;
  virtual D3DPOOL GetPool() = 0;
  virtual void SetUseAlpha(bool useAlpha) = 0;
  virtual bool GetUseAlpha() = 0;
  virtual void SetPixel(int x, int y, D3DCOLOR color) = 0;
  virtual D3DCOLOR GetPixel(int x, int y) = 0;
  virtual bool Fill(D3DCOLOR color) = 0;
  virtual bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom) = 0;
  virtual bool FillColor(D3DCOLOR color) = 0;
  virtual bool FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) = 0;
  virtual bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                            DrawHook after) = 0;
  virtual bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                           DrawHook after) = 0;
  virtual bool Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) = 0;
  virtual bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                                      D3DCOLOR color, DrawHook before, DrawHook after) = 0;
  virtual bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                     D3DCOLOR color, DrawHook before, DrawHook after) = 0;
  virtual bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color, DrawHook before,
                              DrawHook after) = 0;
  virtual bool DrawTransformed(int x, int y, const Matrix4& matrix, D3DCOLOR color) = 0;
  virtual bool CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width,
                               int height) = 0;
  virtual bool CopyFromImage(CD3DImage* source, int x, int y, int sourceX, int sourceY, int width, int height) = 0;
  virtual ~CD3DImage() = default;
};

// The rectangle of each tile in picture coordinates, from the tiles' texture sizes; the same
// for every image, so the views and the tiled images share it.
struct TileGrid {
  std::vector<int> columnX;  // column count + 1 edges
  std::vector<int> rowY;     // row count + 1 edges
  static TileGrid Of(CD3DImage* image);
  RECT TileRect(int column, int row) const {
    return RECT{columnX[column], rowY[row], columnX[column + 1], rowY[row + 1]};
  }
};

// Copies the part of the picture's rectangle (sourceX, sourceY, width, height) to (x, y) of the
// surface, tile by tile; false for a missing or empty side or when a copy failed.
bool CopyTiledImageToSurface(CD3DSurface* surface, CD3DImage* image, int x, int y, int sourceX, int sourceY,
                             int width, int height);

// The work the tiled image and the image view share, over an image and its grid.
// Draws the source rectangle of the picture onto the destination, one quad per touched tile.
bool DrawImageTiles(CD3DImage* image, const TileGrid& grid, const FRECT& destination, const FRECT& source,
                    D3DCOLOR color, DrawHook before, DrawHook after);
// The same through a matrix (not the identity): each tile part's corners, shifted by half a
// pixel, are transformed (z 0).
bool DrawImageTilesWithMatrix(CD3DImage* image, const TileGrid& grid, const FRECT& destination, const FRECT& source,
                              const Matrix4& matrix, D3DCOLOR color, DrawHook before, DrawHook after);
// Copies a rectangle of another picture into the image, tile to tile.
bool CopyImageTiles(CD3DImage* image, const TileGrid& grid, CD3DImage* source, int x, int y, int sourceX,
                    int sourceY, int width, int height);
// The overlap of a and b into out; false when it has no area.
bool IntersectRects(const RECT& a, const RECT& b, RECT& out);
// The identity, against which the matrix draws choose the plain draw.
const Matrix4& IdentityMatrix();
