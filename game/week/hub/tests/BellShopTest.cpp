/*
 * Drives the hub's shop through whole frames of a headless game and checks what it offers, where
 * the goods stand, what a purchase changes and how the shop is left or resumed. EnterShop brings
 * up the hub, switches to the shop and waits for the goods panel; ClickGood then aims at the place
 * the shop itself reports for a slot. Money and flags are read from the host's parameters, which
 * outlive the hub. Tests of the tutorial or of a reloaded hub do part of these steps themselves.
 */
#include "game/week/hub/BellShopScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/graphics/picture/ImageFile.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/week/hub/tests/HubTestSupport.h"

namespace {

using Shop = CBellShopScreen;

// With the visit recorded and confirmation off, a click on a good buys at once; tests change
// either setting before they enter.
class BellShop : public hubtest::HubTest {
 protected:
  void SetUp() override {
    Data().SetInt(pd::kShopVisited, 1);  // visited before: no tutorial
    host_.Config().m_Confirm = 0;
  }
  // Sets up nothing itself, so money and settings needed on entry come before the call. The wait
  // ends after 40 frames at the latest, and a panel that never arrives fails the asserts. A failed
  // ASSERT returns from this helper only; the test body goes on.
  void EnterShop() {
    EnterHub();
    Bell().ChangeSubScene(kBellShop, 0, 0);
    Frame();
    shop_ = &Current<CBellShopScreenAdapter>()->GetShop();
    for (int i = 0; i < 40 && shop_->GetGoodsPanelState() != Shop::kPanelShown; ++i) Frame();
    ASSERT_EQ(shop_->GetStep(), Shop::kShopping);
    ASSERT_EQ(shop_->GetGoodsPanelState(), Shop::kPanelShown);
  }
  // Half a good's size is added to the corner from GetPlace to hit the middle. The slot must be on
  // the page now shown, because goods on different pages share the same coordinates.
  void ClickGood(int slot) {
    int page = 0, x = 0, y = 0;
    ASSERT_TRUE(shop_->GetPlace(slot, &page, &x, &y));
    ASSERT_EQ(page, shop_->GetPage());
    ClickAt(x + sampledata::kShopGoodWidth / 2, y + sampledata::kShopGoodHeight / 2);
  }
  std::vector<int> Offered() {
    std::vector<int> out;
    for (int s = 0; s < Shop::kSlotCount; ++s)
      if (shop_->IsOffered(s)) out.push_back(s);
    return out;
  }

  // Borrowed from the hub's current scene, null until the shop is entered, and to be fetched again
  // once bell_ is replaced.
  Shop* shop_ = nullptr;
};

TEST_F(BellShop, MoneyEqualToThePriceBuysAndOneLessDisables) {
  Params().m_Money = 30;  // slot 2's price
  EnterShop();
  EXPECT_FALSE(shop_->GetGoodButton(2).IsDisabled());
  EXPECT_TRUE(shop_->GetGoodButton(7).IsDisabled()) << "40 is more than the money";
  ClickGood(2);
  EXPECT_EQ(Params().m_Money, 0);
  EXPECT_EQ(Params().Get(pkey::kFlag.At(2)), 1);
  EXPECT_TRUE(shop_->GetGoodButton(2).IsDisabled());
  EXPECT_EQ(Talk().GetTalkWindow()->GetMessageRecord().text, "「毎度あり！」");
  EXPECT_EQ(Talk().GetTalkWindow()->GetMessageRecord().name, "ハノン");
}

TEST_F(BellShop, OneLessThanThePriceDisablesAndABoughtGoodStaysDisabled) {
  Params().m_Money = 29;
  EnterShop();
  EXPECT_TRUE(shop_->GetGoodButton(2).IsDisabled());
  Params().m_Money = 500;
  Params().Set(pkey::kFlag.At(8), 1);
  Frame();
  EXPECT_TRUE(shop_->GetGoodButton(8).IsDisabled()) << "owned";
}

TEST_F(BellShop, SlotsSeventeenAndNineteenNeverShowAndPagesHoldEight) {
  Params().m_Money = 5000;
  Params().Set(pkey::kStoryFlag15.At(17), 1);
  Params().Set(pkey::kStoryFlag15.At(19), 1);
  EnterShop();
  // Twelve slots at eight to a page make two pages. Slot 27 is the ninth, so it takes the first
  // place of page 1, counted from 0.
  const std::vector<int> always = {2, 7, 8, 12, 18, 22, 23, 26, 27, 31, 32, 33};
  EXPECT_EQ(Offered(), always);
  EXPECT_EQ(shop_->GetPageCount(), 2);
  int page = 0, x = 0, y = 0;
  ASSERT_TRUE(shop_->GetPlace(27, &page, &x, &y));
  EXPECT_EQ((std::vector<int>{page, x, y}), (std::vector<int>{1, 408, 56}));
  EXPECT_FALSE(shop_->GetPlace(17, &page, &x, &y));
}

TEST_F(BellShop, TheShopkeeperStandsLeftOfTheMiddleOnTheBottomEdgeBySizeOfItsPicture) {
  EnterShop();
  CImageFile picture;
  ASSERT_TRUE(picture.Open("sc\\na010.bmp"));
  const auto [w, h] = picture.GetSize();
  ASSERT_GT(w, 0);
  // The position is the picture's top left corner: one 200 wide and 400 high would stand at 130,
  // 200.
  const POINT at = Talk().GetCgManager()->GetLayerPosition(400);
  EXPECT_EQ(at.x, (800 - w) / 2 - 170);
  EXPECT_EQ(at.y, 600 - h);
}

class FullShop : public BellShop {
 protected:
  void SetUp() override {
    BellShop::SetUp();
    // Five more goods: 17 in all, so the third page shows one at the first place.
    for (auto [c, i] : {std::pair{14, 29}, {14, 31}, {14, 0}, {14, 10}, {7, 0}}) Params().Set(c, i, 1);
    Params().m_Money = 5000;
  }
};

TEST_F(FullShop, TheLastPageShowsItsOneGoodAtTheFirstPlace) {
  EnterShop();
  // Slot 33 is the last of the 17, at index 16: two pages of eight come before it, which puts it
  // first on page 2.
  ASSERT_EQ(Offered().size(), 17u);
  EXPECT_EQ(shop_->GetPageCount(), 3);
  int page = 0, x = 0, y = 0;
  ASSERT_TRUE(shop_->GetPlace(33, &page, &x, &y));
  EXPECT_EQ((std::vector<int>{page, x, y}), (std::vector<int>{2, 408, 56}));
  EXPECT_TRUE(shop_->GetPageButton(0).IsDisabled()) << "no page before the first";
  // Next page twice: the next button is disabled on the last page, the previous one enabled.
  for (int i = 0; i < 2; ++i) {
    ClickAt(584 + 20, 376 + 16);
    for (int f = 0; f < 6; ++f) Frame();
  }
  EXPECT_EQ(shop_->GetPage(), 2);
  EXPECT_TRUE(shop_->GetPageButton(1).IsDisabled());
  EXPECT_FALSE(shop_->GetPageButton(0).IsDisabled());
  ClickGood(33);
  EXPECT_EQ(Params().m_Money, 5000 - 160);
  EXPECT_EQ(Params().Get(pkey::kFlag.At(34)), 1) << "slot 33 sells item 34";
}

TEST_F(BellShop, WithConfirmationTheFirstCancelClosesTheDialogAndTheSecondLeaves) {
  Params().m_Money = 100;
  host_.Config().m_Confirm = 1;
  EnterShop();
  ClickGood(2);
  ASSERT_TRUE(shop_->GetDialog().IsOpen());
  EXPECT_EQ(shop_->GetDialog().GetKind(), 7);
  EXPECT_EQ(Params().m_Money, 100) << "nothing bought yet";
  PressCancel();
  EXPECT_FALSE(shop_->GetDialog().IsOpen());
  EXPECT_EQ(shop_->GetStep(), Shop::kShopping);
  EXPECT_FALSE(shop_->GetGoodButton(2).IsOn()) << "the good's button returns to normal";
  for (int i = 0; i < 15; ++i) Frame();
  PressCancel();
  EXPECT_EQ(shop_->GetStep(), Shop::kGoodbyeWait) << "the goodbye line is said in the same frame";
  EXPECT_EQ(Talk().GetTalkWindow()->GetMessageRecord().text, "「またよろしく頼むよ！」");
  ASSERT_TRUE(FramesUntilType(kBellHub, 400));
  EXPECT_EQ(Params().m_Money, 100);
}

TEST_F(BellShop, TheDialogsFirstButtonBuys) {
  Params().m_Money = 100;
  host_.Config().m_Confirm = 1;
  EnterShop();
  ClickGood(7);
  ASSERT_TRUE(shop_->GetDialog().IsOpen());
  // The dialog counts as open before its state reaches kOpen, so the click waits for that state,
  // at most 20 frames.
  for (int i = 0; i < 20 && shop_->GetDialog().GetState() != CConfirmDialog::kOpen; ++i) Frame();
  CFlashImageButton& yes = shop_->GetDialog().GetButton(0);
  ASSERT_TRUE(yes.IsCreated());
  const auto [x, y] = yes.GetPosition();
  ClickAt(x + 10, y + 10);
  EXPECT_EQ(Params().m_Money, 60);
  EXPECT_FALSE(shop_->GetDialog().IsOpen());
}

TEST_F(BellShop, ThePanelsPicturesAreReadAsTheShopStartsNotInTheFrameTheySlideIn) {
  Params().m_Money = 100;
  Data().SetInt(pd::kShopVisited, 0);  // the tutorial first: the shop is set up frames after its start
  EnterHub();
  Bell().ChangeSubScene(kBellShop, 0, 0);
  Frame();
  shop_ = &Current<CBellShopScreenAdapter>()->GetShop();
  // The shop must not be set up yet, or removing the files below would prove nothing.
  ASSERT_NE(shop_->GetStep(), Shop::kShopping);
  // The hub's sample pictures have no page digits (obj\p001_000.bmp): the panels' others.
  const std::vector<std::string> read = {"s000_000", "i001_000", "s000_001", "s000_002", "s000_004", "h002_001"};
  // remove returns true only for a file that was there, so a wrong name fails here. A picture
  // opened after this point is missing, and the log is searched for its name, while the buttons
  // must still be created.
  for (const std::string& name : read) ASSERT_TRUE(std::filesystem::remove(dir_.File("obj/" + name + ".bmp"))) << name;
  LogCapture log;
  for (int i = 0; i < 60 && shop_->GetGoodsPanelState() != Shop::kPanelShown; ++i) Frame();
  ASSERT_EQ(shop_->GetStep(), Shop::kShopping);
  EXPECT_TRUE(shop_->GetGoodButton(2).IsCreated());
  EXPECT_TRUE(shop_->GetPageButton(1).IsCreated());
  EXPECT_TRUE(shop_->GetExitButton().IsCreated());
  for (const std::string& line : log.lines)
    for (const std::string& name : read) EXPECT_EQ(line.find(name), std::string::npos) << "read late: " << line;
  ClickGood(2);
  EXPECT_EQ(Params().m_Money, 70);
}

TEST_F(BellShop, TheFirstVisitPlaysTheTutorialFirst) {
  Data().SetInt(pd::kShopVisited, 0);
  EnterHub();
  Bell().ChangeSubScene(kBellShop, 0, 0);
  Frame();
  EXPECT_EQ(Params().Get(pkey::kShopTutorialSeen), 1);
  EXPECT_EQ(Data().GetInt(pd::kShopVisited), 1);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Current<CBellShopScreenAdapter>()->GetShop().GetStep(), Shop::kShopping);
  CPlayData saved;
  Bell().SaveState(&saved);
  EXPECT_EQ(saved.GetInt(pd::kShopStep), Shop::kShopping);
}

TEST_F(BellShop, AGameSavedWhileShoppingComesBackToAShopThatIsSetUp) {
  Params().m_Money = 100;
  EnterShop();
  CPlayData saved;
  // The copy comes first, because SaveState then writes the hub's own state over it; the other
  // order could lose that state.
  saved.CopyFrom(Data());
  Bell().SaveState(&saved);
  ASSERT_EQ(saved.GetInt(pd::kHubSubScene), kBellShop);
  ASSERT_EQ(saved.GetInt(pd::kShopStep), Shop::kShopping);
  // This assignment destroys the old hub, so shop_ must not be used until it is fetched again
  // below. LoadState takes the place of Start. The money stays 100 in the host, so buying slot 2
  // for 30 leaves 70.
  bell_ = MakeBellScene();
  bell_->SetOwner(&screen_);
  bell_->LoadState(&saved);
  shop_ = &Current<CBellShopScreenAdapter>()->GetShop();
  for (int i = 0; i < 40 && shop_->GetGoodsPanelState() != Shop::kPanelShown; ++i) Frame();
  EXPECT_EQ(shop_->GetStep(), Shop::kShopping);
  EXPECT_TRUE(shop_->GetGoodButton(2).IsCreated()) << "the goods are there to buy";
  ClickGood(2);
  EXPECT_EQ(Params().m_Money, 70);
}

}  // namespace
