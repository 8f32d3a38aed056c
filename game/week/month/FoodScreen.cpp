/*
 * Runs a monthly screen on which the player chooses an amount of food, pays for it and gets the
 * fullness it gives. Start loads the pictures and sets a first amount; after that each Update
 * feeds input to the buttons and the dialog, runs the row of the step table that m_Step names, and
 * moves the panel. Buttons and dialog answers write m_Step directly, and the table moves it
 * otherwise. The amount stays a mere choice, shown by the drawing code as if already paid, until
 * the sending step writes it to the play data. The adapter at the end decides whether this screen
 * or the talk scene updates first.
 */
#include "game/week/month/FoodScreen.h"

#include <algorithm>

#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/week/month/MonthMusic.h"
#include "game/week/month/RollingCounter.h"
#include "platform/kernel/Debug.h"

namespace {

// The column picks the half of the two-column button picture: 0 for the buttons that add, 1 for
// those that take away. The row index is also the button index, so ApplyAmountButton finds its
// change here.
struct AmountButton {
  int column;
  POINT at;
  int change;
};
constexpr AmountButton kAmountRows[CFoodScreen::kAmountButtons] = {
    {0, {470, 163}, 1000},  {0, {500, 159}, 100},  {0, {529, 164}, 10},  {0, {559, 159}, 1},
    {1, {468, 222}, -1000}, {1, {499, 216}, -100}, {1, {528, 223}, -10}, {1, {558, 215}, -1},
};
constexpr POINT kDecideAt = {312, 344};
constexpr POINT kPanelAt = {224, 0};

// A figure's digit places, ones first; a place other than the ones is drawn only when the figure
// reaches its power of ten (or always, for the amount).
struct FigureRow {
  int sign;  // -1: none
  POINT signAt;
  // How many of the places are used. A figure with more digits than this loses its highest ones:
  // 12345 in four places shows 2345.
  int count;
  POINT places[7];
  bool allDigits;
};
enum Figure { kUnitPrice = 0, kRequired, kAmount, kMoneyLeft, kFullness, kFigureCount };
// One row for each Figure value, in the enum's order; _DrawFigures fills its values in that same
// order, so the three must change together.
constexpr FigureRow kFigures[kFigureCount] = {
    {10, {578, 86}, 3, {{555, 86}, {535, 86}, {517, 87}}, false},
    {-1, {0, 0}, 4, {{557, 122}, {536, 126}, {516, 123}, {495, 127}}, false},
    {-1, {0, 0}, 4, {{557, 184}, {527, 190}, {496, 186}, {466, 190}}, true},
    {10, {579, 260}, 7, {{555, 261}, {536, 265}, {516, 262}, {495, 265}, {476, 258}, {456, 263}, {435, 261}}, false},
    {11, {578, 302}, 3, {{556, 299}, {536, 302}, {516, 298}}, false},
};

constexpr char kAdvisorLine[] =
    "「ミオナちゃんの不満が溜まっているようね。\n　ストレスのせいで、いつもより多めに食糧を欲しがっているわ」";
// Goes into the talk record's name field, so this sentence stands where a speaker's name would.
constexpr char kGuideSpeaker[] = "ミオナに仕送りする食糧量を決定します。満腹度は持ち越されません。";
constexpr char kGuideText[] =
    "要求食糧は満腹度１００％を満たせる食糧の仕送り量を表してします。\nミオナが不満状態のときは要求食糧が１．５倍に増加します。\n"
    "満腹度が9%以下になるとミオナは倒れてしまいます｡注意してください｡";

}  // namespace

CFoodScreen::CFoodScreen() { MatrixIdentity(m_Transform); }

CFoodScreen::~CFoodScreen() = default;

// The owner is not checked here, so callers must have one; Start, Update, Draw and Refresh return
// early without it.
CTalkScene* CFoodScreen::_Talk() const { return m_Owner->GetTalkScene(); }
CPlayData* CFoodScreen::_Data() const { return m_Owner->GetPlayData(); }

// Works in 64 bits so that amount times price cannot overflow. With amount 500, price 3, money
// 1000 and required 400, the cost 1500 is too high, so 1000 / 3 gives 333, which is under 400 and
// stands. A price of 0 or less skips the money limit, and with it a division by zero.
int CFoodScreen::Bounded(int amount, int unitPrice, int money, int required) {
  int64_t bounded = std::max(amount, 0);
  // The largest affordable amount; a negative purse from a damaged save affords nothing rather
  // than counting below zero.
  if (unitPrice > 0 && bounded * unitPrice > money) bounded = std::max<int64_t>(money, 0) / unitPrice;
  return static_cast<int>(std::min<int64_t>(bounded, std::max(required, 0)));
}

void CFoodScreen::_Bound() {
  const CParamBlock& params = _Data()->params;
  m_Amount = Bounded(m_Amount, params.GetModeFactor(), _Data()->GetInt(pd::kMoney), params.GetFoodNeed());
}

// The first amount is a tenth of the need, rounded up: a need of 95 gives (95 + 9) / 10 = 10.
// _Bound then lowers it if the money does not reach.
void CFoodScreen::Start() {
  if (m_Owner == nullptr) return;
  m_Owner->ShowPanel(22);
  const int required = _Data()->params.GetFoodNeed();
  m_Amount = (required + 9) / 10;
  _Bound();
  m_Panel.LoadFile("obj\\p000_000.bmp", false, false);
  m_Digits.LoadFile("obj\\p001_000.bmp", false, false);
  m_DigitCells.Init(&m_Digits, 14, 1);
  m_DecidePicture.LoadFile("obj\\p000_002.bmp", false, false);
  m_DecideButton.Create(&m_DecidePicture, 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4);
  m_DecideButton.SetMomentary(true);
  m_DecideButton.SetPosition(kDecideAt.x, kDecideAt.y);
  m_AmountPicture.LoadFile("obj\\p000_001.bmp", false, false);
  for (int i = 0; i < kAmountButtons; ++i) {
    CFlashImageButton& button = m_AmountButtons[i];
    const int c = kAmountRows[i].column;
    button.Create(&m_AmountPicture, 2, 5, c, 0, c, 1, c, 2, c, 3, c, 4);
    button.SetMomentary(true);
    button.SetPosition(kAmountRows[i].at.x, kAmountRows[i].at.y);
    const RECT hit = button.GetHitRect();
    // Narrows the area that reacts to the pointer by 2 pixels on each side.
    button.SetHitRect(hit.left + 2, hit.top + 2, hit.right - 2, hit.bottom - 2);
  }
  CTalkScene* talk = _Talk();
  talk->ClearLayers();
  talk->LoadLayerImage(100, "bg\\bg06mk.bmp");
  talk->ShowLayer(100);
  talk->StartTransition(1, 15);
  talk->ShowMessageWindow();
  StartMonthMusic(*talk);
  // A panel left over from an earlier run must be hidden first, since _SlideIn does nothing when
  // the panel already counts as shown.
  if (m_PanelState != kHidden) _PutPanel(false);
  // Enters the friend's part of the step table, which joins the usual path at step 0.
  if (_Data()->params.Get(pkey::kGoodMood) == 0) m_Step = -1;
}

// A change that goes too far ends at the nearest bound: 250 with the -1000 button becomes -750 and
// then 0. The sum is made in 64 bits because SetAmount stores its value unchecked.
void CFoodScreen::ApplyAmountButton(int index) {
  if (index < 0 || index >= kAmountButtons) return;
  m_Amount = static_cast<int>(std::clamp<int64_t>(int64_t{m_Amount} + kAmountRows[index].change, INT32_MIN, INT32_MAX));
  _Bound();
}

// With confirmation switched off in the settings the question is skipped and step 3 starts the
// sending at once. Otherwise the kind of question depends on the fullness the present amount would
// give.
void CFoodScreen::Decide() {
  if (m_Owner->GetGameMain()->GetConfig()->m_Confirm == 0) {
    m_Step = 3;
    return;
  }
  m_Step = 2;
  m_Dialog.SetKind(_Data()->params.GetFullnessPercent(m_Amount) <= 9 ? kDialogTooLittle : kDialogSend);
  m_Dialog.Open();
}

// Sets the step itself instead of waiting for the table's row for step 2, which only handles
// cancelling. Other button numbers change nothing.
void CFoodScreen::Answer(int button) {
  CGameMain* game = m_Owner->GetGameMain();
  if (button == 0) {
    game->PlayDecideSe();
    m_Dialog.Close();
    m_Step = 3;
  } else if (button == 1) {
    game->PlayCancelSe();
    m_Dialog.Close();
    m_Step = 1;
  }
}

// Input is handled before the step table runs, so a click's new step is the one the table sees in
// the same frame. During a scene change the pointer stays at -1, -1 and no press is passed on,
// while steps and animations still run.
void CFoodScreen::Update() {
  if (m_Owner == nullptr) return;
  // Taken first: the decide button and the dialog's answers move the step too.
  const int step = m_Step;
  CGameMain* game = m_Owner->GetGameMain();
  const bool calm = !m_Owner->IsSceneChanging();
  int x = -1, y = -1;
  bool decide = false;
  if (calm) {
    game->GetPointer(&x, &y);
    decide = game->IsDecidePressed();
  }
  // 1. The buttons take the pointer only while the player chooses.
  const bool choosing = calm && m_Step == 1;
  m_DecideButton.Update(choosing ? x : -1, choosing ? y : -1, choosing && decide);
  for (CFlashImageButton& button : m_AmountButtons) button.Update(choosing ? x : -1, choosing ? y : -1, choosing && decide);
  if (choosing) {
    if (m_DecideButton.IsEntered()) game->PlaySelectSe();
    if (m_DecideButton.IsTurnedOn()) {
      game->PlayDecideSe();
      Decide();
    }
    for (int i = 0; i < kAmountButtons; ++i) {
      CFlashImageButton& button = m_AmountButtons[i];
      if (button.IsEntered()) game->PlaySelectSe();
      if (button.IsTurnedOn()) {
        game->PlayDecideSe();
        ApplyAmountButton(i);
      }
    }
  }
  // 2. The confirmation.
  m_Dialog.UpdateInput(x, y, decide);
  m_Dialog.Update();
  // Answers count only once the dialog has stopped animating, so one that is still opening or
  // closing cannot be answered.
  if (calm && m_Dialog.IsOpen() && !m_Dialog.IsAnimating()) {
    for (int i = 0; i < CConfirmDialog::kButtonCount; ++i)
      if (m_Dialog.IsButtonEntered(i)) game->PlaySelectSe();
    if (m_Dialog.IsButtonClicked(0)) {
      Answer(0);
    } else if (m_Dialog.IsButtonClicked(1)) {
      Answer(1);
    }
  }
  // 3. The step, as the buttons and the dialog left it.
  RunScreenStep(*this, _Steps(), m_Step);
  if (m_Step != step) platform::TestTrace("food step %d", m_Step);
  // 4. The buttons' and the panel's own frame.
  m_DecideButton.Tick();
  for (CFlashImageButton& button : m_AmountButtons) button.Tick();
  // Runs after the step table, so a slide begun in this frame also takes its first step in it.
  _StepPanel();
}

// The gate placed after a transition: the step holds until the talk scene has no layer changes
// pending.
bool CFoodScreen::_WhileLayersChange(int32_t&) { return !_Talk()->HasPendingLayerChanges(); }

// Centres the picture on an 800 pixel wide screen: one 400 wide starts at x = 200. The layer must
// be loaded before its size is asked for.
bool CFoodScreen::_ShowAdvisor(int32_t&) {
  CTalkScene* talk = _Talk();
  talk->LoadLayerImage(200, "sc\\me010.bmp");
  const SIZE size = talk->GetLayerSize(200);
  talk->SetLayerPosition(200, (800 - size.cx) / 2, 0);
  talk->ShowLayer(200);
  talk->StartTransition(1, 30);
  return true;
}

// Does not wait for the reader itself. What can hold back the next step is the adapter, which
// skips this screen's Update in frames where the talk scene's UpdateFrame answers true.
bool CFoodScreen::_SayAdvisorLine(int32_t&) {
  TalkRecord line;
  line.name = "サフィラ";
  line.text = kAdvisorLine;
  _Talk()->ShowTalk(line);
  return true;
}

bool CFoodScreen::_HideAdvisor(int32_t&) {
  _Talk()->RemoveLayer(200);
  _Talk()->StartTransition(1, 30);
  return true;
}

bool CFoodScreen::_GoOn(int32_t&) { return true; }

bool CFoodScreen::_ShowGuide(int32_t&) {
  TalkRecord line;
  line.name = kGuideSpeaker;
  line.text = kGuideText;
  _Talk()->ShowTalkWithVoice(line);
  _SlideIn();
  return true;
}

bool CFoodScreen::_OnCancelCloseDialog(int32_t&) {
  if (!m_Owner->GetGameMain()->IsCancelPressed()) return false;
  m_Dialog.Close();
  return true;
}

bool CFoodScreen::_PanelOut(int32_t&) {
  _SlideOut();
  return true;
}

// Waits until the panel is hidden because the panel shows the money minus the cost: with 5000 and
// a cost of 1000 it reads 4000, and paying while it was visible would turn that into 3000.
// Answering true moves the table on, so the payment happens once.
bool CFoodScreen::_SendFood(int32_t&) {
  if (m_PanelState != kHidden || m_Dialog.IsAnimating()) return false;
  CPlayData& data = *_Data();
  data.SetInt(pd::kFoodSent, m_Amount);
  // The cost is multiplied in 64 bits and capped before the cast, so negating it cannot wrap.
  data.params.AddMoney(-static_cast<int>(std::min<int64_t>(int64_t{m_Amount} * data.params.GetModeFactor(), INT32_MAX)));
  data.SetInt(pd::kFullness, data.params.GetFullnessPercent(m_Amount));
  return true;
}

// The old layers are cleared before the black one is set, since both the background and the black
// use layer 100.
bool CFoodScreen::_FadeToBlack(int32_t&) {
  CTalkScene* talk = _Talk();
  CTalkWindow* window = talk->GetTalkWindow();
  if (window != nullptr && window->IsTextShown()) window->RequestHideText();
  talk->CloseTalk();
  talk->HideMessageWindow();
  talk->ClearLayers();
  talk->SetColorLayer(100, 0xFF000000u);
  talk->ShowLayer(100);
  talk->StopSoundKind(0, 800);
  talk->StartTransition(1, 30);
  return true;
}

bool CFoodScreen::_Leave(int32_t&) {
  m_Owner->ReturnToFlow();
  return true;
}

// Holds a step for good as far as the table goes. Step 1 is left only through Decide; step 8 keeps
// _Leave from running again if updates continue.
bool CFoodScreen::_Stay(int32_t&) { return false; }

std::span<const CFoodScreen::StepRow> CFoodScreen::_Steps() {
  using S = CFoodScreen;
  // Each row gives a step, its work and the step that follows once the work answers true. A
  // contented start runs 0, -20, 1; a dissatisfied one runs -1 down to -7 and then joins at 0.
  static constexpr StepRow kRows[] = {
      // A dissatisfied heroine: her friend comes forward and says so first.
      {-1, &S::_WhileLayersChange, -2},
      {-2, &S::_ShowAdvisor, -3},
      {-3, &S::_WhileLayersChange, -4},
      {-4, &S::_SayAdvisorLine, -5},
      {-5, &S::_HideAdvisor, -6},
      {-6, &S::_WhileLayersChange, -7},
      {-7, &S::_GoOn, 0},
      {0, &S::_WhileLayersChange, -20},
      {-20, &S::_ShowGuide, 1},
      // The player chooses with the buttons; deciding goes on to 2 (the question) or 3.
      {1, &S::_Stay, 1},
      {2, &S::_OnCancelCloseDialog, 1},  // the answers go on to 1 or 3 themselves
      {3, &S::_PanelOut, 4},
      {4, &S::_SendFood, 5},
      {5, &S::_FadeToBlack, 6},
      {6, &S::_WhileLayersChange, 7},
      {7, &S::_Leave, 8},
      {8, &S::_Stay, 8},
  };
  return kRows;
}

// Sets one of the two resting states in full. Resetting the matrix matters after sliding out,
// which leaves the panel 100 pixels down.
void CFoodScreen::_PutPanel(bool shown) {
  m_PanelState = shown ? kShown : kHidden;
  m_Alpha = shown ? 255 : 0;
  MatrixIdentity(m_Transform);
}

// Starts 100 pixels above the resting place and transparent. Called during a slide out, it begins
// again from hidden.
void CFoodScreen::_SlideIn() {
  if (m_PanelState == kSlidingIn || m_PanelState == kShown) return;
  _PutPanel(false);
  m_PanelState = kSlidingIn;
  m_Slide.Set(-100, 0, -20);
  m_AlphaSlide.Set(0, 255, 20);
}

// Starts from the fully shown state, even if the slide in had not finished.
void CFoodScreen::_SlideOut() {
  if (m_PanelState == kHidden || m_PanelState == kSlidingOut) return;
  _PutPanel(true);
  m_PanelState = kSlidingOut;
  m_Slide.Set(0, 100, 10);
  m_AlphaSlide.Set(255, 0, 10);
}

// The two interpolators may end at different times, so the panel comes to rest only when both are
// done.
void CFoodScreen::_StepPanel() {
  if (m_PanelState != kSlidingIn && m_PanelState != kSlidingOut) return;
  m_Slide.Next();
  m_AlphaSlide.Next();
  m_Transform = Translation(0, m_Slide.GetValue());
  m_Alpha = m_AlphaSlide.GetValue();
  if (m_Slide.IsAtEnd() && m_AlphaSlide.IsAtEnd()) _PutPanel(m_PanelState == kSlidingIn);
}

void CFoodScreen::_DrawFigures(const Matrix4& transform, D3DCOLOR colour) {
  const CParamBlock& params = _Data()->params;
  const int price = params.GetModeFactor();
  const int64_t values[kFigureCount] = {price, params.GetFoodNeed(), m_Amount,
                                        int64_t{_Data()->GetInt(pd::kMoney)} - int64_t{m_Amount} * price,
                                        params.GetFullnessPercent(m_Amount)};
  for (int f = 0; f < kFigureCount; ++f) {
    const FigureRow& row = kFigures[f];
    if (row.sign >= 0) m_DigitCells.DrawCellTransformed(row.sign, 0, row.signAt.x, row.signAt.y, transform, colour);
    // Negative figures come only from damaged values: their digits are drawn as of 0.
    const int64_t value = std::max<int64_t>(values[f], 0);
    int64_t power = 1;
    for (int i = 0; i < row.count; ++i, power *= 10) {
      // Stops at the first place the figure does not reach: 1200 draws 0, 0, 2, 1 and ends at
      // 10000. The ones place is exempt, so zero still shows a digit, and the amount row keeps its
      // leading zeros: 50 appears as 0050.
      if (i > 0 && !row.allDigits && value <= power - 1) break;
      m_DigitCells.DrawCellTransformed(static_cast<int>(value / power % 10), 0, row.places[i].x, row.places[i].y,
                                       transform, colour);
    }
  }
}

// Panel, figures and buttons share one matrix and alpha so they slide and fade as one; the dialog
// is drawn last, on top, and takes neither.
void CFoodScreen::Draw() {
  if (m_Owner == nullptr) return;
  const D3DCOLOR colour = AlphaColour(m_Alpha);
  m_Panel.DrawWithMatrix(kPanelAt.x, kPanelAt.y, m_Transform, colour);
  _DrawFigures(m_Transform, colour);
  m_DecideButton.DrawTransformed(colour, m_Transform);
  for (CFlashImageButton& button : m_AmountButtons) button.DrawTransformed(colour, m_Transform);
  m_Dialog.Draw();
}

void CFoodScreen::Restore() {
  m_DecideButton.Restore();
  for (CFlashImageButton& button : m_AmountButtons) button.Restore();
  m_Dialog.Restore();
}

void CFoodScreen::Refresh() {
  if (m_Owner == nullptr) return;
  _Talk()->DrawLayersSmall();
  _Talk()->DrawTalkWindow();
  Draw();
}

// ---------------------------------------------------------------------------------------------
// CFoodSceneAdapter

CFoodSceneAdapter::CFoodSceneAdapter() : CSceneAdapter(std::make_unique<CFoodScreen>(), Window::kShow) {}

void CFoodSceneAdapter::Update() {
  auto* food = static_cast<CFoodScreen*>(GetScreen());
  CTalkScene* talk = TalkScene();
  if (talk == nullptr) {
    food->Update();
    return;
  }
  // The step is read before updating, so the frame in which an answer leaves step 2 still keeps
  // that click from the talk scene.
  if (food->GetStep() == 2) {
    food->Update();
    CGameMain* game = GetOwner()->GetGameMain();
    game->GetKeyboard().LockForFrames(2);
    game->GetMouse().LockForFrames(2);
    talk->UpdateFrame();
    // Lifts the locks again so that this screen can read input in the next frame.
    game->GetKeyboard().LockForFrames(0);
    game->GetMouse().LockForFrames(0);
    return;
  }
  if (!talk->UpdateFrame()) food->Update();
}
