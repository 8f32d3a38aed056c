// The shop of the work hub (sub-scene 5): on the first visit of a play-through a tutorial script
// plays; then the shopkeeper greets the player, a money panel and a goods panel slide in, and the
// goods on offer are buttons, eight to a page. Pointing at a good shows its description; a click
// buys it (after a confirmation when the settings ask for one); each good is bought once. The
// exit button or the cancel key ends the visit with a goodbye line.
#pragma once

#include <array>
#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/PictureShelf.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "game/shell/ui/ImageButton.h"
#include "game/week/hub/BellScene.h"

class CBellShopScreen : public CBellSubScene {
 public:
  static constexpr int kSlotCount = 34;
  static constexpr int kPerPage = 8;
  static constexpr int kSlideFrames = 20;
  enum PanelState : int { kPanelHidden = 0, kPanelSlidingIn = 1, kPanelShown = 2 };
  enum Step : int {
    kTutorial = 0, kTutorialEnded = 1, kSetUp = 2, kShopping = 3,
    kGoodbye = 10, kGoodbyeWait = 11, kBackToHub = 12, kDone = 13,
  };
  // When a good is offered: always, never, or while parameter (category, index) is not 0.
  enum Offer : int { kAlways, kNever, kWhenParam };
  struct Good {
    int itemId;
    int price;
    int offer;
    int category, index;
  };
  static const std::array<Good, kSlotCount> kGoods;

  CBellShopScreen() = default;
  ~CBellShopScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  int GetStep() const { return m_Step; }
  int GetPage() const { return m_Page; }
  int GetPageCount() const { return m_PageCount; }
  bool IsOffered(int slot) const { return m_Offered[static_cast<size_t>(slot)] != 0; }
  // The place of an offered slot: its page and its position there; false for one not offered.
  bool GetPlace(int slot, int* page, int* x, int* y) const;
  CFlashImageButton& GetGoodButton(int slot) { return m_Goods[static_cast<size_t>(slot)]; }
  CFlashImageButton& GetPageButton(int i) { return m_PageButtons[static_cast<size_t>(i)]; }
  CFlashImageButton& GetExitButton() { return m_Exit; }
  CConfirmDialog& GetDialog() { return m_Dialog; }
  int GetGoodsPanelState() const { return m_GoodsState; }
  // Buys the slot: the item owned, its price paid, its button disabled, the thanks said.
  void Purchase(int slot);

 private:
  void _LoadPictures();
  void _LoadGoods();
  void _ApplyAvailability();
  void _StepMoneyPanel();
  void _UpdateGoods();
  void _SetUpShop();
  void _Say(const char* text, const char* voice);
  void _DrawGoodsPanel();
  void _DrawMoneyPanel();
  bool _OnPage(int slot) const;

  int m_Step = 0;
  CImage m_MoneyPanel;
  CImage m_MoneyDigitSheet;
  CCellImage m_MoneyDigits;
  int m_MoneyState = kPanelHidden;
  CAccelInterpolator m_MoneyX;
  CLinearInterpolator m_MoneyAlpha;
  CImage m_GoodsPanel;
  CImage m_PageSheet;
  std::array<CFlashImageButton, 2> m_PageButtons;
  CImage m_PageDigitSheet;
  CCellImage m_PageDigits;
  CImage m_GoodsSheet;
  std::array<CFlashImageButton, kSlotCount> m_Goods;
  CImage m_ExitSheet;
  CFlashImageButton m_Exit;
  int m_GoodsState = kPanelHidden;
  CAccelInterpolator m_GoodsX;
  CLinearInterpolator m_GoodsAlpha;
  int m_Page = 0;
  int m_PageCount = 0;
  std::array<uint8_t, kSlotCount> m_Offered{};
  std::array<int32_t, kSlotCount> m_Prices{};
  std::array<int32_t, kSlotCount> m_ItemIds{};
  // The number of each offered slot among the offered goods, in slot order.
  std::array<int32_t, kSlotCount> m_Numbers{};
  int m_Selected = -1;
  CConfirmDialog m_Dialog;
  // The panels' pictures read at the start, each taken when the shop is set up.
  CPictureShelf m_Ahead;
};

// Sub-scene 5: the shop inside the talk scene. While the tutorial runs the talk scene takes the
// frame first; afterwards the shop acts first and the talk scene runs with the input locked.
class CBellShopScreenAdapter : public CBellSubScene {
 public:
  ~CBellShopScreenAdapter() override;
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override { m_Shop.SaveState(data); }
  void LoadState(CPlayData* data) override { m_Shop.LoadState(data); }
  void Refresh() override { m_Shop.Refresh(); }

  CBellShopScreen& GetShop() { return m_Shop; }

 private:
  CBellShopScreen m_Shop;
};
