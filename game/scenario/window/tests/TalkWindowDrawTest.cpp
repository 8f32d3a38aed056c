// Real frames of the talk parts, read back from the screen on the Direct3D renderer and on the
// software (GDI and CPU) renderer. The CPU images draw a transformed picture untransformed at
// its rectangle's own place, so what the effect sprites and text glyphs place through their
// matrices lands at the top-left there; on that renderer the checks look at what is drawn
// plainly (the frame, the risen bar, the picture of the hint panel) and where the CPU draw puts
// the rest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/window/HintPanel.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/scenario/window/tests/TalkTestSupport.h"

namespace {

using talktest::Line;

// Colours of the sample pictures where the checks look.
constexpr uint32_t kFrameRow14 = 0x182441;    // obj\f000_001.bmp, row 14
constexpr uint32_t kButtonNormal = 0x2A4A3A;  // the first row of a button sheet
constexpr uint32_t kBalloonFill = 0xF8F8F0;   // inside balloon frame 0

// Within the rounding of the CPU blend: each channel off by at most 2.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > 2) return false;
  return true;
}

class TalkWindowDrawTest : public graphicstest::GraphicsTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InitBlendTables();
    talktest::WriteTalkPictures(dir_.Path());
    graphics_ = std::make_unique<CGraphicsHandle>(GetParam());
    renderer_ = graphics_->GetRenderer();
    ASSERT_NE(renderer_, nullptr);
    ASSERT_TRUE(renderer_->IsUsable());
    ASSERT_EQ(renderer_->AsDirect3D() != nullptr, GetParam());
    talk_ = std::make_unique<CTalkWindow>(&host_, false);
  }
  void TearDown() override {
    talk_.reset();
    graphics_.reset();
    GraphicsTest::TearDown();
  }

  bool Direct3D() const { return GetParam(); }
  uint32_t Pixel(int x, int y) {
    if (renderer_->AsDirect3D() != nullptr)
      return graphicstest::BackBufferPixel(renderer_->AsDirect3D()->GetDevice(), x, y);
    return renderer_->AsSoftware()->GetScreen()->GetSurface()->GetPixel(x, y) & 0xFFFFFFu;
  }
  void Frame(const std::function<void()>& draw) {
    ASSERT_TRUE(renderer_->Clear(0xFF000000));
    ASSERT_TRUE(renderer_->BeginScene());
    draw();
    ASSERT_TRUE(renderer_->EndScene());
  }
  // Pixels of the rectangle for which the test holds.
  int Count(int left, int top, int right, int bottom, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += test(Pixel(x, y)) ? 1 : 0;
    return n;
  }
  static bool White(uint32_t c) { return (c >> 16 & 255) > 0xC0 && (c >> 8 & 255) > 0xC0 && (c & 255) > 0xC0; }
  static bool Yellow(uint32_t c) { return (c >> 16 & 255) > 0xC0 && (c >> 8 & 255) > 0xC0 && (c & 255) < 0x60; }

  talktest::FakeHost host_;
  std::unique_ptr<CGraphicsHandle> graphics_;
  CScreenRenderer* renderer_ = nullptr;
  std::unique_ptr<CTalkWindow> talk_;
};

TEST_P(TalkWindowDrawTest, AThreeLineMessageInTheWindowWithTheBarUp) {
  talk_->ShowWindowNow();
  talk_->ShowMessage(Line("【話者】", "一行目の言葉です\n二行目の言葉です\n三行目の言葉です"));
  talk_->ShowTextNow();
  talk_->Update();
  Frame([&] { talk_->Draw(); });
  EXPECT_TRUE(Near(Pixel(300, 430), kFrameRow14)) << std::hex << Pixel(300, 430);
  {
    EXPECT_NE(Pixel(4, 562), kButtonNormal) << "the bar is still down";
    for (int line = 0; line < 3; ++line) {
      const int top = CMessageText::kTextY + line * 24;
      EXPECT_GT(Count(36, top, 230, top + 22, White), 40) << "line " << line;
    }
    EXPECT_EQ(Count(36, CMessageText::kTextY + 3 * 24 + 2, 230, 555, White), 0) << "no fourth line";
    EXPECT_GT(Count(36, 438, 120, 460, White), 20) << "the speaker's name";
    EXPECT_EQ(Count(0, 0, 800, 416, [](uint32_t c) { return c != 0; }), 0) << "nothing above the window";
  }

  for (int i = 0; i < 8; ++i) {
    talk_->UpdateButtons(799, 599, false);
    talk_->Update();
  }
  Frame([&] { talk_->Draw(); });
  // Risen, the bar needs no transform: both renderers place it.
  EXPECT_TRUE(Near(Pixel(4, 562), kButtonNormal)) << "button 0";
  EXPECT_TRUE(Near(Pixel(80 * 6 + 4, 562), kButtonNormal)) << "button 6";
  EXPECT_TRUE(Near(Pixel(676 + 4, 569 + 2), kButtonNormal)) << "button 12";
  EXPECT_TRUE(Near(Pixel(542 + 4, 536 + 2), kButtonNormal)) << "button 14, with the hint switch on";
  EXPECT_TRUE(Near(Pixel(300, 430), kFrameRow14));
}

TEST_P(TalkWindowDrawTest, ABalloonWithItsFrameAndText) {
  talk_->SetBalloonPosition(0, 20, 40);
  talk_->SetBalloonMessage(0, Line("B", "ふきだし"), 0);
  talk_->ShowBalloonNow(0);
  talk_->Update();
  Frame([&] { talk_->Draw(); });
  // Both renderers place the balloon where it was put (the CPU one honours a matrix that only
  // moves).
  const int x = 20, y = 40;
  EXPECT_TRUE(Near(Pixel(x + 30, y + 90), kBalloonFill)) << std::hex << Pixel(x + 30, y + 90);
  EXPECT_EQ(Pixel(x + 2, y + 150), 0u) << "the alpha plane cuts the corner away";
  {
    const int left = 20 + CTalkBalloon::kTextBoxX, top = 40 + CTalkBalloon::kTextBoxY;
    const SIZE box = CTalkBalloon::GetReferenceTextSize();
    EXPECT_GT(Count(left, top, left + box.cx, top + box.cy, [](uint32_t c) { return !Near(c, kBalloonFill); }), 30)
        << "the text inside the frame";
    EXPECT_EQ(Count(0, 416, 800, 600, [](uint32_t c) { return c != 0; }), 0) << "no window while the balloon talks";
  }
}

TEST_P(TalkWindowDrawTest, TheOpenLogShowsItsLineInYellowInsteadOfTheText) {
  talk_->ShowWindowNow();
  talk_->ShowMessage(Line("A", "古い行です"));
  talk_->ShowMessage(Line("A", "新しい行です"));
  talk_->ShowTextNow();
  talk_->Update();
  talk_->OpenLog();
  talk_->LogOlder();
  ASSERT_TRUE(talk_->IsLogOpen());
  talk_->Update();
  Frame([&] { talk_->Draw(); });
  if (Direct3D()) {
    EXPECT_GT(Count(36, 464, 230, 488, Yellow), 40);
    EXPECT_EQ(Count(36, 464, 230, 488, White), 0) << "the window's own text is not drawn";
  }
  EXPECT_TRUE(Near(Pixel(300, 430), kFrameRow14));

  // Over a balloon with the window away, the log brings the frame as its backdrop.
  talk_->CloseLog();
  talk_->HideWindowNow();
  talk_->SetBalloonPosition(1, 400, 0);
  talk_->SetBalloonMessage(1, Line("B", "吹き出し"), 1);
  talk_->ShowBalloonNow(1);
  talk_->Update();
  ASSERT_EQ(talk_->GetMessageWindow()->GetShownState(), CMessageWindow::kHidden);
  talk_->OpenLog();
  ASSERT_TRUE(talk_->IsLogOpen());
  Frame([&] { talk_->Draw(); });
  EXPECT_TRUE(Near(Pixel(300, 430), kFrameRow14));
  EXPECT_EQ(Pixel(400 + 30, 90), 0u) << "balloons rest while the log is open";
  EXPECT_EQ(Pixel(30, 90), 0u);
}

TEST_P(TalkWindowDrawTest, TheOpenHintPanelWithItsCloseButtonAndMark) {
  testsupport::WriteFileBytes(dir_.File("obj/hint.bmp"), testsupport::ReadFileBytes(dir_.File("obj/f000_001.bmp")));
  CHintPanel panel;
  host_.scripts[440] = "scr\\a\\440.txt";
  host_.seen.insert(440);
  panel.SetHost(&host_);
  ASSERT_TRUE(panel.Load("obj\\hint.bmp", 50441));
  panel.Open();
  for (int i = 0; i < 15; ++i) panel.Update();
  ASSERT_EQ(panel.GetState(), CHintPanel::kOpen);
  Frame([&] { panel.Draw(); });
  EXPECT_TRUE(Near(Pixel(264 + 300, 14), kFrameRow14)) << "the picture at (264, 0)";
  EXPECT_TRUE(Near(Pixel(696 + 4, 8 + 2), kButtonNormal)) << "the close button";
  if (Direct3D()) {
    EXPECT_TRUE(Near(Pixel(592 + 4, 8 + 2), kButtonNormal)) << "the mark";
  }
  EXPECT_EQ(Pixel(200, 14), 0u);
}


// Menu mode lays a half-black veil over the whole picture, on either renderer: what lies under
// it (the date panel in the corner too) stays seen at half its brightness.
TEST_P(TalkWindowDrawTest, MenuModeDimsTheWholeScreenToHalf) {
  CImage grey;
  ASSERT_TRUE(grey.Create(800, 600, false));
  ASSERT_TRUE(grey.Fill(0xFFC0C0C0u));
  talk_->SetMenuMode(true);
  talk_->Update();
  Frame([&] {
    grey.Draw(0, 0, 0xFFFFFFFFu);
    talk_->Draw();
  });
  for (auto [x, y] : {std::pair{4, 4}, {30, 20}, {400, 300}, {795, 5}, {700, 380}})
    EXPECT_TRUE(Near(Pixel(x, y), 0x606060)) << x << "," << y << ": " << std::hex << Pixel(x, y);
  talk_->SetMenuMode(false);
  talk_->Update();
  Frame([&] {
    grey.Draw(0, 0, 0xFFFFFFFFu);
    talk_->Draw();
  });
  EXPECT_TRUE(Near(Pixel(400, 300), 0xC0C0C0)) << "the veil goes with the menu";
}

INSTANTIATE_TEST_SUITE_P(Renderers, TalkWindowDrawTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Direct3D" : "Software");
                         });

}  // namespace
