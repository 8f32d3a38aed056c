/*
 * Runs the home menu: seven main buttons, up to three levels of item popups, and the sliding cards
 * that show counts and costs. m_Mode is the centre of it: 0 is the main menu, 1 to 12 each stand
 * for one popup with layout mode + 9, and SetMode keeps popups and buttons in step with it. Each
 * frame Update moves the cards, passes pointer input to whichever level is active and turns clicks
 * into a new mode or a scene change. A chosen action is written to the play data before _GoTo
 * leaves, because the action scene reads it there. The adapter joins the screen to the talk scene,
 * which shares input and drawing with it.
 */
#include "game/week/home/RatHomeScreen.h"

#include <algorithm>
#include <iterator>

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/Matrix.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/week/home/RatHomeScene.h"

// The index is the button number used everywhere here: by kButtonModes, by ApplyAvailability and
// as the description type 0 to 6.
const CRatHomeScreen::ButtonRow CRatHomeScreen::kButtons[kButtonCount] = {
    {"obj\\m000_005.bmp", 176, 240}, {"obj\\m000_006.bmp", 8, 160},   {"obj\\m000_007.bmp", 408, 160},
    {"obj\\m000_008.bmp", 384, 280}, {"obj\\m000_009.bmp", 160, 160}, {"obj\\m000_010.bmp", 624, 160},
    {"obj\\m000_011.bmp", 640, 248},
};

namespace {

constexpr int kLeaveFrames = 30;
constexpr int kActionFrames = 20;
constexpr int kHomePanel = 9;
constexpr const char kHomeMusic[] = "bgm\\bgm_001.ogg";
constexpr int kBackdropKey = 100;
constexpr int kDimKey = 101;
// D3DCOLOR holds alpha in the top byte, so this is black at about half opacity.
constexpr D3DCOLOR kDim = 0x80000000u;
// Appearing and hiding take the same number of steps; the reversal in ShowCard and HideCard
// depends on that.
constexpr int kCardSteps = 15;

struct DescriptionRow {
  int type;
  const char* text;
  int card;
};

// Types 0 to 6 are the main buttons and 10 to 12 the items of the mode 2 popup. The last column is
// the card shown with the row, 0 being the overview.
constexpr DescriptionRow kDescriptions[] = {
    {0, "ミオナ達と楽しく家事をすることが出来ます。", 1},
    {1, "ミオナ達と外に出かけて遊ぶことが出来ます。", 0},
    {2, "ミオナ達と家でのんびり過ごすことが出来ます。", 6},
    {3, "ミオナ達と部屋の中で楽しく過ごすことが出来ます。", 5},
    {4, "体調不良のミオナを看病することが出来ます。", 0},
    {5, "様々なデータを確認することが出来ます。", 0},
    {6, "自宅行動を終了して屋敷に戻ります。", 0},
    {10, "", 2},
    {11, "", 3},
    {12, "", 4},
};

// Null for a type without a row; ShowDescription then leaves the text and cards as they are.
const DescriptionRow* FindDescription(int type) {
  for (const DescriptionRow& row : kDescriptions)
    if (row.type == type) return &row;
  return nullptr;
}

// The popup each mode opens (layout = mode + 9); index by mode.
constexpr int kModePopup[13] = {-1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 2, 2};

// Help lines of the items: items first..last of the mode show line + (item - first), or the
// one line for every item when same.
struct HelpRow {
  int mode, first, last, line;
  bool same;
};

// Modes 2, 9 and 10 have no row, nor have items 1 and 2 of mode 3, so entering those items shows
// no help line.
constexpr HelpRow kHelpLines[] = {
    {1, 0, 2, 0, false},  {6, 0, 2, 3, false},  {7, 0, 5, 6, false},   {8, -1, 9, 12, true},
    {3, 0, 0, 13, false}, {3, 3, 5, 14, false}, {4, 0, 3, 17, false},  {5, 0, 3, 21, false},
    {11, 0, 1, 25, false}, {12, 0, 1, 27, false},
};

// Mode 4, item 2 gives 17 + 2 = 19, while mode 8 gives 12 for any item from -1 to 9. Without a
// matching row the result is -1.
int HelpLineOf(int mode, int item) {
  for (const HelpRow& row : kHelpLines)
    if (row.mode == mode && item >= row.first && item <= row.last) return row.same ? row.line : row.line + item - row.first;
  return -1;
}

// The home button each main button's click opens (buttons 0..5).
constexpr int kButtonModes[6] = {1, 2, 6, 7, 8, 9};

// Cards 1..6: sums of counters and the stamina cost (2 more under happening kind 7).
struct IntRange {
  // Both ends are included. {0, -1} is the empty range: the loop in Sum does not run and the sum
  // is 0.
  int first, last;
};

// The two ranges in first are added into the upper count, second gives the lower one, and cost is
// shown without the happening surcharge.
struct CardRow {
  IntRange first[2];
  IntRange second;
  int cost;
};

// Outing counters are 2204 + destination, so the lower count covers destinations 4 and 5. Cards 2
// to 4 share these ranges and differ only in cost.
constexpr CardRow kOutingCard = {{{2204, 2207}, {2210, 2217}}, {2208, 2209}, 15};
constexpr CardRow kCards[CRatHomeScreen::kCardCount] = {
    {{{0, -1}, {0, -1}}, {0, -1}, 0},
    {{{2184, 2184}, {0, -1}}, {2185, 2186}, 15},
    kOutingCard,
    {{kOutingCard.first[0], kOutingCard.first[1]}, kOutingCard.second, 20},
    {{kOutingCard.first[0], kOutingCard.first[1]}, kOutingCard.second, 25},
    {{{2224, 2227}, {0, -1}}, {2228, 2229}, 15},
    {{{2244, 2244}, {0, -1}}, {2245, 2245}, 10},
};

// 64 bits keep the sum of several large counters from overflowing before ClampShown cuts it.
int64_t Sum(const CPlayData& data, IntRange range) {
  int64_t sum = 0;
  for (int n = range.first; n <= range.last; ++n) sum += data.GetInt(n);
  return sum;
}

// Five digit places are drawn, so 123456 becomes 99999 and a negative sum becomes 0. The clamp
// comes before the narrowing to int.
int ClampShown(int64_t value) { return static_cast<int>(value < 0 ? 0 : value > 99999 ? 99999 : value); }

// Digit places, most significant first.
constexpr int kCountX[5] = {639, 654, 670, 685, 700};
// One height per digit place, used together with kCountX at the same index; a shorter number uses
// the last entries.
constexpr int kFirstCountY[5] = {36, 37, 38, 35, 36};
constexpr int kSecondCountY[5] = {60, 61, 62, 59, 60};
constexpr int kCostX[2] = {639, 654}, kCostY[2] = {87, 88};
constexpr int kCardStaminaX[3] = {685, 700, 715}, kCardStaminaY[3] = {86, 87, 85};
constexpr int kStaminaX[3] = {636, 651, 666}, kStaminaY[3] = {38, 35, 36};
constexpr int kGrowthX[4] = {621, 636, 651, 666}, kGrowthY[4] = {87, 88, 85, 86};
constexpr int kFoodX[3] = {621, 636, 651}, kFoodY[3] = {113, 114, 111};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Help lines

const CHelpLineTable& RatHelpLines() {
  // The table is loaded on the first call and then kept, so later calls cost no file access.
  static const CHelpLineTable table = [] {
    CHelpLineTable t(CHelpLineTable::Fields::kDefault);
    t.Load("cfg\\rat_tutorial.txt");
    return t;
  }();
  return table;
}

// ---------------------------------------------------------------------------------------------
// The screen

CRatHomeScreen::CRatHomeScreen() = default;

// An action's screen replaces this one while the container lives on, and the home screen made
// after it takes back what this one read. The keep, not the container: the container may be
// going too.
CRatHomeScreen::~CRatHomeScreen() { _ShelvePictures(); }

CTalkScene* CRatHomeScreen::_Talk() const { return m_Owner != nullptr ? m_Owner->GetTalkScene() : nullptr; }

CPlayData* CRatHomeScreen::_Data() const { return m_Owner != nullptr ? m_Owner->GetPlayData() : nullptr; }

std::array<std::pair<CImage*, const char*>, CRatHomeScreen::kOwnPictures> CRatHomeScreen::_Pictures() {
  // Order matters: the first kCardPictures entries are what _LoadCards reads, the panel follows at
  // index kCardPictures and the buttons come after it. The pointers lead to members, so the list
  // is good only while the screen exists.
  std::array<std::pair<CImage*, const char*>, kOwnPictures> pictures = {{
      {&m_OverviewCard, "obj\\m000_000.bmp"},
      {&m_ActionCard, "obj\\m000_001.bmp"},
      {&m_DigitImage, "obj\\h001_000.bmp"},
      {&m_SymbolImage, "obj\\h001_001.bmp"},
      {&m_FoodMark, "obj\\m000_002.bmp"},
      {&m_ConditionImage, "obj\\m000_003.bmp"},
      {&m_Panel, "obj\\h001_005.bmp"},
  }};
  for (int i = 0; i < kButtonCount; ++i)
    pictures[kCardPictures + 1 + static_cast<size_t>(i)] = {&m_ButtonImages[static_cast<size_t>(i)], kButtons[i].picture};
  return pictures;
}

// Null without a keep, as for a screen that has no container; callers pass it on as it is.
CPictureShelf* CRatHomeScreen::_Shelf() const { return m_Keep != nullptr ? &m_Keep->screen : nullptr; }

void CRatHomeScreen::_LoadCards(CPictureShelf* shelf) {
  const auto pictures = _Pictures();
  for (size_t i = 0; i < kCardPictures; ++i) TakeOrLoadPicture(shelf, *pictures[i].first, pictures[i].second);
  // The sheets are set up after their pictures are in place. The condition sheet's ten cells match
  // the results 0 to 9 of ConditionCell.
  m_Digits.Init(&m_DigitImage, 10, 1);
  m_Symbols.Init(&m_SymbolImage, 3, 1);
  m_Conditions.Init(&m_ConditionImage, 10, 1);
}

void CRatHomeScreen::_ShelvePictures() {
  // The buttons draw from m_ButtonImages, so they let go before those pictures move to the shelf.
  for (CImageButton& button : m_Buttons) button.Release();
  CPictureShelf* shelf = _Shelf();
  for (const auto& [picture, path] : _Pictures()) ShelvePicture(shelf, path, *picture);
  for (size_t i = 0; i < kPopupCount; ++i) {
    if (m_Keep != nullptr)
      m_Popups[i].ShelveKept(m_Keep->popups[i]);
    else
      m_Popups[i].Reset();
  }
}

// Prepares everything in dependency order: the keep, the pictures, the buttons and popups built on
// them, the talk stage, and last the mode. Without a talk scene it does nothing, and no picture is
// loaded.
void CRatHomeScreen::Start() {
  CTalkScene* talk = _Talk();
  if (talk == nullptr) return;
  talk->cancelLocked = true;
  m_Owner->ShowPanelKept(kHomePanel);

  // The keep must be set before _Shelf is asked, or the pictures left by the previous home screen
  // would not be found.
  if (m_Container != nullptr) m_Keep = m_Container->ShareKeep();
  CPictureShelf* shelf = _Shelf();
  _LoadCards(shelf);
  // The panel's and the buttons' pictures follow the cards'.
  const auto pictures = _Pictures();
  for (size_t i = kCardPictures; i < pictures.size(); ++i)
    TakeOrLoadPicture(shelf, *pictures[i].first, pictures[i].second);
  for (int i = 0; i < kButtonCount; ++i) {
    CImageButton& button = m_Buttons[static_cast<size_t>(i)];
    button.Create(&m_ButtonImages[static_cast<size_t>(i)], 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4);
    button.SetPosition(kButtons[i].x, kButtons[i].y);
  }
  if (m_Keep != nullptr)
    for (size_t i = 0; i < kPopupCount; ++i) m_Popups[i].TakeKept(m_Keep->popups[i]);
  // The background reading starts over at the first popup mode, since this screen may have
  // received only some of the pictures from the keep.
  m_NextPreparedMode = 1;
  // Mode 0 has no popup (index -1), so the loop starts at 1 and covers layouts 10 to 21.
  for (int mode = 1; mode < static_cast<int>(std::size(kModePopup)); ++mode)
    m_Popups[static_cast<size_t>(kModePopup[mode])].PrepareSheets(mode + 9);
  CParamBlock* params = &_Data()->GetParams();
  for (CItemPopup& popup : m_Popups) {
    // Popups need the parameter block and the rules before SetMode opens one, as HomeItemRules
    // decides from that block which items appear.
    popup.SetParamBlock(params);
    popup.SetRules(HomeItemRules);
  }

  talk->ClearLayers();
  talk->SetBackdropLayer(kBackdropKey, 0);
  talk->ShowLayer(kBackdropKey);
  talk->SetColorLayer(kDimKey, kDim);
  talk->ShowLayer(kDimKey);
  talk->StartTransition(1, 15);
  talk->ShowMessageWindow();
  talk->ShowTalkNow(TalkRecord());

  // The home music goes on across the visits to the actions.
  if (!talk->IsMusicPlaying(kHomeMusic)) {
    talk->SetSoundFile(CRatHomeScene::kMusicGroup, 0, kHomeMusic);
    talk->SetSoundVolume(CRatHomeScene::kMusicGroup, 0, 80);
    talk->SetSoundPan(CRatHomeScene::kMusicGroup, 0, 0);
    talk->PlaySound(CRatHomeScene::kMusicGroup, 0, 0, 0);
  }

  ShowCard(0);
  // The button panel enters from 800 pixels to the left. Input on the main buttons waits until
  // this slide is done.
  if (m_SlideState != kSliding && m_SlideState != kSlideDone) {
    m_SlideState = kSliding;
    m_Slide.Set(-800, 0, -20);
  }
  // Comes after the buttons exist, because it turns them off and then disables those the player
  // cannot use.
  SetMode(0);
}

// Only disables buttons and never enables one; SetMode calls it after each change of mode.
void CRatHomeScreen::ApplyAvailability() {
  const CPlayData* data = _Data();
  if (data == nullptr) return;
  const int stamina = data->GetInt(pd::kStamina);
  const int kind = data->GetInt(pd::kHappening);
  auto disable = [this](int button) { m_Buttons[static_cast<size_t>(button)].Disable(); };
  // With kinds 3 and 4, for which the doctor charges a fee, only nursing (4) and the data button
  // (5) remain; even leaving the visit is blocked.
  if (kind == 3 || kind == 4) {
    for (int button : {0, 1, 2, 3, 6}) disable(button);
    return;
  }
  // Nursing is open only in those two kinds.
  disable(4);
  const int extra = kind == 7 ? 2 : 0;
  // The limits equal the cheapest cost of each action: 15 for housework, outings and room play, 10
  // for relaxing, or 17 and 12 under kind 7. Dearer outings are greyed item by item in
  // HomeItemRules.
  if (stamina < 15 + extra) {
    disable(0);
    disable(1);
    disable(3);
  }
  if (stamina < 10 + extra) disable(2);
}

// Expects 0 to 12, because m_Mode indexes kModePopup elsewhere without a check.
void CRatHomeScreen::SetMode(int mode) {
  m_Mode = mode;
  if (mode == 0) {
    for (CItemPopup& popup : m_Popups) popup.Close();
    for (CImageButton& button : m_Buttons) button.TurnOff();
  } else if (mode >= 1 && mode <= 12) {
    // Modes 11 and 12 are opened from mode 3, so the second popup stays open beneath the third.
    // Going from 3 to 4 closes and reopens the same popup with layout 13.
    if (mode <= 10) m_Popups[kSecondPopup].Close();
    m_Popups[kThirdPopup].Close();
    // Mode 11, for example, uses popup 2 with layout 20.
    CItemPopup& popup = m_Popups[static_cast<size_t>(kModePopup[mode])];
    popup.SetLayout(mode + 9);
    popup.Open();
  }
  ApplyAvailability();
}

void CRatHomeScreen::_ShowLine(const std::string& text) {
  CTalkScene* talk = _Talk();
  if (talk == nullptr) return;
  TalkRecord record;
  record.text = text;
  talk->ShowTalkWithVoice(record);
}

void CRatHomeScreen::ShowDescription(int type) {
  // Entering the same button again must not restart the text.
  if (type == m_ShownDescription) return;
  const DescriptionRow* row = FindDescription(type);
  if (row == nullptr) return;
  m_ShownDescription = type;
  // Forgets the help line, so that the same line can be shown again after this description has
  // replaced it.
  m_ShownHelpLine = -1;
  _ShowLine(row->text);
  for (int card = 0; card < kCardCount; ++card)
    if (card != row->card) HideCard(card);
  ShowCard(row->card);
}

// Leaves m_ShownDescription alone, so the card belonging to the open menu stays and
// ClearDescription still knows there is something to remove.
void CRatHomeScreen::ShowHelpLine(int line) {
  if (line == m_ShownHelpLine) return;
  m_ShownHelpLine = line;
  _ShowLine(RatHelpLines().Line(line));
}

// Called each frame in which no main button is hovered or clicked; the early return keeps it from
// closing the talk again and again.
void CRatHomeScreen::ClearDescription() {
  if (m_ShownDescription == -1) return;
  m_ShownDescription = m_ShownHelpLine = -1;
  if (CTalkScene* talk = _Talk()) talk->CloseTalk();
  for (int card = 1; card < kCardCount; ++card) HideCard(card);
  ShowCard(0);
}

void CRatHomeScreen::ShowCard(int card) {
  if (card < 0 || card >= kCardCount) return;
  const size_t n = static_cast<size_t>(card);
  int32_t& state = m_CardStates[n];
  // A card already appearing or shown is left alone, so repeated calls do not restart its
  // movement.
  if (state == kCardAppearing || state == kCardShown) return;
  const int h = m_OverviewCard.GetSize().second;
  // Turns a half-hidden card round without a jump. If hiding has reached position 5 of 15,
  // appearing starts at position 10 and plays only the remaining 5 steps. The old position must be
  // read before Set gives the animation new values.
  const int turnAt = state == kCardHiding ? kCardSteps - m_CardAlpha[n].GetPosition() : 0;
  state = kCardAppearing;
  // The card comes in diagonally from the upper right, offset by the overview card's height; that
  // picture also sets the distance for the action cards.
  m_CardX[n].Set(h, 0, -kCardSteps);
  m_CardY[n].Set(-h, 0, -kCardSteps);
  m_CardAlpha[n].Set(0, 255, kCardSteps);
  m_CardX[n].SetPosition(turnAt);
  m_CardY[n].SetPosition(turnAt);
  m_CardAlpha[n].SetPosition(turnAt);
}

void CRatHomeScreen::HideCard(int card) {
  if (card < 0 || card >= kCardCount) return;
  const size_t n = static_cast<size_t>(card);
  int32_t& state = m_CardStates[n];
  if (state != kCardAppearing && state != kCardShown) return;
  const int h = m_OverviewCard.GetSize().second;
  // The mirror of ShowCard: a card that has appeared up to position 4 starts hiding at position
  // 11, while a fully shown one starts at 0.
  const int turnAt = state == kCardAppearing ? kCardSteps - m_CardAlpha[n].GetPosition() : 0;
  state = kCardHiding;
  m_CardX[n].Set(0, h, kCardSteps);
  m_CardY[n].Set(0, -h, kCardSteps);
  m_CardAlpha[n].Set(255, 0, kCardSteps);
  m_CardX[n].SetPosition(turnAt);
  m_CardY[n].SetPosition(turnAt);
  m_CardAlpha[n].SetPosition(turnAt);
}

void CRatHomeScreen::_StepCards() {
  for (size_t n = 0; n < kCardCount; ++n) {
    int32_t& state = m_CardStates[n];
    if (state != kCardAppearing && state != kCardHiding) continue;
    m_CardX[n].Next();
    m_CardY[n].Next();
    m_CardAlpha[n].Next();
    // The state settles only when position and opacity have all finished; from then on _DrawCards
    // ignores the animated values.
    if (m_CardX[n].IsAtEnd() && m_CardY[n].IsAtEnd() && m_CardAlpha[n].IsAtEnd())
      state = state == kCardAppearing ? kCardShown : kCardHidden;
  }
}

void CRatHomeScreen::Update() {
  // Set anew each frame because the transit and leave scenes clear the flag on the shared talk
  // scene.
  if (CTalkScene* talk = _Talk()) talk->cancelLocked = true;
  // The cards keep moving even in frames where _UpdateInput returns early because a scene change
  // is running.
  _StepCards();
  const int mode = m_Mode;
  _UpdateInput();
  if (m_Mode == mode) _PrepareNextPopup();
}

// One picture a frame, in a frame that opened no popup, ahead of the click that opens it: a
// popup read on the click stalls that frame.
void CRatHomeScreen::_PrepareNextPopup() {
  // The counter keeps its place between frames: it stays on a mode while PrepareOne reports work
  // and moves on when nothing is left. At 13 the loop no longer runs.
  for (; m_NextPreparedMode >= 1 && m_NextPreparedMode < static_cast<int>(std::size(kModePopup)); ++m_NextPreparedMode)
    if (m_Popups[static_cast<size_t>(kModePopup[m_NextPreparedMode])].PrepareOne(m_NextPreparedMode + 9)) return;
}

void CRatHomeScreen::_UpdateInput() {
  // A busy scene manager blocks all input, so a second click cannot ask for another scene during a
  // fade.
  if (m_Owner == nullptr || m_Container == nullptr || m_Container->GetManager().IsBusy()) return;
  CGameMain* game = m_Owner->GetGameMain();
  if (m_SlideState == kSliding) {
    m_Slide.Next();
    if (m_Slide.IsAtEnd()) m_SlideState = kSlideDone;
  }

  int x = -1, y = -1;
  game->GetPointer(&x, &y);
  const bool decide = game->IsDecidePressed();
  // The main buttons see the pointer only after the slide, in mode 0 and with the first two popups
  // at rest; otherwise a click could reach a button beneath a popup that is still closing.
  if (m_SlideState == kSlideDone && m_Mode == 0 && !m_Popups[kFirstPopup].IsAnimating() &&
      !m_Popups[kSecondPopup].IsAnimating()) {
    bool taken = false;
    for (CImageButton& button : m_Buttons) {
      // Once one button has the pointer, the later ones are told it is at (-1, -1), so overlapping
      // pictures cannot both be hovered. The lower index wins.
      if (taken) {
        button.Update(-1, -1, false);
        continue;
      }
      button.Update(x, y, decide);
      taken = button.IsHover() || button.IsTurnedOn();
    }
    if (!taken) ClearDescription();
  } else {
    for (CImageButton& button : m_Buttons) button.Update(-1, -1, false);
  }
  for (CImageButton& button : m_Buttons) button.Tick();

  const int mode = m_Mode;
  // Just the popup of the current mode receives the pointer; the ones beneath it stay visible but
  // do not react.
  const int active = mode == 0 ? -1 : kModePopup[mode];
  for (int p = 0; p < kPopupCount; ++p) {
    if (p == active)
      m_Popups[static_cast<size_t>(p)].UpdateInput(x, y, decide);
    else
      m_Popups[static_cast<size_t>(p)].UpdateInput(-1, -1, false);
  }

  for (int i = 0; i < kButtonCount; ++i) {
    CImageButton& button = m_Buttons[static_cast<size_t>(i)];
    if (button.IsEntered()) OnButtonEntered(i);
    if (button.IsTurnedOn()) {
      OnButtonClicked(i);
      // The click may have changed the mode or started a scene change, so the remaining buttons
      // are not looked at in this frame.
      break;
    }
  }
  if (game->IsCancelPressed()) OnCancel();

  for (int p = 0; p < kPopupCount; ++p) {
    CItemPopup& popup = m_Popups[static_cast<size_t>(p)];
    bool clicked = false;
    // One click is handled per frame. Stopping at it keeps a popup opened by that click from also
    // being tested with the same input.
    for (int item = CItemPopup::kExtraButton; item < CItemPopup::kItemCount && !clicked; ++item) {
      if (popup.IsButtonEntered(item)) OnItemEntered(p, item);
      if (popup.IsButtonClicked(item)) {
        clicked = true;
        OnItemClicked(p, item);
      }
    }
    if (clicked) break;
  }
  // All popups advance, including those being closed, so that their animations can finish.
  for (CItemPopup& popup : m_Popups) popup.Update();
}

void CRatHomeScreen::OnButtonEntered(int button) {
  m_Owner->GetGameMain()->PlaySelectSe();
  ShowDescription(button);
}

void CRatHomeScreen::OnButtonClicked(int button) {
  CGameMain* game = m_Owner->GetGameMain();
  game->PlayDecideSe();
  // Buttons 0 to 5 open a popup. Button 6 ends the visit, through the question in mode 10 only if
  // the configuration asks for confirmation.
  if (button >= 0 && button < 6) {
    SetMode(kButtonModes[button]);
  } else if (button == 6) {
    if (game->GetConfig()->m_Confirm != 0)
      SetMode(10);
    else
      _GoTo(CRatHomeScene::kLeave);
  }
}

void CRatHomeScreen::OnCancel() {
  CGameMain* game = m_Owner->GetGameMain();
  // The main menu has nowhere to go back to, so cancel does nothing there, not even a sound.
  if (m_Mode == 0) return;
  game->PlayCancelSe();
  // Cancel goes up one level: 3 to 5 return to 2, 11 and 12 to 3, and the others to the main menu.
  if (m_Mode >= 3 && m_Mode <= 5) {
    SetMode(2);
    m_Popups[kFirstPopup].SetOpen();
  } else if (m_Mode == 11 || m_Mode == 12) {
    SetMode(3);
    m_Popups[kSecondPopup].SetOpen();
  } else {
    SetMode(0);
  }
}

void CRatHomeScreen::OnItemEntered(int popup, int item) {
  const int mode = m_Mode;
  // A popup that is not the one of the current mode may still report an item, for example while
  // closing; it is ignored.
  if (mode == 0 || kModePopup[mode] != popup) return;
  m_Owner->GetGameMain()->PlaySelectSe();
  if (mode == 2) {
    // Item 1 gives description 11, and so card 3 with the cost 20.
    if (item >= 0 && item <= 2) ShowDescription(10 + item);
    return;
  }
  const int line = HelpLineOf(mode, item);
  if (line >= 0) ShowHelpLine(line);
}

void CRatHomeScreen::OnItemClicked(int popup, int item) {
  CGameMain* game = m_Owner->GetGameMain();
  CPlayData* data = _Data();
  // The mode at the time of the click is kept, because SetMode below changes m_Mode while the
  // later branches must still judge by the old one.
  const int mode = m_Mode;
  if (mode == 0 || kModePopup[mode] != popup) return;
  if (popup == kFirstPopup) {
    game->PlayDecideSe();
    if (item == CItemPopup::kExtraButton) {
      SetMode(0);
      return;
    }
    switch (mode) {
      case 1:
        if (item >= 0 && item <= 2) {
          // The choice is stored before the scene change, since the action takes it from the play
          // data in its first step.
          data->SetInt(pd::kHouseworkChoice, item);
          // 6 + 1 = 7 is the transit scene whose target is type 1, so the action starts behind a
          // black screen.
          _GoTo(CRatHomeScene::kFirstTransit + CRatHomeScene::kHousework);
        }
        break;
      case 2:
        // The three items lead to the outing popups of modes 3, 4 and 5.
        if (item >= 0 && item <= 2) SetMode(3 + item);
        break;
      case 6:
        if (item >= 0 && item <= 1) {
          data->SetInt(pd::kRelaxChoice, item);
          _GoTo(CRatHomeScene::kFirstTransit + CRatHomeScene::kRelax);
        }
        break;
      case 7:
        if (item >= 0 && item <= 5) {
          data->SetInt(pd::kRoomPlayChoice, item);
          _GoTo(CRatHomeScene::kFirstTransit + CRatHomeScene::kRoomPlay);
        }
        break;
      case 8:
        if (item == 0) _GoTo(CRatHomeScene::kFirstTransit + CRatHomeScene::kNursing);
        break;
      case 9:
        // The status scenes are pushed over the game, so the home screen keeps its mode and popup.
        if (item == 0) game->PushScene(OuterSceneType::kPlayerStatus, kFade15);
        if (item == 1) game->PushScene(OuterSceneType::kHeroineStatus, kFade15);
        break;
      case 10:
        if (item == 0) _GoTo(CRatHomeScene::kLeave);
        if (item == 1) SetMode(0);
        break;
      default:
        break;
    }
    return;
  }

  int destination = -1;
  if (item == CItemPopup::kExtraButton) {
    game->PlayCancelSe();
    // Back one level: from the second popup to mode 2, from the third to mode 3.
    SetMode(popup == kSecondPopup ? 2 : 3);
    m_Popups[popup == kSecondPopup ? kFirstPopup : kSecondPopup].SetOpen();
    return;
  }
  if (popup == kSecondPopup) game->PlayDecideSe();
  if (mode == 3) {
    // Items 1 and 2 open a further popup and set no destination; it stays -1 and nothing is left
    // for this click.
    if (item == 1) SetMode(11);
    if (item == 2) SetMode(12);
    if (item == 0 || (item >= 3 && item <= 5)) destination = item;
  } else if (mode == 4 && item >= 0 && item <= 3) {
    destination = item + 6;
  } else if (mode == 5 && item >= 0 && item <= 3) {
    destination = item + 10;
  } else if ((mode == 11 || mode == 12) && item >= 0 && item <= 1) {
    // Together the popups number the destinations without overlap: mode 4 gives 6 to 9, mode 5
    // gives 10 to 13, mode 11 gives 14 and 15, mode 12 gives 16 and 17. COutingAction::EffectOf
    // relies on these numbers.
    destination = item + (mode == 11 ? 14 : 16);
  }
  if (destination >= 0) {
    data->SetInt(pd::kDestination, destination);
    _GoTo(CRatHomeScene::kFirstTransit + CRatHomeScene::kOuting);
  }
}

void CRatHomeScreen::_GoTo(int type) {
  // Leaving the visit fades over 30 frames, going to an action over 20.
  m_Container->ChangeSubScene(type, 1, type == CRatHomeScene::kLeave ? kLeaveFrames : kActionFrames);
  m_Owner->HideAllPanels();
}

// ---------------------------------------------------------------------------------------------
// Drawing

CItemPopup::ItemRuling HomeItemRules(int layout, const CParamBlock& p) {
  // The layout is the mode + 9, so case 10 belongs to mode 1. Remove is used where an item is not
  // unlocked yet, Grey where stamina is too low.
  CItemPopup::ItemRuling r;
  const int stamina = p.m_Stamina;
  const bool happening7 = p.m_HappeningKind == 7;
  switch (layout) {
    case 10:
      if (p.Get(pkey::kLaterHomeActions) == 0) {
        r.Remove(1);
        r.Remove(2);
      }
      if (p.Get(pkey::kHouseworkScore) < 20) r.Remove(2);
      // These items ask for 50 stamina although the action itself costs 15, or 17 under kind 7.
      if (stamina < 50) {
        r.Grey(1);
        r.Grey(2);
      }
      break;
    case 11: {
      // The limits match the outing costs of 15, 20 and 25 plus the surcharge of 2, so a
      // destination group that cannot be paid for is greyed.
      const int t1 = happening7 ? 17 : 15, t2 = happening7 ? 22 : 20, t3 = happening7 ? 27 : 25;
      if (stamina < t1) r.Grey(0);
      if (stamina < t2) r.Grey(1);
      if (stamina < t3) r.Grey(2);
      // Without a single companion met, the third group would open an empty popup: layout 14
      // removes its items by the same flags.
      if (std::none_of(std::begin(pkey::kCompanionMet), std::end(pkey::kCompanionMet),
                       [&](ParamKey met) { return p.Get(met) != 0; }))
        r.Remove(2);
      break;
    }
    case 12: {
      const bool unlocked = p.Get(pkey::kFlag.At(4)) != 0 || p.Get(pkey::kLaterHomeActions) != 0;
      // Flags 5 and 6 must be exactly 1 here. The same flags rule layouts 20 and 21, which these
      // two items open.
      if (!(p.Get(pkey::kFlag.At(5)) == 1 && unlocked)) r.Remove(1);
      if (!(p.Get(pkey::kFlag.At(6)) == 1 && unlocked)) r.Remove(2);
      if (p.Get(pkey::kFlag.At(7)) == 0) {
        r.Remove(3);
        r.Remove(5);
      }
      if (p.Get(pkey::kFlag.At(4)) == 0) r.Remove(4);
      if (p.Get(pkey::kLaterHomeActions) == 0) {
        r.Remove(4);
        r.Remove(5);
      }
      // Item 4 needs 5 home actions in total and item 5 needs 10, on top of the flags above.
      if (p.Get(pkey::kHomeActionsTotal) < 5) r.Remove(4);
      if (p.Get(pkey::kHomeActionsTotal) < 10) r.Remove(5);
      if (stamina < 60) {
        r.Grey(4);
        r.Grey(5);
      }
      break;
    }
    case 14: {
      const bool a = p.Get(pkey::kCompanionMet[0]) != 0, b = p.Get(pkey::kCompanionMet[1]) != 0,
                 c = p.Get(pkey::kCompanionMet[2]) != 0;
      if (!a) r.Remove(0);
      if (!b) r.Remove(1);
      if (!c) r.Remove(2);
      // The last item needs all three companions.
      if (!(a && b && c)) r.Remove(3);
      break;
    }
    case 15:
      if (p.Get(pkey::kLaterHomeActions) == 0 || p.Get(pkey::kRelaxSecondOpen) == 0) r.Remove(1);
      if (stamina < 50) r.Grey(1);
      break;
    case 16:
      if (p.Get(pkey::kLaterHomeActions) == 0) {
        r.Remove(4);
        r.Remove(5);
      }
      if (stamina < 50) {
        r.Grey(4);
        r.Grey(5);
      }
      if (p.Get(pkey::kFlag.At(2)) == 0) r.Remove(1);
      if (p.Get(pkey::kFlag.At(12)) == 0) r.Remove(2);
      if (p.Get(pkey::kFlag.At(18)) == 0) r.Remove(3);
      if (!(p.Get(pkey::kFlag.At(21)) != 0 && p.Get(pkey::kRoomPlayLastOpen) != 0)) r.Remove(5);
      break;
    case 20:
    case 21: {
      // Without the flag both items go, and the break skips the remaining tests.
      const int flag = p.Get(pkey::kFlag.At(layout == 20 ? 5 : 6));
      if (flag == 0) {
        r.Remove(0);
        r.Remove(1);
        break;
      }
      if (p.Get(pkey::kFlag.At(4)) == 0) r.Remove(0);
      if (p.Get(pkey::kLaterHomeActions) == 0)
        r.Remove(1);
      else if (stamina < (happening7 ? 32 : 30))
        r.Grey(1);
      break;
    }
    default:
      break;
  }
  return r;
}

int CRatHomeScreen::ConditionCell(int happening, int food) {
  // A listed happening decides the picture whatever the food value is. Otherwise steps of 20 are
  // used: 20 gives cell 5, 21 gives cell 6 and 100 gives cell 9.
  switch (happening) {
    case 3: return 0;
    case 4: return 1;
    case 7: return 2;
    case 6: return 3;
    case 8: return 4;
    default: break;
  }
  if (food <= 20) return 5;
  if (food <= 40) return 6;
  if (food <= 60) return 7;
  if (food <= 80) return 8;
  if (food <= 100) return 9;
  return 0;
}

int CRatHomeScreen::DigitCount(int value, int places) {
  // At least 1, so zero is still drawn, and at most places: 250 in three places gives 3, and so
  // does 1000. The 64-bit limit cannot overflow on the way to ten digits.
  int count = 1;
  for (int64_t limit = 10; count < places && value >= limit; limit *= 10) ++count;
  return count;
}

void CRatHomeScreen::_DrawNumber(int value, const int* xs, const int* ys, int places, int dx, int dy, D3DCOLOR color) {
  if (value < 0) value = 0;
  const int count = DigitCount(value, places);
  int64_t divisor = 1;
  for (int i = 1; i < count; ++i) divisor *= 10;
  // Right-aligned without leading zeros: 42 in three places starts at place 1 with divisor 10,
  // drawing 4 and then 2. Too large a value would lose its leading digits, which is why sums pass
  // through ClampShown first.
  for (int place = places - count; place < places; ++place, divisor /= 10)
    m_Digits.DrawCell(static_cast<int>(value / divisor % 10), 0, xs[place] + dx, ys[place] + dy, color);
}

void CRatHomeScreen::_DrawCard(int card, int dx, int dy, D3DCOLOR color) {
  const CPlayData& data = *_Data();
  const int stamina = data.GetInt(pd::kStamina);
  const int kind = data.GetInt(pd::kHappening);
  // The overview has a layout of its own; the other cards share one picture and differ only in
  // their kCards row.
  if (card == 0) {
    m_OverviewCard.Draw(280 + dx, 0 + dy, color);
    _DrawNumber(stamina, kStaminaX, kStaminaY, 3, dx, dy, color);
    m_Conditions.DrawCell(ConditionCell(kind, data.GetInt(pd::kFullness)), 0, 620 + dx, 58 + dy, color);
    _DrawNumber(data.GetInt(pd::kGrowth), kGrowthX, kGrowthY, 4, dx, dy, color);
    _DrawNumber(data.GetInt(pd::kFullness), kFoodX, kFoodY, 3, dx, dy, color);
    m_FoodMark.Draw(667 + dx, 116 + dy, color);
    return;
  }
  const CardRow& row = kCards[card];
  m_ActionCard.Draw(280 + dx, 0 + dy, color);
  _DrawNumber(ClampShown(Sum(data, row.first[0]) + Sum(data, row.first[1])), kCountX, kFirstCountY, 5, dx, dy, color);
  _DrawNumber(ClampShown(Sum(data, row.second)), kCountX, kSecondCountY, 5, dx, dy, color);
  // Shows what ChargeAction will take: card 3 reads 20, or 22 under kind 7.
  _DrawNumber(row.cost + (kind == 7 ? 2 : 0), kCostX, kCostY, 2, dx, dy, color);
  m_Symbols.DrawCell(2, 0, 667 + dx, 89 + dy, color);
  _DrawNumber(stamina, kCardStaminaX, kCardStaminaY, 3, dx, dy, color);
}

void CRatHomeScreen::_DrawCards() {
  for (int card = 0; card < kCardCount; ++card) {
    const size_t n = static_cast<size_t>(card);
    const int state = m_CardStates[n];
    if (state == kCardHidden) continue;
    const bool moving = state == kCardAppearing || state == kCardHiding;
    const int dx = moving ? m_CardX[n].GetValue() : 0;
    const int dy = moving ? m_CardY[n].GetValue() : 0;
    const int alpha = moving ? m_CardAlpha[n].GetValue() : 255;
    // Opacity goes into the top byte over white, so 170 gives 0xAAFFFFFF. The cast comes before
    // the shift because 255 << 24 does not fit a signed int.
    _DrawCard(card, dx, dy, static_cast<D3DCOLOR>(alpha) << 24 | 0xFFFFFFu);
  }
}

// Draws from back to front: panels, cards, the button panel, its buttons, then the popups in order
// of depth.
void CRatHomeScreen::Draw() {
  if (m_Owner == nullptr) return;
  m_Owner->DrawPanels();
  _DrawCards();
  const int offset = m_SlideState == kSliding ? m_Slide.GetValue() : 0;
  Matrix4 shift;
  // The buttons are shifted by matrix while their stored positions stay fixed; the panel adds the
  // same offset to its x, so both slide as one.
  MatrixTranslation(shift, static_cast<float>(offset), 0.0f, 0.0f);
  m_Panel.Draw(0 + offset, 152, kOpaqueWhite);
  for (CImageButton& button : m_Buttons) button.DrawTransformed(kOpaqueWhite, shift);
  for (CItemPopup& popup : m_Popups) popup.Draw();
}

void CRatHomeScreen::Restore() {
  // A created overview card shows that Start has loaded the pictures. The null shelf bypasses the
  // keep, which the container empties on a restore.
  if (m_OverviewCard.IsCreated()) _LoadCards(nullptr);
  for (CImageButton& button : m_Buttons) button.Restore();
  for (CItemPopup& popup : m_Popups) popup.Restore();
}

// Reads nothing from the save; it only brings the home panel back.
void CRatHomeScreen::LoadState(CPlayData*) {
  if (m_Owner != nullptr) m_Owner->ShowPanelKept(kHomePanel);
}

// ---------------------------------------------------------------------------------------------
// The adapter

void CRatHomeScreenAdapter::Start() {
  // Container and owner come first, because Start reaches the keep, the talk scene and the play
  // data through them.
  m_Screen.SetContainer(m_Container);
  m_Screen.SetOwner(m_Owner);
  m_Screen.Start();
}

void CRatHomeScreenAdapter::Update() {
  CTalkScene* talk = m_Container->GetTalkScene();
  if (talk == nullptr) return;
  if (m_Screen.GetMode() == 0) {
    // In the main menu the talk scene goes first, and the screen gets the frame only when
    // UpdateFrame returns false.
    if (!talk->UpdateFrame()) m_Screen.Update();
    return;
  }
  m_Screen.Update();
  CGameMain* game = m_Owner->GetGameMain();
  // With a popup open the screen goes first. The devices are then locked while the talk scene
  // updates, so the same click or key does not also act on the talk window, and unlocked right
  // after.
  game->GetKeyboard().LockForFrames(2);
  game->GetMouse().LockForFrames(2);
  talk->UpdateFrame();
  game->GetKeyboard().LockForFrames(0);
  game->GetMouse().LockForFrames(0);
}

void CRatHomeScreenAdapter::Draw() {
  if (CTalkScene* talk = m_Container->GetTalkScene())
    talk->DrawWith(&m_Screen);
  else
    m_Screen.Draw();
}

void CRatHomeScreenAdapter::Restore() {
  if (CTalkScene* talk = m_Container->GetTalkScene()) talk->Restore();
  m_Screen.Restore();
}

void CRatHomeScreenAdapter::Refresh() {
  if (CTalkScene* talk = m_Container->GetTalkScene()) {
    talk->DrawLayersSmall();
    talk->DrawTalkWindow();
  }
  // Drawn last, so the menu lies over the layers and the talk window.
  m_Screen.Draw();
}
