#include "engine/effects/TriangleBreakTransition.h"

#include <cmath>
#include <cstring>

#include "engine/effects/TransitionColors.h"
#include "engine/effects/TurnMatrix.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/RandomMT.h"
#include "engine/foundation/SinTable.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImage.h"

namespace {

constexpr int kCell = 64;
constexpr uint32_t kSeed = 32143;

struct Corner {
  float x, y;  // cell-local pixels
  int u, v;    // texel offsets from the cell's place in its tile
};
constexpr Corner kTriangles[2][3] = {
    {{0, 0, 0, 0}, {64, 0, 64, 0}, {0, 64, 0, 64}},
    {{64, 0, 64, 0}, {64, 64, 64, 64}, {0, 64, 0, 64}},
};

// What every piece of one frame shares.
struct Frame {
  TriangleBreakStyle style;
  int time;  // the progress for the out-transitions, 1024 - progress for the in-transitions
  int width, height;
  float reach;  // radial: the distance at which a piece stays put; scatter: the diagonal
  uint32_t color;
};

// Where a piece's centre goes: radial pieces along the line from the picture's centre (both
// triangles of a cell together), scattered ones each in its own direction.
void Target(const Frame& f, int cx, int cy, int direction, float& px, float& py) {
  if (f.style.scatter) {
    float ease = static_cast<float>(FixedSin((f.time >> 3) & 511)) / 65536.0f;
    px = static_cast<float>(cx) + Cos512(direction) * ease * f.reach;
    py = static_cast<float>(cy) + Sin512(direction) * ease * f.reach;
    return;
  }
  int dx = cx - f.width / 2, dy = cy - f.height / 2;
  float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  float angle = dx + 1 == 0 ? 0.0f : std::atan2(static_cast<float>(dy), static_cast<float>(dx + 1));
  float k = (f.reach - dist) * static_cast<float>(f.time) / 1024.0f;
  px = static_cast<float>(cx) + std::cos(angle) * k;
  py = static_cast<float>(cy) + std::sin(angle) * k;
}

// One triangle: its random rates are drawn whether or not it can be drawn, so every other piece
// keeps its numbers.
void Piece(const Frame& f, CRandomMT& random, const TriangleBreakCell& cell, int triangle) {
  int rz = static_cast<int>(random.NextBelow(2048));
  int rx = static_cast<int>(random.NextBelow(512));
  int ry = static_cast<int>(random.NextBelow(512));
  int direction = f.style.scatter ? static_cast<int>(random.NextBelow(512)) : 0;
  if (cell.tile == nullptr) return;

  int az = f.time * rz / 1024, ax = f.time * rx / 1024, ay = f.time * ry / 1024;
  float px, py;
  Target(f, cell.x + kCell / 2, cell.y + kCell / 2, direction, px, py);
  D3DXMATRIX m;
  Matrix4 matrix, place;
  MatrixTranslation(matrix, -kCell / 2, -kCell / 2, 0.0f);
  matrix.Multiply(matrix, TurnMatrix(1, 2, ax));
  matrix.Multiply(matrix, TurnMatrix(0, 1, az));
  matrix.Multiply(matrix, TurnMatrix(0, 2, ay));
  matrix.Multiply(matrix, MatrixTranslation(place, px, py, 0.0f));
  static_assert(sizeof m.m == sizeof matrix.m);
  std::memcpy(m.m, matrix.m, sizeof matrix.m);

  auto [textureWidth, textureHeight] = cell.tile->GetTextureSize();
  TexturedVertex vertices[3];
  for (int i = 0; i < 3; ++i) {
    const Corner& corner = kTriangles[triangle][i];
    D3DXVECTOR3 local(corner.x, corner.y, 0.0f), mapped;
    D3DXVec3TransformCoord(&mapped, &local, &m);
    vertices[i] = TexturedVertex{mapped.x,
                                 mapped.y,
                                 0.0f,
                                 1.0f,
                                 f.color,
                                 static_cast<float>(cell.tileX + corner.u) / static_cast<float>(textureWidth),
                                 static_cast<float>(cell.tileY + corner.v) / static_cast<float>(textureHeight)};
  }
  cell.tile->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, vertices, nullptr, nullptr);
}

}  // namespace

// A missing tile has no size to step over: the cells after it in its row (and the rows after a
// missing first tile) come with a null tile, never with a tile that holds other pixels.
void WalkTriangleBreakCells(CD3DImage* image, const std::function<void(const TriangleBreakCell&)>& visit) {
  auto [width, height] = image->GetSize();
  int tileRow = 0, tileY = 0;
  for (int y = 0; y < height; y += kCell) {
    int tileColumn = 0, tileX = 0;
    for (int x = 0; x < width; x += kCell) {
      CD3DTexture* tile = image->GetTile(tileColumn, tileRow);
      visit(TriangleBreakCell{x, y, tile, tileX, tileY});
      if (tile == nullptr) continue;
      tileX += kCell;
      if (tileX >= tile->GetSize().first) {
        tileX = 0;
        ++tileColumn;
      }
    }
    CD3DTexture* rowTile = image->GetTile(0, tileRow);
    if (rowTile == nullptr) continue;
    tileY += kCell;
    if (tileY >= rowTile->GetSize().second) {
      tileY = 0;
      ++tileRow;
    }
  }
}

bool DrawTriangleBreak(CD3DDevice* device, CD3DImage* image, int32_t progress, TriangleBreakStyle style) {
  if (device == nullptr || image == nullptr) return false;
  // Whole before the old picture breaks and after the new one has assembled.
  if (progress <= 0) return style.out ? image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr) : true;
  if (progress >= 1023) return style.out ? true : image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr);

  auto [width, height] = image->GetSize();
  Frame frame{style, style.out ? progress : 1024 - progress, width, height, 0.0f, kOpaqueWhite};
  if (style.scatter) {
    frame.reach = std::sqrt(static_cast<float>(width) * static_cast<float>(width) +
                            static_cast<float>(height) * static_cast<float>(height));
  } else {
    float half = static_cast<float>(width / 2);  // the width stands for both axes
    frame.reach = std::sqrt(2.0f * half * half);
  }
  // The alpha follows the progress, not the time.
  if (style.fade) frame.color = style.out ? FadeOutColor(progress) : FadeInColor(progress);

  CRandomMT random(kSeed);
  device->SetRenderState(D3DCULL_NONE);  // pieces show from both sides
  WalkTriangleBreakCells(image, [&](const TriangleBreakCell& cell) {
    Piece(frame, random, cell, 0);
    Piece(frame, random, cell, 1);
  });
  device->SetRenderState(D3DCULL_CCW);
  return true;
}
