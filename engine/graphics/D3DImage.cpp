/*
 * Draws and copies pictures that are split over a grid of textures. TileGrid::Of turns the tile
 * sizes into running edge positions, and the draw and copy loops clip the requested rectangle
 * against those edges and hand the overlap to the texture in that tile's own coordinates. A failed
 * tile makes the result false but does not stop the loop, so the other tiles are still processed.
 * A request that touches no tile does nothing and counts as success.
 */
#include "engine/graphics/D3DImage.h"

#include <algorithm>

// Right and bottom are exclusive, so rectangles that merely share an edge do not overlap. out is
// written even when the result is false, and then holds an empty or inverted rectangle.
bool IntersectRects(const RECT& a, const RECT& b, RECT& out) {
  out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  return out.left < out.right && out.top < out.bottom;
}

const Matrix4& IdentityMatrix() {
  // Built on the first call and shared from then on, so callers may keep the reference.
  static const Matrix4 identity = [] {
    Matrix4 m;
    MatrixIdentity(m);
    return m;
  }();
  return identity;
}

// Widths are read from row 0 and heights from column 0, so the tiles of a column must share a
// width and those of a row a height. Two columns of 256 give the edges 0, 256, 512.
TileGrid TileGrid::Of(CD3DImage* image) {
  TileGrid grid;
  int columns = image != nullptr ? image->GetColumnCount() : 0;
  int rows = image != nullptr ? image->GetRowCount() : 0;
  // The leading 0 is there even for a null image; its grid then has one edge and no tiles, and
  // loops over it do nothing.
  grid.columnX.assign(1, 0);
  grid.rowY.assign(1, 0);
  for (int c = 0; c < columns; ++c) {
    CD3DTexture* tile = image->GetTile(c, 0);
    // A null tile adds a repeated edge: its column has no width and the clipping skips it, while
    // later column indexes stay right.
    grid.columnX.push_back(grid.columnX.back() + (tile != nullptr ? tile->GetTextureSize().first : 0));
  }
  for (int r = 0; r < rows; ++r) {
    CD3DTexture* tile = image->GetTile(0, r);
    grid.rowY.push_back(grid.rowY.back() + (tile != nullptr ? tile->GetTextureSize().second : 0));
  }
  return grid;
}

bool DrawImageTiles(CD3DImage* image, const TileGrid& grid, const FRECT& d, const FRECT& s, D3DCOLOR color,
                    DrawHook before, DrawHook after) {
  bool result = true;
  int columns = static_cast<int>(grid.columnX.size()) - 1, rows = static_cast<int>(grid.rowY.size()) - 1;
  for (int row = 0; row < rows; ++row) {
    float ty0 = static_cast<float>(grid.rowY[row]), ty1 = static_cast<float>(grid.rowY[row + 1]);
    float pt = std::max(s.top, ty0), pb = std::min(s.bottom, ty1);
    // Written as a negation so that a NaN edge is skipped too, not just an empty overlap.
    if (!(pt < pb)) continue;
    for (int column = 0; column < columns; ++column) {
      float tx0 = static_cast<float>(grid.columnX[column]), tx1 = static_cast<float>(grid.columnX[column + 1]);
      float pl = std::max(s.left, tx0), pr = std::min(s.right, tx1);
      if (!(pl < pr)) continue;
      // The clipping above guarantees a source with positive width and height here, so neither
      // division is by zero. The destination may be reversed; the factors then turn negative and
      // mirror the picture.
      float kx = (d.right - d.left) / (s.right - s.left), ky = (d.bottom - d.top) / (s.bottom - s.top);
      // With column edges 0, 256, 512, source 200 to 300 and destination 0 to 200, kx is 2: the
      // first tile covers 0 to 112 from its texels 200 to 256, the second 112 to 200 from its
      // texels 0 to 44.
      float ql = d.left + (pl - s.left) * kx, qt = d.top + (pt - s.top) * ky;
      FRECT part{ql, qt, ql + (pr - pl) * kx, qt + (pb - pt) * ky};
      FRECT texels{pl - tx0, pt - ty0, pr - tx0, pb - ty0};
      CD3DTexture* tile = image->GetTile(column, row);
      if (tile == nullptr || !tile->DrawStretchF(part, texels, color, before, after)) result = false;
    }
  }
  return result;
}

// Clips and scales as DrawImageTiles does, but builds the quads itself because a matrix can turn
// them away from the axes.
bool DrawImageTilesWithMatrix(CD3DImage* image, const TileGrid& grid, const FRECT& d, const FRECT& s,
                              const Matrix4& m, D3DCOLOR color, DrawHook before, DrawHook after) {
  bool result = true;
  int columns = static_cast<int>(grid.columnX.size()) - 1, rows = static_cast<int>(grid.rowY.size()) - 1;
  for (int row = 0; row < rows; ++row) {
    float ty0 = static_cast<float>(grid.rowY[row]), ty1 = static_cast<float>(grid.rowY[row + 1]);
    float pt = std::max(s.top, ty0), pb = std::min(s.bottom, ty1);
    if (!(pt < pb)) continue;
    for (int column = 0; column < columns; ++column) {
      float tx0 = static_cast<float>(grid.columnX[column]), tx1 = static_cast<float>(grid.columnX[column + 1]);
      float pl = std::max(s.left, tx0), pr = std::min(s.right, tx1);
      if (!(pl < pr)) continue;
      CD3DTexture* tile = image->GetTile(column, row);
      // Tested before the tile's size is needed for the texture coordinates below.
      if (tile == nullptr) {
        result = false;
        continue;
      }
      float kx = (d.right - d.left) / (s.right - s.left), ky = (d.bottom - d.top) / (s.bottom - s.top);
      float ql = d.left + (pl - s.left) * kx, qt = d.top + (pt - s.top) * ky;
      float qr = ql + (pr - pl) * kx, qb = qt + (pb - pt) * ky;
      auto [tw, th] = tile->GetTextureSize();
      // Texture coordinates are fractions of this tile, not of the picture: texels 0 to 44 of a
      // 256 wide tile become 0 to 0.171875.
      float u0 = (pl - tx0) / static_cast<float>(tw), u1 = (pr - tx0) / static_cast<float>(tw);
      float v0 = (pt - ty0) / static_cast<float>(th), v1 = (pb - ty0) / static_cast<float>(th);
      // Direct3D 8 puts pixel centres at whole coordinates, so the half pixel lines texels up with
      // pixels. The order, top pair then bottom pair, is what a strip of two triangles needs; uv
      // must follow it.
      const float corners[4][2] = {{ql - 0.5f, qt - 0.5f}, {qr - 0.5f, qt - 0.5f}, {ql - 0.5f, qb - 0.5f},
                                   {qr - 0.5f, qb - 0.5f}};
      const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
      TexturedVertex vertices[4];
      for (int i = 0; i < 4; ++i) {
        float x = corners[i][0], y = corners[i][1];
        // The corner is a row vector, so the translation sits in elements 12 and 13.
        vertices[i] = TexturedVertex{x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13], 0.0f, 1.0f,
                                     color, uv[i][0], uv[i][1]};
      }
      if (!tile->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, before, after)) result = false;
    }
  }
  return result;
}

// The two pictures may be tiled differently, so each source tile's part is moved into target
// coordinates and then cut again by the target's tiles.
bool CopyImageTiles(CD3DImage* image, const TileGrid& grid, CD3DImage* source, int x, int y, int sourceX,
                    int sourceY, int width, int height) {
  TileGrid from = TileGrid::Of(source);
  RECT wanted{sourceX, sourceY, sourceX + width, sourceY + height};
  bool result = true;
  int sourceColumns = static_cast<int>(from.columnX.size()) - 1, sourceRows = static_cast<int>(from.rowY.size()) - 1;
  int columns = static_cast<int>(grid.columnX.size()) - 1, rows = static_cast<int>(grid.rowY.size()) - 1;
  for (int sr = 0; sr < sourceRows; ++sr) {
    for (int sc = 0; sc < sourceColumns; ++sc) {
      RECT sourceTile = from.TileRect(sc, sr);
      RECT part;
      if (!IntersectRects(sourceTile, wanted, part)) continue;
      // With 256 wide source tiles, sourceX 250, width 20 and x 0, the first tile's part 250 to
      // 256 lands on 0 to 6 and the second's 256 to 270 on 6 to 20.
      RECT landing{part.left + x - sourceX, part.top + y - sourceY, part.right + x - sourceX,
                   part.bottom + y - sourceY};
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          RECT tile = grid.TileRect(c, r);
          RECT d;
          if (!IntersectRects(tile, landing, d)) continue;
          CD3DTexture* target = image->GetTile(c, r);
          // The source offset undoes the shift of landing: for the second part above, 6 - 0 + 250
          // - 256 gives texel 0 of its tile.
          if (target == nullptr ||
              !target->CopyFromTexture(source->GetTile(sc, sr), d.left - tile.left, d.top - tile.top,
                                       d.left - x + sourceX - sourceTile.left, d.top - y + sourceY - sourceTile.top,
                                       d.right - d.left, d.bottom - d.top))
            result = false;
        }
      }
    }
  }
  return result;
}

bool CopyTiledImageToSurface(CD3DSurface* surface, CD3DImage* image, int x, int y, int sourceX, int sourceY,
                             int width, int height) {
  if (surface == nullptr || image == nullptr || !surface->IsCreated() || !image->IsCreated()) return false;
  TileGrid grid = TileGrid::Of(image);
  RECT wanted{sourceX, sourceY, sourceX + width, sourceY + height};
  bool result = true;
  int columns = static_cast<int>(grid.columnX.size()) - 1, rows = static_cast<int>(grid.rowY.size()) - 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      RECT tile = grid.TileRect(c, r);
      RECT part;
      if (!IntersectRects(tile, wanted, part)) continue;
      // Clipping at the picture's left or top edge moves the landing point as well: with sourceX
      // -10, a part starting at 0 goes to x + 10.
      if (!surface->CopyFromTexture(image->GetTile(c, r), x + part.left - sourceX, y + part.top - sourceY,
                                    part.left - tile.left, part.top - tile.top, part.right - part.left,
                                    part.bottom - part.top))
        result = false;
    }
  }
  return result;
}
