/*
 * Runs the hub menu as a small state machine: m_Mode is 0 while the ten buttons take input and 1
 * to 10 while a popup does. Start takes back or loads the pictures and slides the menu in. Each
 * Update steps the panels, turns pointer, decide and cancel input into a new mode or a change of
 * scene, and otherwise reads popup pictures ahead. Button availability is worked out again from
 * the parameter block at each mode change, while the popups are handed HubItemRules for their
 * items. The adapter at the end settles whether the talk scene or the screen acts first in a
 * frame.
 */
#include "game/week/hub/BellHubScreen.h"

#include <iterator>

#include "engine/foundation/Matrix.h"
#include "engine/graphics/PictureShelf.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/OuterSceneTable.h"
#include "game/shell/data/SaveData.h"
#include "game/week/hub/BellActions.h"
#include "game/week/hub/BellHelpLines.h"

namespace {

struct ButtonSpec {
  const char* picture;
  int x, y;
};

const char kBackdrop[] = "obj\\h001_005.bmp";
const ButtonSpec kButtons[CBellHubScreen::kButtonCount] = {
    {"obj\\h001_006.bmp", 0, 160},   {"obj\\h001_007.bmp", 0, 296},   {"obj\\h001_008.bmp", 520, 160},
    {"obj\\h001_009.bmp", 160, 280}, {"obj\\h001_010.bmp", 373, 160}, {"obj\\h001_011.bmp", 632, 160},
    {"obj\\h001_012.bmp", 392, 280}, {"obj\\h001_013.bmp", 200, 160}, {"obj\\h001_014.bmp", 524, 344},
    {"obj\\h001_015.bmp", 664, 344},
};

// The popup and its layout for each mode (mode 0 has none).
struct ModeSpec {
  int popup;
  int layout;
};
// Indexed by mode, so the order matters: mode m uses layout m - 1. Mode 3, the second step after
// the friend list of mode 2, is the one entry on popup 2, which lets the list stay open beneath
// it.
const ModeSpec kModes[11] = {{0, -1}, {1, 0}, {1, 1}, {2, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}};

// The mode a popup-opening button leads to; 0 for the others.
const int kButtonModes[CBellHubScreen::kButtonCount] = {1, 2, 4, 5, 0, 6, 7, 8, 0, 9};

constexpr int kActionFrames = 20;
constexpr int kLeaveFrames = 30;
const char kHubMusic[] = "bgm\\bgm_002.ogg";

bool IsFirstWeek(const CParamBlock& p) { return p.m_Year == 1 && p.m_Month == 4 && p.m_Week == 1; }

}  // namespace

// The result is positional and must follow the order of the Button enum, since _ApplyAvailability
// indexes it by button. Each entry is true when the action can't be taken now.
std::array<bool, CBellHubScreen::kButtonCount> HubButtonsDisabled(const CParamBlock& p) {
  const int ap = p.m_ActionPoints;
  // Both start true and drop to false at the first friend who still has room to grow, so a button
  // closes for this reason only when no friend is left to choose.
  bool allClose = true, allRated = true;
  for (int f = 0; f < CParamBlock::kFriendCount; ++f) {
    allClose = allClose && p.GetExperienceLevel(f) >= 9;
    allRated = allRated && p.m_Rating[f] >= 100;
  }
  const int weekly = p.GetInt(pd::ParamInt(pd::kWeeklyFlags));
  // The training entry closes once m_JobValue reaches 400: 399 / 100 + 1 is 4 and passes, 400 /
  // 100 + 1 is 5 and does not. The meal and letter entries each test one byte of the weekly flags,
  // so any nonzero value there closes the button.
  return {
      ap < 8,
      ap < 6 || IsFirstWeek(p) || allClose,
      ap < 6 || allRated || p.m_TotalPoints < 50,
      ap < 5 || p.m_JobValue / 100 + 1 >= 5,
      IsFirstWeek(p),
      !(ap >= 10 && p.Get(pkey::kStoryOpened) != 0 && p.GetRank() >= 2 && p.m_Rating[3] >= 10),
      IsFirstWeek(p) || p.m_Money < 40 || ((weekly >> bell::kMealFlagShift) & 0xFF) != 0,
      ap < 2 || p.m_Money < 5 || ((weekly >> bell::kLetterFlagShift) & 0xFF) != 0,
      false,
      false,
  };
}

CItemPopup::ItemRuling HubItemRules(int layout, const CParamBlock& p) {
  CItemPopup::ItemRuling r;
  const int money = p.m_Money;
  // The cases are layouts, not modes: 1 and 3 are the friend lists of modes 2 and 4, 2 is the
  // second step of mode 3, and 6 is the meal list of mode 7. Other layouts keep all their items.
  switch (layout) {
    case 1:
    case 3:
      if (IsFirstWeek(p)) r.Remove(3);
      for (int k = 0; k < 4; ++k) {
        const bool full = layout == 1 ? p.GetExperienceLevel(k) >= 9 : p.m_Rating[k] >= 100;
        if (full) r.Grey(k);
      }
      break;
    case 2:
      if (money < 12) r.Grey(0);
      break;
    case 6:
      // The tests are cumulative rather than exclusive: with 100 in hand items 2 and 1 are greyed
      // and item 0 stays. Below 40 all three are, the same limit at which HubButtonsDisabled
      // closes the meal button.
      if (money < 300) r.Grey(2);
      if (money < 120) r.Grey(1);
      if (money < 40) r.Grey(0);
      break;
    default:
      break;
  }
  return r;
}

std::array<int, 2> CBellHubScreen::ButtonPosition(int i) { return {kButtons[i].x, kButtons[i].y}; }

CBellHubScreen::CBellHubScreen() = default;

// An action's screen replaces this one while the container lives on, and the hub screen made
// after it takes back what this one read. The keep, not the container: the container may be
// going too.
CBellHubScreen::~CBellHubScreen() {
  ShelvePictures();
  m_Backdrop.Release();
  for (CImageButton& button : m_Buttons) button.Release();
  for (CImage& picture : m_ButtonPictures) picture.Release();
  m_Popup1.Reset();
  m_Popup2.Reset();
  m_Panels.Release();
}

void CBellHubScreen::ShelvePictures() {
  CPictureShelf* shelf = _Shelf();
  ShelvePicture(shelf, kBackdrop, m_Backdrop);
  // The buttons were created on pointers to m_ButtonPictures, so they let go before the loop below
  // moves those pictures out.
  for (CImageButton& button : m_Buttons) button.Release();
  for (int i = 0; i < kButtonCount; ++i)
    ShelvePicture(shelf, kButtons[i].picture, m_ButtonPictures[static_cast<size_t>(i)]);
  m_Panels.Shelve(shelf);
  // Without a keep the popups hold on to their sheets; the destructor resets them afterwards.
  if (m_Keep == nullptr) return;
  m_Popup1.ShelveKept(m_Keep->popups[0]);
  m_Popup2.ShelveKept(m_Keep->popups[1]);
}

CPictureShelf* CBellHubScreen::_Shelf() const { return m_Keep != nullptr ? &m_Keep->screen : nullptr; }

void CBellHubScreen::_LoadMenuPictures() {
  CPictureShelf* shelf = _Shelf();
  TakeOrLoadPicture(shelf, m_Backdrop, kBackdrop);
  for (int i = 0; i < kButtonCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The picture has to be in place before Create, which is given its address. The array is a
    // member, so that address holds for the life of the screen.
    TakeOrLoadPicture(shelf, m_ButtonPictures[k], kButtons[i].picture);
    CImageButton& button = m_Buttons[k];
    button.Release();
    // A button that can't be created is passed over and the rest of the menu is still built.
    if (!button.Create(&m_ButtonPictures[k], 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4)) continue;
    // The button latches: a click turns it on and no click turns it off, so it stays lit while its
    // popup is open until SetMode(0) or Start turns it off.
    button.SetMomentary(false);
    button.SetCanTurnOn(true);
    button.SetCanTurnOff(false);
    button.SetAlphaHitTest(true);
    button.SetPosition(kButtons[i].x, kButtons[i].y);
  }
}

void CBellHubScreen::_ApplyAvailability() {
  const auto disabled = HubButtonsDisabled(Params());
  for (int i = 0; i < kButtonCount; ++i) {
    CImageButton& button = m_Buttons[static_cast<size_t>(i)];
    // A button whose popup is open stays on.
    if (!button.IsOn()) button.TurnOff();
    // Disabling comes after TurnOff so that the disabled state is the last one set.
    if (disabled[static_cast<size_t>(i)]) button.Disable();
  }
}

void CBellHubScreen::Start() {
  // Has to come first: _Shelf() returns null until m_Keep is set, and the loads below would then
  // read each file again.
  if (m_Bell != nullptr) m_Keep = m_Bell->ShareKeep();
  Screen()->ShowPanelKept(1);
  CTalkScene* talk = Talk();
  talk->cancelLocked = true;
  for (CItemPopup* popup : {&m_Popup1, &m_Popup2}) {
    popup->SetParamBlock(&Params());
    popup->SetRules(HubItemRules);
  }
  m_Panels.LoadPictures(Params(), _Shelf());
  _LoadMenuPictures();
  // Kept sheets are taken back before PrepareSheets and the reading ahead ask for any.
  if (m_Keep != nullptr) {
    m_Popup1.TakeKept(m_Keep->popups[0]);
    m_Popup2.TakeKept(m_Keep->popups[1]);
  }
  // Reading ahead starts at mode 1, as mode 0 has no popup. Before Start the field is 0, which
  // makes _PrepareNextPopup do nothing.
  m_NextPreparedMode = 1;
  for (const ModeSpec& spec : kModes)
    if (spec.popup != 0) (spec.popup == 2 ? m_Popup2 : m_Popup1).PrepareSheets(spec.layout);

  talk->ClearLayers();
  talk->LoadLayerImage(100, "bg\\bg06mk.bmp");
  talk->ShowLayer(100);
  talk->StartTransition(1, 15);
  talk->ShowMessageWindow();
  talk->ShowTalkNow(TalkRecord());

  // A hub entered while its music is still playing leaves the track running instead of starting it
  // over.
  if (!talk->IsMusicPlaying(kHubMusic)) {
    talk->SetSoundFile(0, 0, kHubMusic);
    talk->SetSoundVolume(0, 0, 80);
    talk->SetSoundPan(0, 0, 0);
    talk->PlaySound(0, 0, 0, 0);
  }

  m_Panels.Show(0);
  // A menu already sliding in or shown is left alone, so a second Start doesn't replay the slide
  // from x = -800.
  if (m_MenuState != kMenuSlidingIn && m_MenuState != kMenuShown) {
    m_MenuState = kMenuSlidingIn;
    m_MenuSlide.Set(-800, 0, -kMenuSlideFrames);
  }
  m_Mode = 0;
  m_Popup1.Close();
  m_Popup2.Close();
  for (CImageButton& button : m_Buttons) button.TurnOff();
  _ApplyAvailability();
}

void CBellHubScreen::Update() {
  // Set again each frame because the lock belongs to the shared talk scene, and the transit and
  // leave sub-scenes clear it.
  Talk()->cancelLocked = true;
  m_Panels.Step();
  // Comparing the mode before and after input tells whether this frame opened or closed a popup;
  // if so, the read ahead waits for a later frame.
  const int mode = m_Mode;
  _UpdateInput();
  if (m_Mode == mode) _PrepareNextPopup();
}

// One picture a frame, in a frame that opened no popup, ahead of the click that opens it: a
// popup read on the click stalls that frame.
void CBellHubScreen::_PrepareNextPopup() {
  for (; m_NextPreparedMode >= 1 && m_NextPreparedMode < static_cast<int>(std::size(kModes)); ++m_NextPreparedMode) {
    const ModeSpec& spec = kModes[m_NextPreparedMode];
    // When PrepareOne reports work done, the function returns without advancing, so the same mode
    // is tried again next frame. A false result moves on to the next mode within this frame, and
    // once the index passes 10 the loop no longer runs.
    if ((spec.popup == 2 ? m_Popup2 : m_Popup1).PrepareOne(spec.layout)) return;
  }
}

// A mode outside 0 to 10 is ignored, which also keeps the kModes lookup in range. Popup 1 is not
// closed on the way to mode 3, so the friend list remains behind popup 2.
void CBellHubScreen::SetMode(int mode) {
  if (mode < 0 || mode > 10) return;
  m_Mode = mode;
  if (mode == 0) {
    m_Popup1.Close();
    m_Popup2.Close();
    // All buttons go off before _ApplyAvailability, which leaves a button that is on as it is and
    // could not reset it.
    for (CImageButton& button : m_Buttons) button.TurnOff();
  } else {
    m_Popup2.Close();
    CItemPopup& popup = kModes[mode].popup == 2 ? m_Popup2 : m_Popup1;
    popup.SetLayout(kModes[mode].layout);
    popup.Open();
  }
  _ApplyAvailability();
}

// Works on popup 1 alone, so it must not be given mode 3. None of the modes in kButtonModes is 3.
void CBellHubScreen::_OpenPopup(int mode) {
  m_Popup2.Close();
  m_Popup1.SetLayout(kModes[mode].layout);
  m_Popup1.Open();
  m_Mode = mode;
  _ApplyAvailability();
}

void CBellHubScreen::_GoTo(int type, int frames) {
  m_Bell->ChangeSubScene(type, 1, frames);
  Screen()->HideAllPanels();
}

// The order matters: the slide advances first, then buttons and popups are fed the pointer, and
// only then are their results read and acted on. Popup input is routed by the mode from before any
// click is handled, so the click that opens a popup is not also fed to it as a choice.
void CBellHubScreen::_UpdateInput() {
  if (IsContainerBusy()) return;
  CGameMain* game = Game();

  if (m_MenuState == kMenuSlidingIn || m_MenuState == kMenuSlidingOut) {
    m_MenuSlide.Next();
    if (m_MenuSlide.IsAtEnd()) m_MenuState = m_MenuState == kMenuSlidingIn ? kMenuShown : kMenuHidden;
  }

  int x = -1, y = -1;
  game->GetPointer(&x, &y);
  const bool decide = game->IsDecidePressed();
  // The menu takes input only at rest with no popup open or still animating, so a click during a
  // closing animation can't reach a button behind it.
  const bool menuInput = m_MenuState == kMenuShown && m_Mode == 0 && !m_Popup1.IsAnimating() && !m_Popup2.IsAnimating();
  bool pointed = false;
  for (CImageButton& button : m_Buttons) {
    // The first button under the pointer claims it. Later ones, and all of them while the menu is
    // blocked, get the position (-1, -1) and no click, so overlapping pictures can't react
    // together.
    if (menuInput && !pointed) {
      button.Update(x, y, decide);
      pointed = button.IsHover() || button.IsTurnedOn();
    } else {
      button.Update(-1, -1, false);
    }
  }
  // Tied to menuInput so that a help line shown by a popup item isn't wiped while the popup is
  // open.
  if (menuInput && !pointed) ClearHelpLine();
  for (CImageButton& button : m_Buttons) button.Tick();

  // Only the popup the mode belongs to sees the pointer. The other is still updated, but with a
  // position off the screen.
  if (m_Mode == 0) {
    m_Popup1.UpdateInput(-1, -1, false);
    m_Popup2.UpdateInput(-1, -1, false);
  } else if (m_Mode == 3) {
    m_Popup2.UpdateInput(x, y, decide);
    m_Popup1.UpdateInput(-1, -1, false);
  } else {
    m_Popup1.UpdateInput(x, y, decide);
    m_Popup2.UpdateInput(-1, -1, false);
  }

  for (int i = 0; i < kButtonCount; ++i) {
    CImageButton& button = m_Buttons[static_cast<size_t>(i)];
    if (button.IsEntered()) {
      game->PlaySelectSe();
      ShowHelpLine(i);
    }
    if (button.IsTurnedOn()) _OnButtonClicked(i);
  }

  if (m_Mode != 0 && game->IsCancelPressed()) {
    game->PlayCancelSe();
    // Cancel in mode 3 goes back one step to the friend list instead of closing everything.
    if (m_Mode == 3) {
      SetMode(2);
      m_Popup1.SetOpen();
    } else {
      SetMode(0);
    }
  }

  for (int i = CItemPopup::kExtraButton; i < CItemPopup::kItemCount; ++i) {
    if (m_Popup1.IsButtonEntered(i)) {
      game->PlaySelectSe();
      if (m_Mode == 2 && i >= 0 && i <= 3) ShowHelpLine(10 + i);
      if (m_Mode == 7 && i >= 0 && i <= 2) ShowHelpLine(14 + i);
    }
    if (m_Popup1.IsButtonClicked(i)) _OnPopupItem(i);
  }
  for (int i = CItemPopup::kExtraButton; i < CItemPopup::kItemCount; ++i) {
    if (m_Popup2.IsButtonEntered(i) && (i == 0 || i == 1)) {
      game->PlaySelectSe();
      const int f = Data().GetInt(pd::kChosenFriend);
      // One line for each pairing of kind and friend: item 1 with friend 2 gives 38 + 2 = 40. A
      // stored friend outside 0 to 3 is treated as 0, which keeps the number within 34 to 41.
      ShowHelpLine((i == 0 ? 34 : 38) + (f >= 0 && f <= 3 ? f : 0));
    }
    if (m_Popup2.IsButtonClicked(i)) _OnKindItem(i);
  }

  m_Popup1.Update();
  m_Popup2.Update();
}

void CBellHubScreen::_OnButtonClicked(int i) {
  CGameMain* game = Game();
  game->PlayDecideSe();
  switch (i) {
    case kWorkButton:
    case kFriendTimeButton:
    case kVisitButton:
    case kTrainingButton:
    case kPartTimeJobButton:
      _OpenPopup(kButtonModes[i]);
      break;
    case kShopButton:
      _GoTo(kBellTransitFirst + kBellShop, kActionFrames);
      break;
    case kMealButton:
    case kLetterButton:
    case kStatusButton:
      SetMode(kButtonModes[i]);
      break;
    case kLeaveButton:
      // With confirmation switched off in the configuration the hub is left at once; otherwise
      // mode 10 asks first.
      if (game->GetConfig()->m_Confirm != 0)
        SetMode(10);
      else
        _GoTo(kBellLeave, kLeaveFrames);
      break;
    default:
      break;
  }
}

void CBellHubScreen::_OnPopupItem(int i) {
  CGameMain* game = Game();
  game->PlayDecideSe();
  if (i == CItemPopup::kExtraButton) {
    SetMode(0);
    return;
  }
  // Actions are not entered directly: the transit sub-scene clears the talk scene on a black
  // screen and then changes to the target.
  auto transit = [&](int target) { _GoTo(kBellTransitFirst + target, kActionFrames); };
  switch (m_Mode) {
    case 1:
      i == 0 ? transit(kBellWork) : SetMode(0);
      break;
    case 2:
      if (i <= 3) {
        // The friend is stored in the same call, before _UpdateInput reaches the popup 2 loop that
        // reads it for the help line.
        SetMode(3);
        Data().SetInt(pd::kChosenFriend, i);
      }
      break;
    case 4:
      if (i <= 3) {
        Data().SetInt(pd::kVisitFriend, i);
        transit(kBellHelpVisit);
      }
      break;
    case 5:
      i == 0 ? transit(kBellTraining) : SetMode(0);
      break;
    case 6:
      i == 0 ? transit(kBellPartTimeJob) : SetMode(0);
      break;
    case 7:
      if (i <= 2) {
        Data().SetInt(pd::kChosenMeal, i);
        transit(kBellMeal);
      }
      break;
    case 8:
      i == 0 ? transit(kBellLetter) : SetMode(0);
      break;
    case 9:
      // The mode is left at 9 here, so nothing in this branch closes the popup.
      if (i <= 1) game->PushScene(i == 0 ? OuterSceneType::kPlayerStatus : OuterSceneType::kHeroineStatus, kFade15);
      break;
    case 10:
      // Reversed against the other two-way popups: item 0 stays in the hub and any other item
      // leaves.
      i == 0 ? SetMode(0) : _GoTo(kBellLeave, kLeaveFrames);
      break;
    default:
      break;
  }
}

void CBellHubScreen::_OnKindItem(int i) {
  CGameMain* game = Game();
  if (i == CItemPopup::kExtraButton) {
    game->PlayCancelSe();
    SetMode(2);
    m_Popup1.SetOpen();
    return;
  }
  game->PlayDecideSe();
  // The mode is tested again because a cancel handled earlier in the same frame may already have
  // left mode 3.
  if (m_Mode == 3 && (i == 0 || i == 1)) {
    Data().SetInt(pd::kChosenKind, i);
    _GoTo(kBellTransitFirst + kBellFriendTime, kActionFrames);
  }
}

void CBellHubScreen::ShowHelpLine(int n) {
  // Repeated calls for the current line do nothing, so neither the text nor the panel animation
  // restarts.
  if (n == m_HelpLine) return;
  m_HelpLine = n;
  TalkRecord line;
  line.text = ComposeHubHelpLine(HubHelpLines(), Params(), n);
  // Help lines have no voice: asking for one would log a missing voice at every button.
  Talk()->ShowTalkNow(line);
  int panel = 0;
  if (n >= 0 && n <= 5) panel = n + 1;
  if (n >= 10 && n <= 13) panel = 2;
  for (int i = 0; i < CBellHubPanels::kPanelCount; ++i)
    if (i != panel) m_Panels.Hide(i);
  m_Panels.Show(panel);
}

void CBellHubScreen::ClearHelpLine() {
  // -1 stands for no line. The check matters because _UpdateInput calls this in each frame in
  // which the pointer is on no button.
  if (m_HelpLine == -1) return;
  m_HelpLine = -1;
  Talk()->CloseTalk();
  for (int i = 1; i < CBellHubPanels::kPanelCount; ++i) m_Panels.Hide(i);
  m_Panels.Show(0);
}

void CBellHubScreen::Draw() {
  m_Panels.Draw(Params());
  _DrawMenu();
}

void CBellHubScreen::_DrawMenu() {
  Matrix4 translation;
  MatrixIdentity(translation);
  // Outside a slide the matrix stays the identity. Backdrop and buttons share it and move as one,
  // while the popups are drawn without it.
  if (m_MenuState == kMenuSlidingIn || m_MenuState == kMenuSlidingOut)
    MatrixTranslation(translation, static_cast<float>(m_MenuSlide.GetValue()), 0.0f, 0.0f);
  m_Backdrop.DrawWithMatrix(0, 152, translation, 0xFFFFFFFFu);
  for (CImageButton& button : m_Buttons) button.DrawTransformed(0xFFFFFFFFu, translation);
  m_Popup1.Draw();
  m_Popup2.Draw();
}

void CBellHubScreen::Restore() {
  // Panels never loaded are not loaded here. The container empties its keep before it passes a
  // restore down, so this call doesn't pick up old textures.
  if (m_Panels.IsLoaded()) m_Panels.LoadPictures(Params(), _Shelf());
  for (CImageButton& button : m_Buttons) button.Restore();
  m_Popup1.Restore();
  m_Popup2.Restore();
}

void CBellHubScreen::LoadState(CPlayData*) { Screen()->ShowPanelKept(1); }

void UpdateTalkWithoutInput(CGameMain* game, CTalkScene* talk, bool mouseFirst) {
  auto lock = [&](DWORD frames) {
    if (mouseFirst) {
      game->GetMouse().LockForFrames(frames);
      game->GetKeyboard().LockForFrames(frames);
    } else {
      game->GetKeyboard().LockForFrames(frames);
      game->GetMouse().LockForFrames(frames);
    }
  };
  // The lock spans the talk scene's frame and is set back to 0 right after, so input isn't held
  // into the next frame. mouseFirst changes just the order of the two devices.
  lock(2);
  talk->UpdateFrame();
  lock(0);
}

void CBellHubScreenAdapter::Start() {
  // The inner screen is a member and doesn't come from the factory, so the adapter hands on its
  // own container and owner before starting it.
  m_Screen.SetContainer(m_Bell);
  m_Screen.SetOwner(m_Owner);
  m_Screen.Start();
}

void CBellHubScreenAdapter::Update() {
  if (m_Screen.GetMode() == 0) {
    // A true result means the talk scene used the frame, and the screen then skips its update
    // entirely.
    if (!Talk()->UpdateFrame()) m_Screen.Update();
    return;
  }
  m_Screen.Update();
  // Still runs locked when the update above has just closed the popup, so the closing click
  // doesn't also advance the talk.
  UpdateTalkWithoutInput(Game(), Talk(), false);
}

void CBellHubScreenAdapter::Draw() { Talk()->DrawWith(&m_Screen); }

void CBellHubScreenAdapter::Restore() {
  Talk()->Restore();
  m_Screen.Restore();
}

void CBellHubScreenAdapter::Refresh() {
  Talk()->DrawLayersSmall();
  Talk()->DrawTalkWindow();
  m_Screen.Draw();
}
