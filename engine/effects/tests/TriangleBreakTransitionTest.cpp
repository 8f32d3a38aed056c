/*
 * Tests the triangle-break transitions, which draw a picture as pieces of 64-pixel cells that move
 * apart over time. An outgoing picture starts whole at progress 0, an incoming one ends whole at
 * 1023, so DrawIn near 1023 matches DrawOut near 0. The cell walk, the screen samples and the
 * expected colours share one order, row by row from the top left, so an index means the same cell
 * in all three. The tests draw into the scene that SetUp leaves open on a cleared target.
 */
#include "engine/effects/TriangleBreakTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/effects/tests/PictureTransitionFixture.h"

namespace {

using namespace transitiontest;

// A picture whose tile (1, 0) is missing, as an image that lost a tile would answer.
class HoledImage : public CD3DTiledImage {
 public:
  CD3DTexture* GetTile(int column, int row) override {
    return holed && column == 1 && row == 0 ? nullptr : CD3DTiledImage::GetTile(column, row);
  }
  // Off while the picture is being filled, so that the tile gets its pixels like the others;
  // setting it later makes only the lookup fail.
  bool holed = false;  // once filled
};

class TriangleBreakTest : public PictureTransitionTest, public ::testing::WithParamInterface<UINT> {
 protected:
  void SetUp() override {
    PictureTransitionTest::SetUp();
    // The base class has already made a device, filled the pictures and opened a scene. For a
    // smaller texture limit all of that is undone first, as the pictures belong to the old device,
    // and then built again in the same order on the new one.
    if (GetParam() != 2048) {
      device_->EndScene();
      old_.Release();
      new_.Release();
      Restart(256u << 20, false, GetParam());
      ASSERT_TRUE(FillQuadrants(old_, kOldQuadrants));
      ASSERT_TRUE(FillQuadrants(new_, kNewQuadrants));
      ASSERT_TRUE(device_->BeginScene());
      ASSERT_TRUE(Clear());
    }
  }
  std::vector<TriangleBreakCell> Cells(CD3DImage& image) {
    std::vector<TriangleBreakCell> cells;
    WalkTriangleBreakCells(&image, [&](const TriangleBreakCell& cell) { cells.push_back(cell); });
    return cells;
  }
  // The screen at a point inside each cell, away from the quadrants' borders.
  std::vector<uint32_t> AtCells() {
    std::vector<uint32_t> seen;
    // The offset of 20 keeps even the cells that pass the edges on screen: the last sample is at
    // 768 + 20 = 788 and 576 + 20 = 596.
    for (int y = 0; y < 600; y += 64)
      for (int x = 0; x < 800; x += 64) seen.push_back(Target(x + 20, y + 20));
    return seen;
  }
  std::vector<uint32_t> Whole(const uint32_t (&colours)[4]) {
    std::vector<uint32_t> seen;
    for (int y = 0; y < 600; y += 64)
      for (int x = 0; x < 800; x += 64)
        seen.push_back(Quadrant(colours, static_cast<float>(x + 20), static_cast<float>(y + 20)));
    return seen;
  }
};

// 13 x 10 cells of 64 for 800 x 600, the last column at 768 and the last row at 576 passing the
// edges; each cell in the tile that holds it, at its offset there.
TEST_P(TriangleBreakTest, TheWalkCoversThePictureInCellsOf64) {
  std::vector<TriangleBreakCell> cells = Cells(old_);
  ASSERT_EQ(cells.size(), 130u);
  EXPECT_EQ(cells[12].x, 768);
  EXPECT_EQ(cells[12].y, 0);
  EXPECT_EQ(cells[13].x, 0);
  EXPECT_EQ(cells[13].y, 64);
  EXPECT_EQ(cells.back().x, 768);
  EXPECT_EQ(cells.back().y, 576);
  TileGrid grid = TileGrid::Of(&old_);
  for (const TriangleBreakCell& cell : cells) {
    // Finds the tile by walking to the last edge not beyond the cell. With edges at 0, 512 and
    // 800, a cell at x 576 would give column 1 and tileX 64.
    int column = 0, row = 0;
    while (grid.columnX[static_cast<size_t>(column) + 1] <= cell.x) ++column;
    while (grid.rowY[static_cast<size_t>(row) + 1] <= cell.y) ++row;
    EXPECT_EQ(cell.tile, old_.GetTile(column, row)) << cell.x << ", " << cell.y;
    EXPECT_EQ(cell.tileX, cell.x - grid.columnX[static_cast<size_t>(column)]);
    EXPECT_EQ(cell.tileY, cell.y - grid.rowY[static_cast<size_t>(row)]);
  }
}

TEST_P(TriangleBreakTest, NearTimeZeroEveryPieceLiesInItsCell) {
  Trans_TriangleBreak1 radialOut;
  Trans_TriangleBreak4 scatterIn;
  Trans_TriangleBreakFade2 fadingIn;
  ASSERT_TRUE(radialOut.DrawOut(device_, &old_, 1));
  EXPECT_EQ(AtCells(), Whole(kOldQuadrants));
  // Not cleared beforehand: the incoming pieces must cover the old picture at each sample point.
  ASSERT_TRUE(scatterIn.DrawIn(device_, &new_, 1022));
  EXPECT_EQ(AtCells(), Whole(kNewQuadrants));
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(fadingIn.DrawIn(device_, &new_, 1022)) << "alpha 255 at 1022";
  EXPECT_EQ(AtCells(), Whole(kNewQuadrants));
}

TEST_P(TriangleBreakTest, BoundariesAndFades) {
  Trans_TriangleBreak3 out;
  Trans_TriangleBreak2 in;
  Trans_TriangleBreakFade1 fadingOut;
  EXPECT_EQ(out.GetKind(), kTransitionOut);
  EXPECT_EQ(in.GetKind(), kTransitionIn);
  ASSERT_TRUE(out.DrawOut(device_, &old_, 0));
  EXPECT_EQ(AtCells(), Whole(kOldQuadrants));
  ASSERT_TRUE(Clear());
  // Three draws that must succeed yet leave nothing: an outgoing picture at its end, an incoming
  // one at its start, and a fade at alpha 0. One comparison with the bare background covers them
  // together.
  ASSERT_TRUE(out.DrawOut(device_, &old_, 1023));
  ASSERT_TRUE(in.DrawIn(device_, &new_, 0));
  ASSERT_TRUE(fadingOut.DrawOut(device_, &old_, 1022)) << "alpha 0";
  EXPECT_EQ(AtCells(), std::vector<uint32_t>(130, kBackground));
  ASSERT_TRUE(in.DrawIn(device_, &new_, 1023));
  EXPECT_EQ(AtCells(), Whole(kNewQuadrants));
  EXPECT_FALSE(out.DrawOut(nullptr, &old_, 512));
  EXPECT_FALSE(in.DrawIn(device_, nullptr, 512));
}

// The generator starts from the same seed on every frame: the same progress gives the same
// frame, whatever came before.
TEST_P(TriangleBreakTest, TheSameProgressDrawsTheSameFrame) {
  Trans_TriangleBreak3 scatter;
  Trans_TriangleBreak1 radial;
  for (CScreenTransition* t : {static_cast<CScreenTransition*>(&scatter), static_cast<CScreenTransition*>(&radial)}) {
    ASSERT_TRUE(t->DrawOut(device_, &old_, 600));
    std::vector<uint32_t> first;
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 7) first.push_back(Target(x, y));
    ASSERT_TRUE(Clear());
    // A different frame in between would move the generator on if its state carried over to the
    // next draw.
    ASSERT_TRUE(t->DrawOut(device_, &old_, 300));
    ASSERT_TRUE(Clear());
    ASSERT_TRUE(t->DrawOut(device_, &old_, 600));
    std::vector<uint32_t> again;
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 7) again.push_back(Target(x, y));
    EXPECT_EQ(first, again);
    // Guards the comparison above, which pieces still at rest would pass trivially.
    EXPECT_NE(std::count(first.begin(), first.end(), kBackground), 0) << "the pieces have moved apart";
    ASSERT_TRUE(Clear());
  }
}

// A cell without a tile is left out, and so are the cells after it in its row, whose place in a
// tile is not known; every other piece keeps its place and its numbers.
TEST_P(TriangleBreakTest, CellsWithoutATileAreSkipped) {
  HoledImage holed;
  ASSERT_TRUE(FillQuadrants(holed, kOldQuadrants));
  holed.holed = true;
  TileGrid grid = TileGrid::Of(&holed);
  // Without a second tile column there would be no hole to look up, and columnX[1] would not be
  // the start of one.
  ASSERT_GE(grid.columnX.size(), 3u) << "at least two tile columns";
  std::vector<TriangleBreakCell> cells = Cells(holed);
  // The walk still reports the cells it has no tile for, with a null tile, so the count and the
  // indices stay the same.
  ASSERT_EQ(cells.size(), 130u);

  Trans_TriangleBreak1 t;
  // At progress 1 the pieces still lie in their cells, so each sample speaks for one cell.
  ASSERT_TRUE(t.DrawOut(device_, &holed, 1));
  std::vector<uint32_t> seen = AtCells(), expected = Whole(kOldQuadrants);
  for (size_t i = 0; i < cells.size(); ++i) {
    bool missing = cells[i].tile == nullptr;
    EXPECT_EQ(missing, cells[i].y < grid.rowY[1] && cells[i].x >= grid.columnX[1]) << "the rest of the row";
    EXPECT_EQ(seen[i], missing ? kBackground : expected[i]) << cells[i].x << ", " << cells[i].y;
  }
  // Lookups work again before the picture is released.
  holed.holed = false;
  holed.Release();
}

TEST_P(TriangleBreakTest, AfterwardsCullingIsCounterClockwise) {
  WithDepthBuffer();
  Trans_TriangleBreakFade3 t;
  const std::pair<DWORD, DWORD> point{D3DTEXF_POINT, D3DTEXF_POINT};
  // Culling is set to something other than the expected result, and depth testing is on, so the
  // checks show what the draw itself leaves behind: culling is not put back to none, while depth
  // testing is still enabled.
  ASSERT_TRUE(device_->SetRenderState(D3DCULL_NONE));
  ASSERT_TRUE(device_->EnableZBuffer(true, true));
  ASSERT_TRUE(t.DrawOut(device_, &old_, 512));
  EXPECT_EQ(RawState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_NE(RawState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(Filters(), point);
}

// SetUp keeps the base class's device for 2048 and makes a new one for the others. A limit of 256
// cuts the 800-wide picture into at least four tile columns.
INSTANTIATE_TEST_SUITE_P(TextureLimits, TriangleBreakTest, ::testing::Values(2048u, 512u, 256u));

}  // namespace
