/*
 * Maps a (column, row) pair to a part of a borrowed sheet and passes the drawing or pixel work to
 * that image. Init sets the sheet and grid the later calls work from; without a usable grid they
 * draw and write nothing. Columns and rows are not checked against the grid, so the caller keeps
 * them in range.
 */
#include "game/shell/ui/CellImage.h"

#include "engine/foundation/Matrix.h"

CCellImage::~CCellImage() = default;

void CCellImage::Init(IImage* image, int columns, int rows) {
  m_Image = image;
  m_Columns = columns;
  m_Rows = rows;
}

void CCellImage::Clear() {
  m_Image = nullptr;
  m_Columns = 0;
  m_Rows = 0;
}

std::pair<int, int> CCellImage::GetCellSize() const {
  if (!_Usable()) return {0, 0};
  auto [width, height] = m_Image->GetSize();
  return {width / m_Columns, height / m_Rows};
}

RECT CCellImage::GetCellRect(int column, int row) const {
  if (!_Usable()) return RECT{0, 0, 0, 0};
  auto [width, height] = m_Image->GetSize();
  // Multiplying before dividing spreads the remainder: 100 pixels in 3 columns give the edges 0,
  // 33, 66 and 100, so neighbouring cells meet without a gap.
  return RECT{column * width / m_Columns, row * height / m_Rows, (column + 1) * width / m_Columns,
              (row + 1) * height / m_Rows};
}

bool CCellImage::DrawCell(int column, int row, int x, int y, D3DCOLOR color) const {
  if (!_Usable()) return false;
  RECT source = GetCellRect(column, row);
  RECT destination{x, y, x + source.right - source.left, y + source.bottom - source.top};
  return m_Image->DrawStretch(destination, source, color);
}

bool CCellImage::DrawCellTransformed(int column, int row, int x, int y, const Matrix4& matrix,
                                     D3DCOLOR color) const {
  if (!_Usable()) return false;
  RECT source = GetCellRect(column, row);
  RECT local{0, 0, source.right - source.left, source.bottom - source.top};
  Matrix4 translation, combined;
  MatrixTranslation(translation, static_cast<float>(x), static_cast<float>(y), 0.0f);
  // The matrix comes before the translation, so a scale works from the cell's own top left corner.
  matrix.Multiply(combined, translation);
  return m_Image->DrawStretchWithMatrix(local, source, combined, color);
}

bool CCellImage::DrawCellInto(IImage* target, int column, int row, int x, int y) const {
  if (!_Usable() || target == nullptr) return false;
  auto [cellWidth, cellHeight] = GetCellSize();
  // The truncated cell size keeps every copy equally large: with 101 pixels in 3 columns, column 2
  // starts at 66 here but at 67 in GetCellRect.
  return target->CopyFrom(m_Image, x, y, column * cellWidth, row * cellHeight, cellWidth, cellHeight);
}

void CCellImage::SetCellPixel(int column, int row, int x, int y, D3DCOLOR color) {
  if (!_Usable()) return;
  auto [width, height] = m_Image->GetSize();
  // Starts from the same corner as GetCellRect, so a pixel written here is one that DrawCell
  // shows.
  m_Image->SetPixel(x + column * width / m_Columns, y + row * height / m_Rows, color);
}

D3DCOLOR CCellImage::GetCellPixel(int column, int row, int x, int y) const {
  if (!_Usable()) return 0;
  auto [width, height] = m_Image->GetSize();
  return m_Image->GetPixel(x + column * width / m_Columns, y + row * height / m_Rows);
}
