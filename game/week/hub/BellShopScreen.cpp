/*
 * Runs a shop visit as a chain of steps held in m_Step: an optional tutorial script, a set-up that
 * loads the pictures and starts both panels sliding, the shopping, a goodbye line and the return
 * to the hub. Update advances the chain and, outside the tutorial, also steps the panels and
 * buttons. Set-up has to come before shopping, because it decides which goods are offered, numbers
 * them for the pages and creates their buttons. Purchases change the shared parameters, and the
 * buttons are disabled from those same parameters. The adapter at the end divides each frame
 * between the shop and the talk scene.
 */
#include "game/week/hub/BellShopScreen.h"

#include <algorithm>
#include <string>

#include "engine/foundation/Matrix.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/week/hub/BellActions.h"
#include "game/week/hub/BellHelpLines.h"
#include "game/week/hub/BellHubScreen.h"

namespace {

using G = CBellShopScreen;

// Two staggered columns, filled left, right, left, right. An offered good takes the place given by
// its number modulo 8, so both the size of this table and the page arithmetic depend on kPerPage.
const POINT kPlaces[G::kPerPage] = {{408, 56}, {520, 96}, {408, 136}, {520, 176},
                                    {408, 216}, {520, 256}, {408, 296}, {520, 336}};
// From the ones digit leftwards, the order in which _DrawMoneyPanel peels digits off. Seven places
// show amounts up to 9,999,999.
const POINT kMoneyPlaces[] = {{315, 21}, {293, 16}, {270, 21}, {248, 17}, {226, 21}, {205, 11}, {181, 21}};
constexpr int kShopkeeperVoice = 13;
constexpr int kSlashCell = 13;
const char kShopMusic[] = "bgm\\bgm_002.ogg";
const char kTutorialScript[] = "scr\\category_000\\sc_000_003.txt";
const char kShopkeeper[] = "ハノン";
const char kMoneyPanelPicture[] = "obj\\s000_000.bmp";
const char kMoneyDigitsPicture[] = "obj\\i001_000.bmp";
const char kGoodsPanelPicture[] = "obj\\s000_001.bmp";
const char kPageButtonsPicture[] = "obj\\s000_002.bmp";
const char kPageDigitsPicture[] = "obj\\p001_000.bmp";
const char kGoodsPicture[] = "obj\\s000_004.bmp";
const char kExitPicture[] = "obj\\h002_001.bmp";
// The panels' pictures, read as the shop starts (a frame that makes a scene and reads files
// anyway) rather than in the frame the panels start to slide in.
const char* const kShopPictures[] = {kMoneyPanelPicture, kMoneyDigitsPicture, kGoodsPanelPicture, kPageButtonsPicture,
                                     kPageDigitsPicture, kGoodsPicture,       kExitPicture};

Matrix4 Translation(int x) {
  Matrix4 m;
  MatrixTranslation(m, static_cast<float>(x), 0.0f, 0.0f);
  return m;
}

D3DCOLOR WithAlpha(int alpha) { return (static_cast<D3DCOLOR>(alpha & 0xFF) << 24) | 0xFFFFFFu; }

}  // namespace

// A good's position here is its slot, which also picks its column in the goods picture and its
// description line, so the order must match both. Slot and item id part near the end: there is no
// item 31, so slot 31 holds item 32. Twelve goods are kAlways and two kNever, which leaves 12 to
// 32 on offer.
const std::array<G::Good, G::kSlotCount> CBellShopScreen::kGoods = {{
    {0, 50, kWhenParam, 14, 29},   {1, 80, kWhenParam, 14, 31},   {2, 30, kAlways, 0, 0},
    {3, 160, kWhenParam, 14, 0},   {4, 40, kWhenParam, 14, 10},   {5, 100, kWhenParam, 14, 11},
    {6, 100, kWhenParam, 14, 12},  {7, 40, kAlways, 0, 0},        {8, 30, kAlways, 0, 0},
    {9, 40, kWhenParam, 125, 8},   {10, 60, kWhenParam, 14, 13},  {11, 80, kWhenParam, 14, 15},
    {12, 30, kAlways, 0, 0},       {13, 45, kWhenParam, 14, 17},  {14, 60, kWhenParam, 125, 0},
    {15, 100, kWhenParam, 125, 1}, {16, 200, kWhenParam, 14, 21}, {17, 0, kNever, 0, 0},
    {18, 150, kAlways, 0, 0},      {19, 0, kNever, 0, 0},         {20, 120, kWhenParam, 133, 5},
    {21, 200, kWhenParam, 133, 6}, {22, 100, kAlways, 0, 0},      {23, 140, kAlways, 0, 0},
    {24, 400, kWhenParam, 133, 1}, {25, 300, kWhenParam, 7, 0},   {26, 160, kAlways, 0, 0},
    {27, 120, kAlways, 0, 0},      {28, 100, kWhenParam, 133, 2}, {29, 160, kWhenParam, 133, 3},
    {30, 60, kWhenParam, 133, 4},  {32, 80, kAlways, 0, 0},       {33, 120, kAlways, 0, 0},
    {34, 160, kAlways, 0, 0},
}};

CBellShopScreen::~CBellShopScreen() {
  for (CFlashImageButton& button : m_Goods) button.Release();
  for (CFlashImageButton& button : m_PageButtons) button.Release();
  m_Exit.Release();
  m_Dialog.Close();
}

// The visited mark is set before the tutorial has played, so the next Start goes straight to
// kSetUp. A LoadState after this replaces the step chosen here, which lets a visit saved during
// the tutorial go on with it.
void CBellShopScreen::Start() {
  m_Step = Data().GetInt(pd::kShopVisited) == 0 ? kTutorial : kSetUp;
  Data().SetInt(pd::kShopVisited, 1);
  m_PageCount = 0;
  m_Offered.fill(0);
  m_Selected = -1;
  for (size_t s = 0; s < kGoods.size(); ++s) {
    m_Prices[s] = kGoods[s].price;
    m_ItemIds[s] = kGoods[s].itemId;
  }
  for (const char* picture : kShopPictures) m_Ahead.LoadAhead(picture);
}

// The step is all that is stored. Prices and item ids come from kGoods in Start, and the offer and
// the buttons are worked out again by _SetUpShop.
void CBellShopScreen::SaveState(CPlayData* data) { data->SetInt(pd::kShopStep, m_Step); }

void CBellShopScreen::LoadState(CPlayData* data) {
  m_Step = data->GetInt(pd::kShopStep);
  // The pictures and buttons are made when the shop is set up: a visit saved while shopping
  // sets up again rather than coming back to an empty shop.
  if (m_Step == kShopping) m_Step = kSetUp;
}

void CBellShopScreen::_Say(const char* text, const char* voice) {
  TalkRecord line;
  line.name = kShopkeeper;
  line.text = text;
  if (Game()->GetConfig()->m_VoiceOn[kShopkeeperVoice] != 0 && voice != nullptr) line.voice = voice;
  // A line without its voice (switched off, or none) is shown alone, not logged as a missing voice.
  if (line.voice.empty())
    Talk()->ShowTalkNow(line);
  else
    Talk()->ShowTalkWithVoice(line);
}

// Nothing moves while the container or the main screen is changing scenes, so no second change is
// asked for. The cancel key is read before the step switch, so a cancel that chooses kGoodbye can
// have the line spoken in the same frame; the wait is first tested a frame later.
void CBellShopScreen::Update() {
  if (IsContainerBusy() || Screen()->IsSceneChanging()) return;
  CGameMain* game = Game();
  CTalkScene* talk = Talk();
  if (m_Step == kShopping && game->IsCancelPressed()) {
    game->PlayCancelSe();
    if (m_Dialog.IsOpen()) {
      m_Dialog.Close();
      // A good's button is set up so that a click cannot turn it off again, so backing out of the
      // confirmation has to do it.
      if (m_Selected >= 0) m_Goods[static_cast<size_t>(m_Selected)].TurnOff();
    } else {
      m_Step = kGoodbye;
    }
  }
  // The steps advance only while no script or event is running. That is how the tutorial is waited
  // for: its case sets kTutorialEnded at once, but that case is not reached until the script has
  // ended.
  if (talk->IsScriptEnded() && !Screen()->IsEventRunning()) {
    switch (m_Step) {
      case kTutorial:
        Params().Set(pkey::kShopTutorialSeen, 1);
        talk->OpenScript(kTutorialScript);
        m_Step = kTutorialEnded;
        break;
      case kTutorialEnded:
        m_Step = kSetUp;
        break;
      case kSetUp:
        _SetUpShop();
        m_Step = kShopping;
        break;
      case kShopping:
        talk->cancelLocked = true;
        break;
      case kGoodbye:
        _Say("「またよろしく頼むよ！」", "voice\\na5_0003.ogg");
        m_Step = kGoodbyeWait;
        break;
      case kGoodbyeWait: {
        CTalkWindow* window = talk->GetTalkWindow();
        // The goodbye is over when the window stands still with its text complete and the voice is
        // silent. Until then the decide or cancel key cuts it short and stops the voice.
        const bool still = window->IsWindowShown() && !window->IsWindowSliding() && !window->IsTextChanging();
        if (still && !talk->IsVoicePlaying()) {
          m_Step = kBackToHub;
        } else if (game->IsDecidePressed() || game->IsCancelPressed()) {
          talk->StopVoice();
          m_Step = kBackToHub;
        }
        break;
      }
      case kBackToHub:
        // The return is requested once: kDone matches no case, so later frames do not repeat it.
        // The hint panel held back by _SetUpShop is let go here.
        m_Bell->ReturnToHub(0, 0);
        talk->CloseTalk();
        talk->SuppressHintPanel(false);
        m_Step = kDone;
        break;
      default:
        break;
    }
  }
  // This reads the step as the switch left it, so the panels take their first slide step in the
  // very frame that set the shop up.
  if (m_Step != kTutorial && m_Step != kTutorialEnded) {
    _StepMoneyPanel();
    _UpdateGoods();
  }
}

void CBellShopScreen::_SetUpShop() {
  CTalkScene* talk = Talk();
  talk->cancelLocked = true;
  talk->SuppressHintPanel(true);
  // Music that is already playing is left alone, so it does not start over.
  if (!talk->IsMusicPlaying(kShopMusic)) {
    talk->SetSoundFile(0, 0, kShopMusic);
    talk->SetSoundVolume(0, 0, 80);
    talk->SetSoundPan(0, 0, 0);
    talk->PlaySound(0, 0, 0, 0);
  }
  talk->ClearLayers();
  talk->LoadLayerImage(100, "bg\\bg00m1k.bmp");
  talk->LoadLayerImage(400, "sc\\na010.bmp");
  // The shopkeeper stands left of the middle on the bottom edge; the layer's own picture gives
  // the size, not a second load of the file.
  const SIZE figure = talk->GetLayerSize(400);
  // For example, a figure 400 wide and 560 high goes to x = 200 - 170 = 30 and y = 40.
  talk->SetLayerPosition(400, (800 - figure.cx) / 2 - 170, 600 - figure.cy);
  talk->ShowLayer(100);
  talk->ShowLayer(400);
  talk->StartTransition(1, 20);
  _LoadPictures();
  _LoadGoods();
  // The money panel comes in from the left and the goods panel from the right, each fading in over
  // the same 20 frames. Clicks on the goods are ignored until the goods panel has arrived.
  m_MoneyState = kPanelSlidingIn;
  m_MoneyX.Set(-800, 0, -kSlideFrames);
  m_MoneyAlpha.Set(0, 255, kSlideFrames);
  m_GoodsState = kPanelSlidingIn;
  m_GoodsX.Set(800, 0, -kSlideFrames);
  m_GoodsAlpha.Set(0, 255, kSlideFrames);
  _Say("「いらっしゃい、なんにするんだい？」", "voice\\na5_0000.ogg");
}

void CBellShopScreen::_LoadPictures() {
  m_Ahead.TakeOrLoad(m_MoneyPanel, kMoneyPanelPicture);
  m_Ahead.TakeOrLoad(m_MoneyDigitSheet, kMoneyDigitsPicture);
  m_MoneyDigits.Init(&m_MoneyDigitSheet, 10, 2);
}

void CBellShopScreen::_LoadGoods() {
  m_Ahead.TakeOrLoad(m_GoodsPanel, kGoodsPanelPicture);
  m_Ahead.TakeOrLoad(m_PageSheet, kPageButtonsPicture);
  static const POINT kPageButtons[2] = {{448, 376}, {584, 376}};
  for (int i = 0; i < 2; ++i) {
    CFlashImageButton& button = m_PageButtons[static_cast<size_t>(i)];
    button.Release();
    if (!button.Create(&m_PageSheet, 2, 5, i, 0, i, 1, i, 2, i, 3, i, 4)) continue;
    button.SetMomentary(true);
    button.SetPosition(kPageButtons[i].x, kPageButtons[i].y);
  }
  m_Page = 0;
  // The first page has nothing before it. The next button can stay enabled, as the twelve goods
  // that are always offered already fill more than one page.
  m_PageButtons[0].Disable();

  m_Ahead.TakeOrLoad(m_PageDigitSheet, kPageDigitsPicture);
  m_PageDigits.Init(&m_PageDigitSheet, 14, 1);
  int offered = 0;
  for (size_t s = 0; s < kGoods.size(); ++s) {
    const Good& good = kGoods[s];
    // The offer is fixed here for the whole visit: a parameter that changes later does not add or
    // remove a good.
    m_Offered[s] = good.offer == kAlways || (good.offer == kWhenParam && Params().Get(good.category, good.index) != 0);
  }
  m_Ahead.TakeOrLoad(m_GoodsSheet, kGoodsPicture);
  for (int s = 0; s < kSlotCount; ++s) {
    const size_t k = static_cast<size_t>(s);
    m_Goods[k].Release();
    if (m_Offered[k] == 0) continue;
    const int n = offered++;
    // The number is given before the button is created, so a button that fails still keeps its
    // place and the goods after it do not move up.
    m_Numbers[k] = n;
    CFlashImageButton& button = m_Goods[k];
    if (!button.Create(&m_GoodsSheet, kSlotCount, 5, s, 0, s, 1, s, 2, s, 3, s, 4)) continue;
    button.SetMomentary(false);
    button.SetCanTurnOn(true);
    button.SetCanTurnOff(false);
    button.SetPosition(kPlaces[n % kPerPage].x, kPlaces[n % kPerPage].y);
  }
  _ApplyAvailability();
  // Rounds up to whole pages: 16 goods give 15 / 8 + 1 = 2, and 17 give 16 / 8 + 1 = 3.
  m_PageCount = offered > 0 ? (offered - 1) / kPerPage + 1 : 0;

  m_Ahead.TakeOrLoad(m_ExitSheet, kExitPicture);
  m_Exit.Release();
  if (m_Exit.Create(&m_ExitSheet, 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4)) {
    m_Exit.SetMomentary(false);
    m_Exit.SetCanTurnOff(false);
    m_Exit.SetPosition(672, 380);
  }
}

// The good numbered 10 is on page 1 (counted from 0) at place 2, which is (408, 136). The outputs
// are left untouched when the result is false.
bool CBellShopScreen::GetPlace(int slot, int* page, int* x, int* y) const {
  if (slot < 0 || slot >= kSlotCount || m_Offered[static_cast<size_t>(slot)] == 0) return false;
  const int n = m_Numbers[static_cast<size_t>(slot)];
  *page = n / kPerPage;
  *x = kPlaces[n % kPerPage].x;
  *y = kPlaces[n % kPerPage].y;
  return true;
}

// The offered test is needed because a slot that is not offered still has a number, 0 at first,
// which would put it on the first page. The slot must be in range.
bool CBellShopScreen::_OnPage(int slot) const {
  const size_t k = static_cast<size_t>(slot);
  return m_Offered[k] != 0 && m_Numbers[k] / kPerPage == m_Page;
}

// Only disables, and runs each frame so that a purchase also shuts out what the remaining money no
// longer covers. With 90 in hand, buying a good for 50 leaves 40: one priced 40 stays open, one
// priced 45 closes.
void CBellShopScreen::_ApplyAvailability() {
  const int money = Params().m_Money;
  for (int s = 0; s < kSlotCount; ++s) {
    const size_t k = static_cast<size_t>(s);
    if (m_Offered[k] == 0) continue;
    if (money < m_Prices[k] || Params().Get(pkey::kFlag.At(m_ItemIds[k])) != 0) m_Goods[k].Disable();
  }
}

void CBellShopScreen::_StepMoneyPanel() {
  if (m_MoneyState != kPanelSlidingIn) return;
  m_MoneyX.Next();
  m_MoneyAlpha.Next();
  if (m_MoneyX.IsAtEnd() && m_MoneyAlpha.IsAtEnd()) m_MoneyState = kPanelShown;
}

// The order matters: availability is settled before clicks are read, and the dialog takes its
// input before the goods can open it, so the click that opens it cannot also answer it.
void CBellShopScreen::_UpdateGoods() {
  CGameMain* game = Game();
  _ApplyAvailability();
  if (m_GoodsState == kPanelSlidingIn) {
    m_GoodsX.Next();
    m_GoodsAlpha.Next();
    if (m_GoodsX.IsAtEnd() && m_GoodsAlpha.IsAtEnd()) m_GoodsState = kPanelShown;
  }
  int x = -1, y = -1;
  game->GetPointer(&x, &y);
  const bool decide = game->IsDecidePressed();
  if (m_Dialog.IsOpen())
    m_Dialog.UpdateInput(x, y, decide);
  else
    m_Dialog.UpdateInput(-1, -1, false);

  // Worked out once for the frame. When it is false the buttons get a pointer at (-1, -1) and no
  // click, which also clears any highlight; goods on other pages are treated the same way.
  const bool input = m_GoodsState == kPanelShown && m_Step == kShopping && !m_Dialog.IsOpen();
  for (CFlashImageButton& button : m_PageButtons) input ? button.Update(x, y, decide) : button.Update(-1, -1, false);
  for (int s = 0; s < kSlotCount; ++s) {
    CFlashImageButton& button = m_Goods[static_cast<size_t>(s)];
    input && _OnPage(s) ? button.Update(x, y, decide) : button.Update(-1, -1, false);
  }
  input ? m_Exit.Update(x, y, decide) : m_Exit.Update(-1, -1, false);

  for (int i = 0; i < 2; ++i) {
    CFlashImageButton& button = m_PageButtons[static_cast<size_t>(i)];
    if (button.IsEntered()) game->PlaySelectSe();
    if (!button.IsTurnedOn()) continue;
    game->PlayDecideSe();
    m_Page = std::clamp(m_Page + (i == 0 ? -1 : 1), 0, std::max(m_PageCount - 1, 0));
    CFlashImageButton& previous = m_PageButtons[0];
    CFlashImageButton& next = m_PageButtons[1];
    // A page button is shut at its end of the range and reopened with TurnOff once there is
    // somewhere to go. With three pages, going from page 0 to 1 reopens the previous button, and
    // from 1 to 2 shuts the next one.
    if (m_Page == 0) {
      previous.Disable();
      if (next.IsDisabled()) next.TurnOff();
    } else if (m_PageCount == m_Page + 1) {
      next.Disable();
      if (previous.IsDisabled()) previous.TurnOff();
    } else {
      if (previous.IsDisabled()) previous.TurnOff();
      if (next.IsDisabled()) next.TurnOff();
    }
  }

  for (int s = 0; s < kSlotCount; ++s) {
    CFlashImageButton& button = m_Goods[static_cast<size_t>(s)];
    if (button.IsEntered()) {
      game->PlaySelectSe();
      if (!m_Dialog.IsOpen()) {
        TalkRecord line;
        line.text = ShopDescriptions().Line(s);
        Talk()->ShowTalkNow(line);
      }
    }
    if (!button.IsTurnedOn()) continue;
    m_Selected = s;
    // With confirmation on, the choice waits in m_Selected for the dialog; otherwise the click
    // buys at once. Purchase plays its own sound, so that path plays no decide sound here.
    if (game->GetConfig()->m_Confirm != 0) {
      game->PlayDecideSe();
      m_Dialog.SetKind(7);
      m_Dialog.Open();
    } else {
      Purchase(s);
    }
  }

  if (m_Dialog.IsOpen()) {
    for (int b = 0; b < CConfirmDialog::kButtonCount; ++b)
      if (m_Dialog.IsButtonEntered(b)) game->PlaySelectSe();
    if (m_Dialog.IsButtonClicked(0)) {
      if (m_Selected >= 0) Purchase(m_Selected);
      m_Dialog.Close();
    } else if (m_Dialog.IsButtonClicked(1)) {
      game->PlayCancelSe();
      m_Dialog.Close();
      if (m_Selected >= 0) m_Goods[static_cast<size_t>(m_Selected)].TurnOff();
    }
  }

  if (m_Exit.IsEntered()) game->PlaySelectSe();
  if (m_Exit.IsTurnedOn()) {
    game->PlayDecideSe();
    // The step switch has already run this frame, so the goodbye line is spoken in the next one.
    m_Step = kGoodbye;
  }

  for (CFlashImageButton& button : m_PageButtons) button.Tick();
  for (CFlashImageButton& button : m_Goods) button.Tick();
  m_Exit.Tick();
  m_Dialog.Update();
}

// Checks the slot's range but not the money or whether the item is owned: a caller must come
// through an enabled button or make sure of both itself.
void CBellShopScreen::Purchase(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  const size_t k = static_cast<size_t>(slot);
  Game()->PlayExtraSe();
  Params().RaiseFlagParam(m_ItemIds[k], 1);
  Params().AddMoney(-m_Prices[k]);
  m_Goods[k].Disable();
  _Say("「毎度あり！」", "voice\\na5_0002.ogg");
}

void CBellShopScreen::Draw() {
  _DrawGoodsPanel();
  _DrawMoneyPanel();
  m_Dialog.Draw();
}

void CBellShopScreen::_DrawGoodsPanel() {
  if (m_GoodsState == kPanelHidden) return;
  const bool sliding = m_GoodsState == kPanelSlidingIn;
  const int dx = sliding ? m_GoodsX.GetValue() : 0;
  const D3DCOLOR color = WithAlpha(sliding ? m_GoodsAlpha.GetValue() : 255);
  // Only the drawing is shifted. The buttons keep their final positions, which is harmless to the
  // pointer because input is off while the panel slides.
  const Matrix4 shift = Translation(dx);
  m_GoodsPanel.Draw(376 + dx, 0, color);
  m_PageDigits.DrawCell((m_Page + 1) % 10, 0, 492 + dx, 379, color);
  m_PageDigits.DrawCell(kSlashCell, 0, 517 + dx, 382, color);
  m_PageDigits.DrawCell(m_PageCount % 10, 0, 540 + dx, 383, color);
  for (CFlashImageButton& button : m_PageButtons) button.DrawTransformed(color, shift);
  for (int s = 0; s < kSlotCount; ++s)
    if (_OnPage(s)) m_Goods[static_cast<size_t>(s)].DrawTransformed(color, shift);
  m_Exit.DrawTransformed(color, shift);
}

void CBellShopScreen::_DrawMoneyPanel() {
  if (m_MoneyState == kPanelHidden) return;
  const bool sliding = m_MoneyState == kPanelSlidingIn;
  const int dx = sliding ? m_MoneyX.GetValue() : 0;
  const D3DCOLOR color = WithAlpha(sliding ? m_MoneyAlpha.GetValue() : 255);
  m_MoneyPanel.Draw(8 + dx, 0, color);
  // 305 is drawn as 5, 0 and 3 from the right, then the loop stops. The test for zero comes after
  // the drawing, so an empty purse still shows one 0, as does a negative amount.
  int money = std::max(Params().m_Money, 0);
  for (const POINT& place : kMoneyPlaces) {
    m_MoneyDigits.DrawCell(money % 10, 0, place.x + dx, place.y, color);
    money /= 10;
    if (money == 0) break;
  }
}

void CBellShopScreen::Restore() {
  m_Ahead.Clear();  // a kept texture may not have survived the device reset
  for (CFlashImageButton& button : m_PageButtons) button.Restore();
  for (CFlashImageButton& button : m_Goods) button.Restore();
  m_Exit.Restore();
  m_Dialog.Restore();
}

void CBellShopScreen::Refresh() {
  if (m_Step == kTutorial || m_Step == kTutorialEnded) {
    Talk()->DrawLayersSmall();
    Talk()->DrawTalkWindow();
  } else {
    Draw();
  }
}

// Set-up and shopping lock the talk scene's cancel, and this is where the lock is lifted. The
// container is tested first because the screen is reached through it.
CBellShopScreenAdapter::~CBellShopScreenAdapter() {
  if (m_Bell != nullptr && Screen() != nullptr) Talk()->cancelLocked = false;
}

// The inner shop is not made by the scene factory, so the container and owner are handed on here,
// before its Start reads the play data through them.
void CBellShopScreenAdapter::Start() {
  m_Shop.SetContainer(m_Bell);
  m_Shop.SetOwner(m_Owner);
  m_Shop.Start();
}

void CBellShopScreenAdapter::Update() {
  // The step is read before anything runs, so the frame that ends the tutorial is still handled in
  // the tutorial's order. There the shop gets its turn only when the talk scene's UpdateFrame
  // returns false.
  const int step = m_Shop.GetStep();
  if (step == CBellShopScreen::kTutorial || step == CBellShopScreen::kTutorialEnded) {
    if (!Talk()->UpdateFrame()) m_Shop.Update();
    return;
  }
  m_Shop.Update();
  UpdateTalkWithoutInput(Game(), Talk(), true);
}

void CBellShopScreenAdapter::Draw() { Talk()->DrawWith(&m_Shop); }

void CBellShopScreenAdapter::Restore() {
  Talk()->Restore();
  m_Shop.Restore();
}
