// The report's page read back from a real Direct3D screen: where its digits and minus signs land.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "game/shell/data/SaveData.h"
#include "game/week/month/ReportScreen.h"
#include "game/week/scene/tests/support/InertMainGameScreen.h"
#include "game/week/month/tests/MonthTestSupport.h"

namespace {

// The main game screen as the page's drawing needs it: the play data alone.
using PageOwner = CInertMainGameScreen;

class ReportFrameTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InitBlendTables();
    monthtest::WriteMonthFiles(dir_.Path());
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer();
    ASSERT_NE(renderer_, nullptr);
    ASSERT_NE(renderer_->AsDirect3D(), nullptr);
  }
  void TearDown() override {
    graphics_.reset();
    GraphicsTest::TearDown();
  }
  uint32_t Pixel(int x, int y) { return graphicstest::BackBufferPixel(renderer_->AsDirect3D()->GetDevice(), x, y); }
  // The second page with every counter rolled, as a game saved on it resumes.
  void DrawSecondPage(CReportScreen& report) {
    owner_.data.SetInt(pd::kYear, 2);
    owner_.data.SetInt(pd::kMonth, 5);
    owner_.data.SetInt(pd::kReportPhase, 25);
    report.SetOwner(&owner_);
    report.LoadState(&owner_.data);
    for (int i = 0; i < 80 && report.GetPhase() < 29; ++i) report.Update();
    ASSERT_EQ(report.GetPhase(), 29);
    ASSERT_TRUE(renderer_->Clear(0xFF000000));
    ASSERT_TRUE(renderer_->BeginScene());
    report.Draw();
    ASSERT_TRUE(renderer_->EndScene());
  }

  std::unique_ptr<CGraphicsHandle> graphics_;
  CScreenRenderer* renderer_ = nullptr;
  PageOwner owner_;
};

TEST_F(ReportFrameTest, NegativePointsAndTotalsShowTheirMinusSigns) {
  owner_.data.SetInt(pd::kPendingPoints, -5);
  owner_.data.SetInt(pd::kRankPoints, -10);
  owner_.data.SetInt(pd::kMoney, 300);
  {
    CReportScreen report;
    DrawSecondPage(report);
    EXPECT_EQ(Pixel(482 + 4, 159 + 4), sampledata::kMinusColour) << "before the points";
    EXPECT_EQ(Pixel(477 + 4, 281 + 4), sampledata::kMinusColour) << "before the new total";
    EXPECT_EQ(Pixel(570 + 4, 161 + 4), sampledata::MonthDigitColour(5));
    EXPECT_EQ(Pixel(568 + 4, 278 + 4), sampledata::MonthDigitColour(5));
    EXPECT_EQ(Pixel(547 + 4, 284 + 4), sampledata::MonthDigitColour(1));
    // The money's four-digit figure, and no minus before it.
    EXPECT_EQ(Pixel(523 + 4, 359 + 4), sampledata::MonthDigitColour(3));
    EXPECT_NE(Pixel(441 - 24 + 4, 357 + 4), sampledata::kMinusColour);
  }
}

TEST_F(ReportFrameTest, ThePageShowsTheFiguresOfTheNewTotal) {
  owner_.data.SetInt(pd::kWorkAmount, 100);
  owner_.data.SetInt(pd::kPendingPoints, 20);
  owner_.data.SetInt(pd::kRankPoints, 290);
  owner_.data.SetInt(pd::kMoney, 1000);
  CReportScreen report;
  DrawSecondPage(report);
  // Earnings 400: hundreds at the third place, tens and ones 0.
  EXPECT_EQ(Pixel(523 + 4, 316 + 4), sampledata::MonthDigitColour(4));
  EXPECT_EQ(Pixel(544 + 4, 321 + 4), sampledata::MonthDigitColour(0));
  // New money 1400.
  EXPECT_EQ(Pixel(502 + 4, 365 + 4), sampledata::MonthDigitColour(1));
  EXPECT_EQ(Pixel(523 + 4, 359 + 4), sampledata::MonthDigitColour(4));
  EXPECT_NE(Pixel(482 + 4, 159 + 4), sampledata::kMinusColour);
  EXPECT_EQ(Pixel(240, 200), sampledata::kReportPageColour);
}

}  // namespace
