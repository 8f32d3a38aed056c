// The home screen of the visit home (home type 0): a panel of seven action buttons slides in
// from the left; pointing at one shows its description in the talk scene's message window and
// its information card at the top; clicking opens an item popup of the action's choices, whose
// help lines come from cfg\rat_tutorial.txt. A choice is stored in the play data and the home
// scene goes to the action through its black transit scene. Which buttons work follows the
// heroine's stamina and the month's happening.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"
#include "game/shell/ui/ItemPopup.h"
#include "game/week/scene/GameScene.h"
#include "game/week/scene/HelpLineTable.h"

class CPictureShelf;
class CRatHomeScene;
struct CRatPictureKeep;
class CTalkScene;

// The help lines of the popups' items, read in the reader's default settings from
// "cfg\rat_tutorial.txt" on first use and kept for the run.
const CHelpLineTable& RatHelpLines();

class CRatHomeScreen : public CGameScene {
 public:
  static constexpr int kButtonCount = 7;
  // A command button: its picture (five cells, one above another) and the top left of its place.
  struct ButtonRow {
    const char* picture;
    int x, y;
  };
  static const ButtonRow kButtons[kButtonCount];
  static constexpr int kPopupCount = 3;
  static constexpr int kCardCount = 7;
  // The pictures the screen reads itself: six for the cards, the panel's and the buttons'.
  static constexpr size_t kCardPictures = 6;
  static constexpr size_t kOwnPictures = kCardPictures + 1 + kButtonCount;
  enum SlideState : int { kSlideNone = 0, kSliding = 1, kSlideDone = 2 };
  enum CardState : int { kCardHidden = 0, kCardAppearing = 1, kCardShown = 2, kCardHiding = 3 };
  enum Popup : int { kFirstPopup = 0, kSecondPopup = 1, kThirdPopup = 2 };
  CRatHomeScreen();
  ~CRatHomeScreen() override;

  void SetContainer(CRatHomeScene* container) { m_Container = container; }

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void LoadState(CPlayData* data) override;

  void SetMode(int mode);
  void ShowDescription(int type);
  void ShowHelpLine(int line);
  void ClearDescription();
  void ShowCard(int card);
  void HideCard(int card);
  void ApplyAvailability();

  // What the input steps do with what the player did, in the frame's order.
  void OnButtonEntered(int button);
  void OnButtonClicked(int button);
  void OnCancel();
  void OnItemEntered(int popup, int item);
  void OnItemClicked(int popup, int item);

  int GetMode() const { return m_Mode; }
  int GetSlideState() const { return m_SlideState; }
  int GetShownDescription() const { return m_ShownDescription; }
  int GetShownHelpLine() const { return m_ShownHelpLine; }
  int GetCardState(int card) const { return m_CardStates[static_cast<size_t>(card)]; }
  CImageButton& GetButton(int button) { return m_Buttons[static_cast<size_t>(button)]; }
  CItemPopup& GetPopup(int popup) { return m_Popups[static_cast<size_t>(popup)]; }
  // The condition icon's cell for the happening kind and the food sufficiency.
  static int ConditionCell(int happening, int food);
  // The digit cells of a number drawn at places for the ten-thousands .. units (the last ones
  // given), as (digit, place index): no leading zeros, the units always.
  static int DigitCount(int value, int places);

 private:
  CTalkScene* _Talk() const;
  CPlayData* _Data() const;
  // The screen's own pictures with their files: the cards', the panel's and the buttons'.
  std::array<std::pair<CImage*, const char*>, kOwnPictures> _Pictures();
  CPictureShelf* _Shelf() const;
  // Taken from the shelf where it holds them (null: read from their files).
  void _LoadCards(CPictureShelf* shelf);
  // Every picture the screen and its popups read onto the keep, for the next home screen.
  void _ShelvePictures();
  void _UpdateInput();
  void _PrepareNextPopup();
  void _StepCards();
  void _GoTo(int type);
  void _ShowLine(const std::string& text);
  void _DrawCards();
  void _DrawCard(int card, int dx, int dy, D3DCOLOR color);
  void _DrawNumber(int value, const int* xs, const int* ys, int places, int dx, int dy, D3DCOLOR color);

  CRatHomeScene* m_Container = nullptr;
  std::shared_ptr<CRatPictureKeep> m_Keep;  // the container's, from the start on
  int32_t m_ShownDescription = -1;
  int32_t m_ShownHelpLine = -1;
  CImage m_Panel;
  std::array<CImage, kButtonCount> m_ButtonImages;
  std::array<CImageButton, kButtonCount> m_Buttons;
  std::array<CItemPopup, kPopupCount> m_Popups;
  int32_t m_SlideState = kSlideNone;
  int32_t m_Mode = 0;
  int32_t m_NextPreparedMode = 0;  // the mode whose popup layout is being read ahead
  CAccelInterpolator m_Slide;
  CImage m_OverviewCard;
  CImage m_ActionCard;
  std::array<int32_t, kCardCount> m_CardStates{};
  std::array<CAccelInterpolator, kCardCount> m_CardX;
  std::array<CAccelInterpolator, kCardCount> m_CardY;
  std::array<CLinearInterpolator, kCardCount> m_CardAlpha;
  CImage m_DigitImage;
  CCellImage m_Digits;
  CImage m_SymbolImage;
  CCellImage m_Symbols;
  CImage m_FoodMark;
  CImage m_ConditionImage;
  CCellImage m_Conditions;
};

// Which items of the home's popups (layouts 10 to 21) are removed or greyed out for the numbers:
// an action shows once its story keys are set, and greys out when the stamina is short.
CItemPopup::ItemRuling HomeItemRules(int layout, const CParamBlock& params);

// The home type 0 scene: the home screen inside the talk scene. While a popup is open the talk
// scene runs with the keyboard and mouse locked, so one click never acts twice.
class CRatHomeScreenAdapter : public CGameScene {
 public:
  explicit CRatHomeScreenAdapter(CRatHomeScene* container) : m_Container(container) {}

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override { m_Screen.SaveState(data); }
  void LoadState(CPlayData* data) override { m_Screen.LoadState(data); }
  void Refresh() override;

  CRatHomeScreen& GetScreen() { return m_Screen; }

 private:
  CRatHomeScene* m_Container;
  CRatHomeScreen m_Screen;
};
