/*
 * Checks how CCellImage cuts a picture into a grid and passes cells on for drawing, copying and
 * pixel access. Most tests use a FakeImage that records the calls it receives, so the exact
 * rectangles and matrices can be compared. The last test draws to a real screen and compares
 * pixels. Picture widths that don't divide by three are used on purpose, because that is where the
 * ways of rounding differ.
 */
#include "game/shell/ui/CellImage.h"

#include <gtest/gtest.h>

#include "engine/foundation/Matrix.h"
#include "game/shell/ui/tests/UiTestSupport.h"

namespace {

using uitest::FakeImage;
using uitest::RecordedDraw;
using uitest::SameRect;

// The reported cell size is the rounded-down 100 / 3 = 33, but a drawn cell runs from 100 x c / 3
// to 100 x (c + 1) / 3. The edges are therefore 0, 33, 66 and 100, and the last cell is 34 wide,
// so no picture column is lost.
TEST(CellImage, CellsOfAGridThatDoesNotDivideThePictureDifferByAPixel) {
  FakeImage image(100, 30);
  CCellImage cells;
  cells.Init(&image, 3, 1);
  EXPECT_EQ(cells.GetCellSize(), (std::pair{33, 30}));
  EXPECT_EQ(cells.GetGrid(), (std::pair{3, 1}));

  struct Case {
    int column;
    RECT source;
  } const cases[] = {{0, {0, 0, 33, 30}}, {1, {33, 0, 66, 30}}, {2, {66, 0, 100, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // The fake keeps adding to its list, so it is emptied for the count of one to hold in each
    // case.
    image.draws.clear();
    ASSERT_TRUE(cells.DrawCell(c.column, 0, 10, 20, 0x80FFFFFFu));
    ASSERT_EQ(image.draws.size(), 1u);
    const RecordedDraw& draw = image.draws[0];
    EXPECT_EQ(draw.kind, RecordedDraw::kStretch);
    EXPECT_TRUE(SameRect(draw.source, c.source));
    const int width = c.source.right - c.source.left;
    EXPECT_TRUE(SameRect(draw.destination, RECT{10, 20, 10 + width, 50})) << "drawn unscaled";
    EXPECT_EQ(draw.color, 0x80FFFFFFu);
  }
}

TEST(CellImage, TheTransformedDrawPutsTheCellInLocalPixelsThroughMatrixThenPlace) {
  FakeImage image(100, 30);
  CCellImage cells;
  cells.Init(&image, 3, 1);
  Matrix4 scale;
  MatrixScaling(scale, 2.0f, 3.0f, 1.0f);
  ASSERT_TRUE(cells.DrawCellTransformed(2, 0, 5, 7, scale, 0xFFFFFFFFu));
  ASSERT_EQ(image.draws.size(), 1u);
  const RecordedDraw& draw = image.draws[0];
  EXPECT_EQ(draw.kind, RecordedDraw::kStretchWithMatrix);
  EXPECT_TRUE(SameRect(draw.source, RECT{66, 0, 100, 30}));
  // The destination sits at the origin in the cell's own size; the position (5, 7) is carried by
  // the matrix alone.
  EXPECT_TRUE(SameRect(draw.destination, RECT{0, 0, 34, 30}));
  // Scaled first, then moved: local (1, 1) lands on (2 + 5, 3 + 7).
  const float* m = draw.matrix.m;
  // Points are row vectors, so x is built from elements 0, 4 and 12, and y from 1, 5 and 13.
  // Moving before scaling would give (12, 24) instead of (7, 10).
  EXPECT_FLOAT_EQ(1 * m[0] + 1 * m[4] + m[12], 7.0f);
  EXPECT_FLOAT_EQ(1 * m[1] + 1 * m[5] + m[13], 10.0f);
}

TEST(CellImage, PixelsAndCopiesAddressTheCellOrigin) {
  FakeImage image(100, 60);
  CCellImage cells;
  cells.Init(&image, 3, 2);
  // The colour encodes the coordinates read, so 33000 means x 33, y 0.
  image.pixel = [](int x, int y) { return static_cast<D3DCOLOR>(x * 1000 + y); };
  EXPECT_EQ(cells.GetCellPixel(1, 0, 0, 0), 33000u) << "the pixel at (W / columns, 0)";
  // Cell (2, 1) starts at (66, 30), and the offset (3, 4) makes that (69, 34).
  EXPECT_EQ(cells.GetCellPixel(2, 1, 3, 4), static_cast<D3DCOLOR>(69 * 1000 + 34));
  cells.SetCellPixel(2, 1, 1, 2, 0xFF00FF00u);
  ASSERT_EQ(image.setPixels.size(), 1u);
  EXPECT_EQ(image.setPixels[0].x, 67);
  EXPECT_EQ(image.setPixels[0].y, 32);

  // The copy starts at column x cell width (66 here), not at column x W / columns.
  FakeImage target(50, 50);
  ASSERT_TRUE(cells.DrawCellInto(&target, 2, 1, 4, 5));
  ASSERT_EQ(target.copies.size(), 1u);
  const FakeImage::CopyCall& copy = target.copies[0];
  EXPECT_EQ(copy.source, &image);
  // The copy takes the uniform cell width of 33, although drawing the same column uses 34.
  EXPECT_EQ((std::vector<int>{copy.x, copy.y, copy.sourceX, copy.sourceY, copy.width, copy.height}),
            (std::vector<int>{4, 5, 66, 30, 33, 30}));
  EXPECT_FALSE(cells.DrawCellInto(nullptr, 0, 0, 0, 0));
}

TEST(CellImage, WithoutAnImageOrWithAnEmptyGridEverythingAnswersNothing) {
  FakeImage image(100, 30);
  CCellImage cells;
  Matrix4 identity;
  MatrixIdentity(identity);
  // Run for three states: never initialised, initialised with zero columns, and cleared.
  auto expectInert = [&] {
    EXPECT_EQ(cells.GetCellSize(), (std::pair{0, 0}));
    EXPECT_FALSE(cells.DrawCell(0, 0, 0, 0, 0xFFFFFFFFu));
    EXPECT_FALSE(cells.DrawCellTransformed(0, 0, 0, 0, identity, 0xFFFFFFFFu));
    EXPECT_FALSE(cells.DrawCellInto(&image, 0, 0, 0, 0));
    EXPECT_EQ(cells.GetCellPixel(0, 0, 0, 0), 0u);
    cells.SetCellPixel(0, 0, 0, 0, 0xFFFFFFFFu);
  };
  expectInert();
  EXPECT_FALSE(cells.HasImage());

  // A zero grid would divide by zero: it has no cells.
  cells.Init(&image, 0, 1);
  expectInert();
  cells.Init(&image, 3, 1);
  EXPECT_TRUE(cells.HasImage());
  cells.Clear();
  EXPECT_FALSE(cells.HasImage());
  EXPECT_EQ(cells.GetGrid(), (std::pair{0, 0}));
  expectInert();
  // The refusals above must also have left the picture alone: no draw, write or read reached it in
  // any of the three states.
  EXPECT_TRUE(image.draws.empty());
  EXPECT_TRUE(image.setPixels.empty());
  EXPECT_TRUE(image.reads.empty());
}

// On a real screen the identity transform at (x, y) gives the plain draw's pixels.
class CellImageScreen : public uitest::ScreenTest {};

TEST_F(CellImageScreen, TheIdentityTransformDrawsTheSamePixelsAsThePlainDraw) {
  // The colour changes at x 33 and 66, the same edges as the grid's, so a cell cut one pixel off
  // would show a neighbour's colour.
  Picture("cells.bmp", 100, 30, [](int x, int) { return x < 33 ? 0xFF0000u : x < 66 ? 0x00FF00u : 0x0000FFu; });
  CImage image;
  ASSERT_TRUE(image.LoadFile("obj\\cells.bmp", false, false));
  CCellImage cells;
  cells.Init(&image, 3, 1);
  Matrix4 identity;
  MatrixIdentity(identity);

  std::vector<uint32_t> plain, transformed;
  auto row = [&](std::vector<uint32_t>& out) {
    // The cell covers x 200 to 233 and y 100 to 129. The row takes in some pixels on either side,
    // and the single points test just above, on and just below the vertical edges.
    for (int x = 195; x < 245; ++x) out.push_back(BackPixel(x, 110));
    out.push_back(BackPixel(200, 99));
    out.push_back(BackPixel(200, 129));
    out.push_back(BackPixel(200, 130));
  };
  Frame([&] { cells.DrawCell(2, 0, 200, 100, 0xFFFFFFFFu); });
  row(plain);
  Frame([&] { cells.DrawCellTransformed(2, 0, 200, 100, identity, 0xFFFFFFFFu); });
  row(transformed);
  EXPECT_EQ(plain, transformed);
  EXPECT_EQ(BackPixel(200, 110), 0x0000FFu) << "cell 2 is the blue third";
  EXPECT_EQ(BackPixel(233, 110), 0x0000FFu) << "34 pixels wide";
  EXPECT_EQ(BackPixel(234, 110), 0u);
}

}  // namespace
