/*
 * Splits a picture over a grid of textures and makes the grid answer as one image. _Layout picks
 * column widths and row heights, the two create paths build tiles row by row in a local list, and
 * _Adopt installs that list only when every tile succeeded. Pixel, fill and surface copy calls are
 * cut along the tile rectangles in m_Grid and shifted into each tile's own coordinates, while
 * drawing is handed with the grid to shared tile functions. On device loss the creation data moves
 * to m_Restore, from which the tiles are rebuilt after the reset.
 */
#include "engine/graphics/D3DTiledImage.h"

#include <algorithm>

#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/picture/ImageFile.h"

// Works greedily from the left, taking the largest tile that still leaves something over, then
// rounding the rest up. For size 300 and maximum 1024, one 512 tile would waste 212, so 256 is
// taken and the remaining 44 becomes 64, giving 320 texels instead of 512. A size of zero or less
// gives an empty list, which _Layout reports as failure.
std::vector<int> TileLayout(int size, int maximum) {
  std::vector<int> tiles;
  if (size <= 0) return tiles;
  int p = PowerOfTwoAtLeast(size);
  // Below 128 the waste is ignored, so 70 gets one tile of 128. From there the limit is a
  // sixteenth: 500 wastes 12 of 512, under 32, and stays whole.
  if (p <= maximum && (size < 128 || p - size < p / 16)) {
    tiles.push_back(p);
    return tiles;
  }
  int t = p / 2;
  if (t > maximum) t = maximum;
  if (t < 32) t = 32;
  int position = 0;
  // The strict comparison always leaves at least one texel for the last tile. With size 768 and
  // maximum 1024, 512 is pushed, 512 + 256 is not below 768, and the remainder of 256 becomes the
  // last tile exactly.
  while (position + t < size) {
    tiles.push_back(t);
    position += t;
    // Halves only once the same size would overshoot, so a capped size can repeat: 600 with
    // maximum 256 gives 256, 256, 128.
    if (position + t > size) t /= 2;
  }
  int last = PowerOfTwoAtLeast(size - position);
  tiles.push_back(std::max(last, 32));
  return tiles;
}

namespace {

// A new texture's texels are undefined: what a picture's part does not cover of its tile (pw by
// ph of tw by th) is cleared to transparent black, and only that, since the copy writes the rest.
bool ClearBeyondPicture(CD3DTexture& tile, int tw, int th, int pw, int ph) {
  if (pw <= 0 || ph <= 0) return tile.Fill(0);
  // The right strip takes the full height and the bottom strip stops at pw, so the corner is
  // cleared once. A 200 by 100 part on a 256 by 128 tile clears x 200 to 256 over all rows, then x
  // 0 to 200 from row 100 down.
  return (pw >= tw || tile.FillRect(0, pw, 0, tw, th)) && (ph >= th || tile.FillRect(0, 0, ph, pw, th));
}

}  // namespace

CD3DTiledImage::~CD3DTiledImage() { Release(); }

// Returns the object to its empty state, including m_Restore. Code that still needs the size,
// format, file name or restore data must copy it before calling this.
void CD3DTiledImage::Release() {
  UnregisterD3DResource(this);
  for (auto& tile : m_Tiles) tile->Release();
  m_Tiles.clear();
  m_Columns = m_Rows = 0;
  m_Width = m_Height = m_TiledWidth = m_TiledHeight = 0;
  m_Grid = TileGrid();
  m_FileName.clear();
  m_ColorKey = false;
  m_Restore = RestoreInfo();
}

CD3DTexture* CD3DTiledImage::GetTile(int column, int row) {
  if (column < 0 || row < 0 || column >= m_Columns || row >= m_Rows) return nullptr;
  // Tiles are stored row by row, the order in which both create paths push them: column 1 of row 2
  // in a grid of 3 columns is index 7.
  return m_Tiles[static_cast<size_t>(column + row * m_Columns)].get();
}

// All tiles are created with one format and pool, so the first speaks for the grid. After a
// fall-back this is the 16-bit format actually in use, not the one asked for.
D3DFORMAT CD3DTiledImage::GetFormat() { return IsCreated() ? m_Tiles[0]->GetFormat() : D3DFMT_UNKNOWN; }

D3DPOOL CD3DTiledImage::GetPool() { return IsCreated() ? m_Tiles[0]->GetPool() : D3DPOOL_DEFAULT; }

bool CD3DTiledImage::GetUseAlpha() { return IsCreated() && m_Tiles[0]->GetUseAlpha(); }

void CD3DTiledImage::SetUseAlpha(bool useAlpha) {
  for (auto& tile : m_Tiles) tile->SetUseAlpha(useAlpha);
}

// Fails without device capabilities or with an empty picture, so callers that go on have at least
// one column and one row.
bool CD3DTiledImage::_Layout(int width, int height, std::vector<int>& columns, std::vector<int>& rows) {
  CD3DDeviceCaps* caps = GetCaps();
  if (caps == nullptr || width <= 0 || height <= 0) return false;
  if (caps->IsSquareOnly()) {
    // Square-only devices get equal tiles with the last column and row rounded up. A 300 by 200
    // picture with a maximum of 256 starts at 512, is capped to 256 and needs (300 + 255) / 256 =
    // 2 columns and 1 row.
    int s = PowerOfTwoAtLeast(std::max(width, height));
    s = std::min(s, caps->GetMaxTextureWidth());
    s = std::min(s, caps->GetMaxTextureHeight());
    if (s <= 0) return false;
    columns.assign(static_cast<size_t>((width + s - 1) / s), s);
    rows.assign(static_cast<size_t>((height + s - 1) / s), s);
  } else {
    columns = TileLayout(width, caps->GetMaxTextureWidth());
    rows = TileLayout(height, caps->GetMaxTextureHeight());
  }
  return !columns.empty() && !rows.empty();
}

// Takes the tiles out of the caller's list. Tiles and counts are set before the grid, because
// TileGrid::Of builds it from this image, and the last grid edges then give the tiled size, which
// may exceed the picture's.
void CD3DTiledImage::_Adopt(std::vector<std::unique_ptr<CD3DTexture>>& tiles, const std::vector<int>& columns,
                            const std::vector<int>& rows) {
  m_Tiles = std::move(tiles);
  m_Columns = static_cast<int>(columns.size());
  m_Rows = static_cast<int>(rows.size());
  m_Grid = TileGrid::Of(this);
  m_TiledWidth = m_Grid.columnX.back();
  m_TiledHeight = m_Grid.rowY.back();
}

// Any earlier picture is gone even when this fails. The new tiles are not cleared here, so their
// texels are undefined until something fills them.
bool CD3DTiledImage::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool restorable,
                            bool renderTarget) {
  Release();
  std::vector<int> columns, rows;
  if (!_Layout(width, height, columns, rows)) return false;
  std::vector<std::unique_ptr<CD3DTexture>> tiles;
  for (int th : rows) {
    for (int tw : columns) {
      auto tile = std::make_unique<CD3DTexture>();
      if (!tile->Create(tw, th, format, pool, renderTarget, false)) {
        tile.reset();
        // Tiles made so far are given back before the retry, so the 16-bit attempt does not
        // compete with them for memory.
        for (auto& made : tiles) made->Release();
        Release();
        // Only the two 32-bit formats are retried. A4R4G4B4 is not among them, so the recursion
        // goes one level deep at most.
        if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)
          return Create(width, height, D3DFMT_A4R4G4B4, pool, restorable, renderTarget);
        return false;
      }
      tiles.push_back(std::move(tile));
    }
  }
  _Adopt(tiles, columns, rows);
  m_Width = width;
  m_Height = height;
  m_FileName.clear();
  m_ColorKey = false;
  // Registered only once the grid is complete, so a failed creation leaves nothing behind to be
  // restored.
  if (restorable) RegisterD3DResource(this);
  SetUseAlpha(true);
  return true;
}

// The surface has the size of the picture while the tiles may reach past it, so each tile copies
// only its own part. The retry in A4R4G4B4 calls this again from the top, which converts the
// picture anew for the smaller format.
bool CD3DTiledImage::CreateFromImage(IImageFile* image, bool colorKey, D3DFORMAT format, D3DPOOL pool,
                                     bool restorable) {
  Release();
  if (GetCaps() == nullptr || image == nullptr) return false;
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  // The picture is converted once, on the CPU, and the tiles are filled by copies from it.
  CD3DSurface surface;
  if (!surface.CreateFromImage(image, format, colorKey)) return false;
  std::vector<int> columns, rows;
  if (!_Layout(width, height, columns, rows)) return false;
  bool square = GetCaps()->IsSquareOnly();
  std::vector<std::unique_ptr<CD3DTexture>> tiles;
  int y = 0;
  for (int th : rows) {
    int x = 0;
    for (int tw : columns) {
      auto tile = std::make_unique<CD3DTexture>();
      // The part of the picture on this tile. At width 300 with tiles 256 and 64, the second
      // starts at x = 256 and holds min(64, 44) = 44 columns.
      int pw = std::min(tw, width - x), ph = std::min(th, height - y);
      // The order matters: the tile must exist before it is cleared, and a failure in any step
      // skips the rest and leads to the fall-back below.
      bool made = tile->Create(tw, th, format, pool, false, false) && ClearBeyondPicture(*tile, tw, th, pw, ph) &&
                  (pw <= 0 || ph <= 0 || tile->CopyFromSurface(&surface, 0, 0, x, y, pw, ph));
      if (!made) {
        tile.reset();
        for (auto& done : tiles) done->Release();
        Release();
        if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)
          return CreateFromImage(image, colorKey, D3DFMT_A4R4G4B4, pool, restorable);
        return false;
      }
      // One more column and row of the picture's edge, so filtering at the border finds it
      // (square-only devices get no such edge).
      if (!square && pw > 0 && ph > 0) {
        // Continuing the 300 wide example, texel column 44 of the second tile repeats picture
        // column 256 + 44 - 1 = 299. Without it, filtering would blend the edge with the
        // transparent black beside it.
        if (pw < tw) tile->CopyFromSurface(&surface, pw, 0, x + pw - 1, y, 1, ph);
        if (ph < th) tile->CopyFromSurface(&surface, 0, ph, x, y + ph - 1, pw, 1);
      }
      tiles.push_back(std::move(tile));
      x += tw;
    }
    y += th;
  }
  _Adopt(tiles, columns, rows);
  m_Width = width;
  m_Height = height;
  m_ColorKey = colorKey;
  // Kept so that the picture can be loaded again after a device reset; an empty name makes
  // OnResetDevice create bare tiles instead.
  m_FileName = image->GetFileName();
  if (restorable) RegisterD3DResource(this);
  SetUseAlpha(true);
  return true;
}

bool CD3DTiledImage::LoadFromFile(const std::string& name, bool colorKey, D3DFORMAT format, D3DPOOL pool,
                                  bool restorable) {
  CImageFile image;
  // A file that cannot be opened leaves the current picture untouched, whereas any later failure
  // happens after CreateFromImage has released it.
  if (!image.Open(name)) return false;
  return CreateFromImage(&image, colorKey, format, pool, restorable);
}

bool CD3DTiledImage::SaveToFile(const std::string& name) {
  CD3DSurface surface;
  // The tiles are gathered into one surface of the picture's own size, so the padding of the last
  // column and row stays out of the file.
  if (surface.Create(static_cast<UINT>(m_Width), static_cast<UINT>(m_Height), GetFormat()))
    CopyTiledImageToSurface(&surface, this, 0, 0, 0, 0, m_Width, m_Height);
  return surface.SaveToFile(name);
}

// Right and bottom edges are exclusive, so with a first tile of 256, x = 256 belongs to the
// second. The result indexes m_Tiles, or is -1 outside the grid and for an empty image, which
// makes SetPixel do nothing and GetPixel return 0.
int CD3DTiledImage::_FindTile(int x, int y) {
  for (int row = 0; row < m_Rows; ++row) {
    for (int column = 0; column < m_Columns; ++column) {
      RECT r = m_Grid.TileRect(column, row);
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return column + row * m_Columns;
    }
  }
  return -1;
}

void CD3DTiledImage::SetPixel(int x, int y, D3DCOLOR color) {
  int index = _FindTile(x, y);
  if (index < 0) return;
  RECT r = m_Grid.TileRect(index % m_Columns, index / m_Columns);
  m_Tiles[static_cast<size_t>(index)]->SetPixel(x - r.left, y - r.top, color);
}

D3DCOLOR CD3DTiledImage::GetPixel(int x, int y) {
  int index = _FindTile(x, y);
  if (index < 0) return 0;
  RECT r = m_Grid.TileRect(index % m_Columns, index / m_Columns);
  return m_Tiles[static_cast<size_t>(index)]->GetPixel(x - r.left, y - r.top);
}

bool CD3DTiledImage::Fill(D3DCOLOR color) {
  if (!IsCreated()) return false;
  bool result = true;
  // The tile call stands left of the && so that the remaining tiles are still filled after one has
  // failed.
  for (auto& tile : m_Tiles) result = tile->Fill(color) && result;
  return result;
}

bool CD3DTiledImage::FillColor(D3DCOLOR color) {
  if (!IsCreated()) return false;
  bool result = true;
  for (auto& tile : m_Tiles) result = tile->FillColor(color) && result;
  return result;
}

template <class Fn>
bool CD3DTiledImage::_ForEachTilePart(const RECT& wanted, Fn&& fn) {
  bool result = true;
  for (int row = 0; row < m_Rows; ++row) {
    for (int column = 0; column < m_Columns; ++column) {
      RECT tile = m_Grid.TileRect(column, row), part;
      // A failing part does not stop the loop, and a rectangle that touches no tile counts as
      // success.
      if (IntersectRects(tile, wanted, part) && !fn(GetTile(column, row), tile, part)) result = false;
    }
  }
  return result;
}

// With tiles 256 and 64, filling x 200 to 280 becomes 200 to 256 on the first tile and 0 to 24 on
// the second.
bool CD3DTiledImage::FillRect(D3DCOLOR color, int left, int top, int right, int bottom) {
  if (!IsCreated()) return false;
  return _ForEachTilePart(RECT{left, top, right, bottom},
                          [&](CD3DTexture* texture, const RECT& tile, const RECT& part) {
                            return texture->FillRect(color, part.left - tile.left, part.top - tile.top,
                                                     part.right - tile.left, part.bottom - tile.top);
                          });
}

bool CD3DTiledImage::FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) {
  if (!IsCreated()) return false;
  return _ForEachTilePart(RECT{left, top, right, bottom},
                          [&](CD3DTexture* texture, const RECT& tile, const RECT& part) {
                            return texture->FillRectColor(color, part.left - tile.left, part.top - tile.top,
                                                          part.right - tile.left, part.bottom - tile.top);
                          });
}

bool CD3DTiledImage::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                                  DrawHook after) {
  if (!IsCreated()) return false;
  return DrawImageTiles(this, m_Grid, destination, source, color, before, after);
}

bool CD3DTiledImage::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                                 DrawHook after) {
  return DrawStretchF(ToFRECT(destination), ToFRECT(source), color, before, after);
}

bool CD3DTiledImage::Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) {
  return DrawStretch(RECT{x, y, x + m_Width, y + m_Height}, RECT{0, 0, m_Width, m_Height}, color, before, after);
}

bool CD3DTiledImage::DrawAdd(int x, int y, D3DCOLOR color) { return Draw(x, y, color, AdditiveBlendHook, nullptr); }

bool CD3DTiledImage::DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                                            D3DCOLOR color, DrawHook before, DrawHook after) {
  if (IsSameMatrix(matrix, IdentityMatrix())) return DrawStretchF(destination, source, color, nullptr, nullptr);
  if (!IsCreated()) return false;
  return DrawImageTilesWithMatrix(this, m_Grid, destination, source, matrix, color, before, after);
}

bool CD3DTiledImage::DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                           D3DCOLOR color, DrawHook before, DrawHook after) {
  if (IsSameMatrix(matrix, IdentityMatrix())) return DrawStretch(destination, source, color, nullptr, nullptr);
  return DrawStretchFWithMatrix(ToFRECT(destination), ToFRECT(source), matrix, color, before, after);
}

bool CD3DTiledImage::DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color, DrawHook before,
                                    DrawHook after) {
  if (IsSameMatrix(matrix, IdentityMatrix())) return Draw(x, y, color, nullptr, nullptr);
  return DrawStretchWithMatrix(RECT{x, y, x + m_Width, y + m_Height}, RECT{0, 0, m_Width, m_Height}, matrix, color,
                               before, after);
}

bool CD3DTiledImage::DrawTransformed(int, int, const Matrix4&, D3DCOLOR) { return false; }

bool CD3DTiledImage::CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width,
                                     int height) {
  if (!IsCreated() || surface == nullptr) return false;
  return _ForEachTilePart(
      RECT{x, y, x + width, y + height}, [&](CD3DTexture* texture, const RECT& tile, const RECT& part) {
        // The source moves on by as much as the part lies inside the target rectangle. For x =
        // 200, sourceX = 10 and width 100 on tiles 256 and 64, the second tile reads from 10 + 256
        // - 200 = 66, 44 columns wide, into its column 0.
        return texture->CopyFromSurface(surface, part.left - tile.left, part.top - tile.top, sourceX + part.left - x,
                                        sourceY + part.top - y, part.right - part.left, part.bottom - part.top);
      });
}

bool CD3DTiledImage::CopyFromImage(CD3DImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  if (!IsCreated() || source == nullptr) return false;
  return CopyImageTiles(this, m_Grid, source, x, y, sourceX, sourceY, width, height);
}

// The data is collected before Release, since the format and pool are read from the first tile,
// and stored after it, since Release clears m_Restore.
void CD3DTiledImage::OnLostDevice() {
  if (!IsCreated()) return;
  RestoreInfo info;
  info.valid = true;
  info.fileName = m_FileName;
  info.width = m_Width;
  info.height = m_Height;
  info.format = GetFormat();
  info.pool = GetPool();
  info.colorKey = m_ColorKey;
  Release();
  m_Restore = info;
}

void CD3DTiledImage::OnResetDevice() {
  if (!m_Restore.valid) return;
  // A copy, because Release wipes m_Restore and the calls below release again.
  RestoreInfo info = m_Restore;
  Release();
  if (!info.fileName.empty())
    LoadFromFile(info.fileName, info.colorKey, info.format, info.pool, false);
  else
    Create(info.width, info.height, info.format, info.pool, false, false);
}
