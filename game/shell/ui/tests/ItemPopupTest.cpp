#include "game/shell/ui/ItemPopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/data/ParamBlock.h"
#include "game/shell/ui/tests/UiTestSupport.h"

namespace {

using Digit = CItemPopup::DigitPlacement;

// Panels 200 x 100 in grey; item cells 40 x 36 on sheet A and 40 x 60 on sheet B (tall enough
// for layout 19's two items, 40 pixels apart, to overlap); the extra button's cells 60 x 30;
// digit d a 10 x 16 cell of green (d + 1) x 20.
class ItemPopupTest : public uitest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WritePictures();
    params_.m_Money = 1000;
    params_.m_Stamina = 100;
    params_.m_Year = 2;
  }

  void WritePictures() {
    for (int i = 16; i <= 25; ++i)
      Picture("h001_0" + std::to_string(i) + ".bmp", 200, 100, [](int, int) { return 0x808080u; });
    for (int i = 12; i <= 20; ++i)
      Picture("m000_0" + std::to_string(i) + ".bmp", 200, 100, [](int, int) { return 0x808080u; });
    // Rows: normal red, hover yellow, on blue, on and hover cyan, disabled white.
    auto rows = [](int cellHeight) {
      return [cellHeight](int, int y) {
        static const uint32_t kRow[5] = {0xFF0000u, 0xFFFF00u, 0x0000FFu, 0x00FFFFu, 0xFFFFFFu};
        return kRow[y / cellHeight];
      };
    };
    Picture("h002_000.bmp", 18 * 40, 5 * 36, rows(36));
    Picture("m001_000.bmp", 29 * 40, 5 * 60, rows(60));
    for (const char* name : {"m001_001.bmp", "m001_002.bmp", "m001_003.bmp"}) Picture(name, 80, 5 * 36, rows(36));
    Picture("h002_001.bmp", 60, 5 * 30, rows(30));
    Picture("c000_038.bmp", 110, 16, [](int x, int) { return static_cast<uint32_t>((x / 10 + 1) * 20) << 8; });
  }

  // Layout set and opened at once.
  void OpenAt(CItemPopup& popup, int layout) {
    ASSERT_TRUE(popup.SetLayout(layout));
    popup.SetOpen();
  }

  // The owner's frame.
  static void Step(CItemPopup& popup, int x, int y, bool decide = false) {
    popup.UpdateInput(x, y, decide);
    popup.Update();
  }

  std::vector<bool> Disabled(CItemPopup& popup, int count) {
    std::vector<bool> out;
    for (int i = 0; i < count; ++i) out.push_back(popup.GetButton(i)->IsDisabled());
    return out;
  }
  std::vector<bool> Present(CItemPopup& popup, int count) {
    std::vector<bool> out;
    for (int i = 0; i < count; ++i) out.push_back(popup.GetButton(i)->IsCreated());
    return out;
  }

  // An owner's rules that grey out items 1 and 2 of every layout.
  static CItemPopup::ItemRuling GreyTheSecondAndThird(int, const CParamBlock&) {
    CItemPopup::ItemRuling ruling;
    ruling.Grey(1);
    ruling.Grey(2);
    return ruling;
  }

  // Every picture file gone: what the popup shows after this it read before.
  void RemovePictures() {
    std::filesystem::remove_all(dir_.File("obj"));
    std::filesystem::create_directory(dir_.File("obj"));
  }

  // The layout set and opened reads no file: its panel, items, extra button and digits are all
  // there and draw from the pictures read before.
  void ExpectWholeWithoutFiles(CItemPopup& popup, int layout, int itemCount, bool extra) {
    OpenAt(popup, layout);
    EXPECT_TRUE(popup.GetPanel().IsCreated());
    EXPECT_EQ(popup.GetPanel().GetSize(), (std::pair{200, 100}));
    EXPECT_EQ(Present(popup, itemCount), std::vector<bool>(static_cast<size_t>(itemCount), true));
    EXPECT_EQ(popup.GetButton(CItemPopup::kExtraButton)->IsCreated(), extra);
  }

  CParamBlock params_;
};

TEST_F(ItemPopupTest, APreparedLayoutIsSetWithoutReadingAFile) {
  // Layout 0: sheet A and digits; 6: sheet A and the extra button; 10: sheets B and C.
  const struct {
    int layout, items;
    bool extra;
  } cases[] = {{0, 2, false}, {6, 3, true}, {10, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    WritePictures();
    CItemPopup popup(&params_);
    popup.Prepare(c.layout);
    EXPECT_FALSE(popup.PrepareOne(c.layout)) << "nothing left to read";
    RemovePictures();
    ExpectWholeWithoutFiles(popup, c.layout, c.items, c.extra);
  }
  // The pictures drawn are the ones read ahead: layout 10's first item, normal, in red.
  CItemPopup popup(&params_);
  Picture("m000_012.bmp", 200, 100, [](int, int) { return 0x808080u; });
  Picture("m001_000.bmp", 29 * 40, 5 * 60, [](int, int y) { return y < 60 ? 0xFF0000u : 0x0000FFu; });
  Picture("m001_001.bmp", 80, 5 * 36, [](int, int) { return 0xFF0000u; });
  Picture("h002_001.bmp", 60, 5 * 30, [](int, int) { return 0xFF0000u; });
  popup.Prepare(10);
  RemovePictures();
  OpenAt(popup, 10);
  Frame([&] { popup.Draw(); });
  EXPECT_EQ(BackPixel(460, 234), 0xFF0000u);
}

TEST_F(ItemPopupTest, ALayoutSetAgainTakesBackThePicturesItReadBefore) {
  CItemPopup popup(&params_);
  OpenAt(popup, 6);
  OpenAt(popup, 10);
  RemovePictures();
  // Both layouts' pictures were kept as the other was set.
  ExpectWholeWithoutFiles(popup, 6, 3, true);
  ExpectWholeWithoutFiles(popup, 10, 3, true);
  popup.Reset();
  ExpectWholeWithoutFiles(popup, 6, 3, true);
}

TEST_F(ItemPopupTest, ADeviceResetDropsThePicturesKeptAhead) {
  CItemPopup popup(&params_);
  OpenAt(popup, 6);
  popup.Prepare(0);
  popup.Restore();
  RemovePictures();
  // The layout in use stays whole; the one read ahead is read again, and its files are gone.
  EXPECT_TRUE(popup.GetPanel().IsCreated());
  ASSERT_TRUE(popup.SetLayout(0));
  EXPECT_FALSE(popup.GetPanel().IsCreated());
}

TEST_F(ItemPopupTest, TheOwnersRulesRemoveAndGreyOutItemsAsALayoutIsSet) {
  const CItemPopup::Rules rules = [](int layout, const CParamBlock& p) {
    CItemPopup::ItemRuling ruling;
    if (layout == 14 && p.m_Money < 500) {
      ruling.Remove(1);
      ruling.Grey(1);
      ruling.Grey(2);
    }
    return ruling;
  };
  params_.m_Money = 100;
  CItemPopup popup(&params_, rules);
  popup.SetLayout(14);
  EXPECT_EQ(Present(popup, 4), (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(Disabled(popup, 4), (std::vector<bool>{false, false, true, false}));
  // Each layout set asks again, from fresh items.
  params_.m_Money = 1000;
  popup.SetLayout(14);
  EXPECT_EQ(Present(popup, 4), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(Disabled(popup, 4), (std::vector<bool>{false, false, false, false}));

  // Without a parameter block, or without rules, every item stays.
  params_.m_Money = 100;
  CItemPopup bare(nullptr, rules);
  bare.SetLayout(14);
  EXPECT_EQ(Present(bare, 4), (std::vector<bool>{true, true, true, true}));
  CItemPopup ruleless(&params_);
  ruleless.SetLayout(14);
  EXPECT_EQ(Disabled(ruleless, 4), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ItemPopupTest, ARemovedItemNeitherDrawsNorReactsAndADisabledOneDrawsGrey) {
  CItemPopup popup(&params_, GreyTheSecondAndThird);
  OpenAt(popup, 6);
  // Items of layout 6 at (80, 240), (80, 280), (80, 320); item 1 disabled, then item 0 removed.
  popup.GetButton(0)->Release();
  Step(popup, 90, 250, true);
  EXPECT_FALSE(popup.IsButtonEntered(0));
  EXPECT_FALSE(popup.IsButtonClicked(0));
  Step(popup, 90, 290, true);
  EXPECT_FALSE(popup.IsButtonClicked(1));
  Frame([&] { popup.Draw(); });
  EXPECT_EQ(BackPixel(90, 250), 0x808080u) << "only the panel under the removed item";
  EXPECT_EQ(BackPixel(90, 290), 0xFFFFFFu) << "the disabled picture";
  EXPECT_EQ(BackPixel(90, 330), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(250, 370), 0xFF0000u) << "the extra button at (248, 368)";
}

TEST_F(ItemPopupTest, OnlyTheLowestOverlappingItemTakesThePointerAndTheClick) {
  CItemPopup popup(&params_);
  OpenAt(popup, 19);  // item 0 at (352, 312), item 1 at (352, 272), both 60 high
  Step(popup, 360, 320);
  EXPECT_TRUE(popup.IsButtonEntered(0));
  EXPECT_FALSE(popup.IsButtonEntered(1));
  EXPECT_TRUE(popup.GetButton(0)->IsHover());
  EXPECT_FALSE(popup.GetButton(1)->IsHover());
  Step(popup, 360, 320, true);
  EXPECT_TRUE(popup.IsButtonClicked(0));
  EXPECT_FALSE(popup.IsButtonClicked(1)) << "the item turned on still took the click";
  Step(popup, 360, 290);
  EXPECT_TRUE(popup.IsButtonEntered(1)) << "where only item 1 lies it reacts";
}

TEST_F(ItemPopupTest, TheExtraButtonTakesThePointerOnlyWhenNoItemDoes) {
  CItemPopup popup(&params_);
  OpenAt(popup, 8);  // items at (352, 264) and (352, 304), momentary; extra at (512, 360)
  Step(popup, 520, 370, true);
  EXPECT_TRUE(popup.IsButtonClicked(CItemPopup::kExtraButton));
  EXPECT_FALSE(popup.IsButtonClicked(10)) << "no such item";
  EXPECT_EQ(popup.GetButton(10), nullptr);
  Step(popup, 360, 270, true);
  EXPECT_TRUE(popup.IsButtonClicked(0));
  for (int tick = 0; tick < 3; ++tick) Step(popup, 0, 0);
  EXPECT_FALSE(popup.GetButton(0)->IsOn()) << "momentary items turn themselves off";
}

TEST_F(ItemPopupTest, NumbersDrawTheirDigitsAndATwoDigitFieldDropsALeadingZero) {
  CItemPopup popup(&params_);
  popup.SetLayout(5);  // 10 in two digits, then the part-time penalty (6 with no jobs)
  EXPECT_EQ(popup.GetDigitPlacements(),
            (std::vector<Digit>{{1, 562, 198}, {0, 585, 195}, {6, 586, 227}}));
  params_.m_PartTimeJobs = 70;
  popup.SetLayout(5);
  EXPECT_EQ(popup.GetNumber(1).value, 12);
  EXPECT_EQ(popup.GetDigitPlacements().back(), (Digit{2, 586, 227}));
  EXPECT_EQ(popup.GetDigitPlacements()[2], (Digit{1, 562, 231}));

  popup.GetNumber(1).value = 7;
  EXPECT_EQ(popup.GetDigitPlacements(), (std::vector<Digit>{{1, 562, 198}, {0, 585, 195}, {7, 586, 227}}));
  popup.SetLayout(0);
  EXPECT_EQ(popup.GetDigitPlacements(), (std::vector<Digit>{{8, 486, 201}}));
  popup.SetLayout(2);
  EXPECT_TRUE(popup.GetDigitPlacements().empty());

  popup.SetLayout(0);
  popup.SetOpen();
  Frame([&] { popup.Draw(); });
  EXPECT_EQ(BackPixel(490, 205), static_cast<uint32_t>(9 * 20) << 8) << "digit 8 at (486, 201)";
}

TEST_F(ItemPopupTest, TheOpeningZoomsFromTheAnchorAndPlacesTheButtonsAtTheEnd) {
  CItemPopup popup(&params_);
  popup.SetLayout(6);  // panel 200 x 100 at (32, 176), anchored bottom-right
  popup.Open();
  EXPECT_EQ(popup.GetState(), CItemPopup::kOpening);
  EXPECT_EQ(popup.GetFade().GetSteps(), 20);
  EXPECT_EQ(popup.GetZoomX().GetSteps(), 20);
  EXPECT_EQ(popup.GetZoomY().GetSteps(), 10) << "h x 20 / w";
  EXPECT_EQ(popup.GetButton(0)->GetPosition(), (std::pair{0, 0}));

  Step(popup, 90, 250, true);
  EXPECT_FALSE(popup.IsButtonClicked(0)) << "no input while animating";
  for (int i = 0; i < 9; ++i) Step(popup, 0, 0);
  EXPECT_EQ(popup.GetZoomY().GetValue(), 1024);
  EXPECT_TRUE(popup.IsAnimating());
  // Halfway the panel has grown out of its bottom-right corner (232, 276).
  Frame([&] { popup.Draw(); });
  EXPECT_NE(BackPixel(229, 273), 0u);
  EXPECT_EQ(BackPixel(40, 200), 0u) << "the far corner is not reached yet";

  for (int i = 0; i < 10; ++i) Step(popup, 0, 0);
  EXPECT_EQ(popup.GetState(), CItemPopup::kOpen);
  EXPECT_EQ(popup.GetButton(0)->GetPosition(), (std::pair{80, 240}));
  EXPECT_EQ(popup.GetButton(CItemPopup::kExtraButton)->GetPosition(), (std::pair{248, 368}));

  // Closing shrinks everything back into the anchor from where it stands: item 0 starts at its
  // own place (red over the grey panel), not moved a second time by its position.
  popup.Close();
  EXPECT_EQ(popup.GetButton(0)->GetPosition(), (std::pair{0, 0}));
  Step(popup, 0, 0);
  Frame([&] { popup.Draw(); });
  const uint32_t item = BackPixel(85, 245);
  EXPECT_GT(item >> 16, 0xE0u);
  EXPECT_LT(item & 0xFF, 0x20u);
  for (int i = 0; i < 19; ++i) Step(popup, 0, 0);
  EXPECT_EQ(popup.GetState(), CItemPopup::kClosed);
  EXPECT_TRUE(popup.GetButton(0)->IsCreated()) << "the layout stays loaded";
  Frame([&] { popup.Draw(); });
  EXPECT_EQ(BackPixel(100, 200), 0u);
}

TEST_F(ItemPopupTest, AnUnknownLayoutIsEmptyAndOpensAtOnce) {
  CItemPopup popup(&params_);
  popup.SetLayout(6);
  for (int id : {-1, 22}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(popup.SetLayout(id));
    EXPECT_FALSE(popup.GetPanel().IsCreated());
    EXPECT_FALSE(popup.GetButton(0)->IsCreated());
    popup.Open();
    popup.Update();
    EXPECT_EQ(popup.GetState(), CItemPopup::kOpen);
    Frame([&] { popup.Draw(); });
  }
}

TEST_F(ItemPopupTest, RestoreKeepsTheStateOfEveryButton) {
  CItemPopup popup(&params_, GreyTheSecondAndThird);
  OpenAt(popup, 6);
  Step(popup, 90, 250, true);
  ASSERT_TRUE(popup.GetButton(0)->IsOn());
  popup.Restore();
  EXPECT_TRUE(popup.GetButton(0)->IsOn());
  EXPECT_TRUE(popup.GetButton(1)->IsDisabled());
  EXPECT_EQ(popup.GetButton(2)->GetPosition(), (std::pair{80, 320}));
  Frame([&] { popup.Draw(); });
  EXPECT_EQ(BackPixel(90, 250), 0x0000FFu) << "the on picture, cut again";
}

}  // namespace
