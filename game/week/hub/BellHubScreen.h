// The work hub's own screen (sub-scene 0): the mansion behind the talk scene's message window, a
// menu of ten buttons that slides in from the left, two item popups for the choices of an
// action, and the information panels with a help line for whatever the pointer is on. From the
// menu the player starts an action, visits the shop, opens the status pages or leaves.
#pragma once

#include <array>
#include <memory>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/ImageButton.h"
#include "game/shell/ui/ItemPopup.h"
#include "game/week/hub/BellHubPanels.h"
#include "game/week/hub/BellScene.h"

class CBellHubScreen : public CBellSubScene {
 public:
  static constexpr int kButtonCount = 10;
  enum Button : int {
    kWorkButton, kFriendTimeButton, kVisitButton, kTrainingButton, kShopButton,
    kPartTimeJobButton, kMealButton, kLetterButton, kLeaveButton, kStatusButton,
  };
  enum MenuState : int { kMenuHidden = 0, kMenuSlidingIn = 1, kMenuShown = 2, kMenuSlidingOut = 3 };
  static constexpr int kMenuSlideFrames = 20;

  CBellHubScreen();
  ~CBellHubScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void LoadState(CPlayData* data) override;
  void Refresh() override { Draw(); }

  // Hands the pictures read from files to the container's shelf, for the hub screen made next;
  // for a screen that goes at once and is never drawn again.
  void ShelvePictures();

  // Mode 0 closes both popups and turns every button off; modes 1..10 open the mode's popup.
  void SetMode(int mode);
  void ShowHelpLine(int n);
  void ClearHelpLine();

  int GetMode() const { return m_Mode; }
  int GetMenuState() const { return m_MenuState; }
  int GetHelpLine() const { return m_HelpLine; }
  CImageButton& GetButton(int i) { return m_Buttons[static_cast<size_t>(i)]; }
  CItemPopup& GetPopup(int which) { return which == 1 ? m_Popup1 : m_Popup2; }
  CBellHubPanels& GetPanels() { return m_Panels; }
  static std::array<int, 2> ButtonPosition(int i);

 private:
  // The container's shelf of pictures; null without a container.
  CPictureShelf* _Shelf() const;
  void _LoadMenuPictures();
  void _ApplyAvailability();
  void _UpdateInput();
  void _PrepareNextPopup();
  // Opens the popup of a mode from a button's click (the button stays on).
  void _OpenPopup(int mode);
  // To a hub sub-scene through a fade.
  void _GoTo(int type, int frames);
  void _OnButtonClicked(int i);
  void _OnPopupItem(int i);
  void _OnKindItem(int i);
  void _DrawMenu();

  int m_HelpLine = -1;
  CImage m_Backdrop;
  std::array<CImage, kButtonCount> m_ButtonPictures;
  std::array<CImageButton, kButtonCount> m_Buttons;
  CItemPopup m_Popup1;
  CItemPopup m_Popup2;
  int m_MenuState = kMenuHidden;
  int m_Mode = 0;
  int m_NextPreparedMode = 0;  // the mode whose popup layout is being read ahead
  CAccelInterpolator m_MenuSlide;
  CBellHubPanels m_Panels;
  std::shared_ptr<CBellPictureKeep> m_Keep;  // the container's, from the start on
};

// Which menu buttons are disabled for the numbers now (by button index).
std::array<bool, CBellHubScreen::kButtonCount> HubButtonsDisabled(const CParamBlock& params);

// Which items of the hub's popups (layouts 0 to 9) are removed or greyed out for the numbers:
// the first week has no fourth choice, a friend at level 9 (or rated 100) is greyed out, and
// the money covers what can be bought.
CItemPopup::ItemRuling HubItemRules(int layout, const CParamBlock& params);

// Sub-scene 0: the hub screen played inside the talk scene. With no popup open the talk scene
// takes the frame first; with one open the screen acts first and the talk scene then runs with
// the input locked, so that one click never acts twice.
class CBellHubScreenAdapter : public CBellSubScene {
 public:
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override { m_Screen.SaveState(data); }
  void LoadState(CPlayData* data) override { m_Screen.LoadState(data); }
  void Refresh() override;

  CBellHubScreen& GetScreen() { return m_Screen; }

 private:
  CBellHubScreen m_Screen;
};

// Runs the talk scene's frame with the keyboard and the mouse locked.
void UpdateTalkWithoutInput(CGameMain* game, CTalkScene* talk, bool mouseFirst);
