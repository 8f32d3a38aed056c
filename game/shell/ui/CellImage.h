// A view over a sheet of equal cells (digits, button states, icons): one cell by its (column,
// row) drawn, copied, read or written. The image is borrowed; its owner keeps it alive.
#pragma once

#include <utility>

#include "engine/graphics/Image.h"

struct Matrix4;

class CCellImage {
 public:
  CCellImage() = default;
  CCellImage(const CCellImage&) = default;
  CCellImage& operator=(const CCellImage&) = default;
  virtual ~CCellImage();

  void Init(IImage* image, int columns, int rows);
  void Clear();
  bool HasImage() const { return m_Image != nullptr; }
  IImage* GetImage() const { return m_Image; }
  std::pair<int, int> GetGrid() const { return {m_Columns, m_Rows}; }
  std::pair<int, int> GetCellSize() const;
  // The cell's source rectangle; cells differ by a pixel where the grid does not divide the
  // picture. Empty without an image.
  RECT GetCellRect(int column, int row) const;

  bool DrawCell(int column, int row, int x, int y, D3DCOLOR color) const;
  // The cell in local pixels (0, 0)-(w, h) through matrix x translation(x, y).
  bool DrawCellTransformed(int column, int row, int x, int y, const Matrix4& matrix, D3DCOLOR color) const;
  // Copies the cell of the whole-cell grid (column x cell width) into target at (x, y).
  bool DrawCellInto(IImage* target, int column, int row, int x, int y) const;

  virtual void SetCellPixel(int column, int row, int x, int y, D3DCOLOR color);
  virtual D3DCOLOR GetCellPixel(int column, int row, int x, int y) const;

 private:
  // A grid below one cell has no cells: every division by it would fail.
  bool _Usable() const { return m_Image != nullptr && m_Columns >= 1 && m_Rows >= 1; }

  IImage* m_Image = nullptr;
  int m_Columns = 0;
  int m_Rows = 0;
};
