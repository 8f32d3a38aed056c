/*
 * Draws at most one happening for the month and presents it; a second scene plays the week's
 * opening event. Both classes keep their place in a numbered step table: Update hands the current
 * step to RunScreenStep, and a step's work either waits or moves on, sometimes to another step
 * than its row names. The first scene chooses a kind in Start, animates three panels, plays the
 * kind's event and writes its effect to the play data. The second reads the same keys, so the kind
 * and stolen amounts must be stored before it resolves anything. Saves hold the step numbers, so
 * each must keep its meaning.
 */
#include "game/week/month/HappeningScreen.h"

#include <algorithm>
#include <optional>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/RandomMT.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/ui/CellImage.h"
#include "game/week/month/RollingCounter.h"
#include "platform/kernel/Debug.h"

namespace {

// DrawKind needs this many months on the counter, which _PresentPicture sets back to 0 when a
// happening is shown.
constexpr int kMonthsBetween = 2;
constexpr int kBaseChance = 25;
// Counted in updates with the panels fully shown, so the time a panel takes to fade in is not part
// of it.
constexpr int kStepCountdown = 200, kCaptionCountdown = 500;

// How each kind is drawn: its months, whether a mood below 20 rules it out before any roll,
// its mood factor in tenths (0: no second roll) and whether its stage is bg\bg00m.bmp (else the
// backdrop layer).
struct KindRow {
  int kind;
  int months[2];
  bool needsMood;
  int factorTenths;
  bool plainBackground;
};
// A month should stand in one row only, since RowOfMonth takes the first match. Months 9 and 11
// have no row, so they bring no happening.
constexpr KindRow kKinds[] = {
    {CHappeningScreen::kGoodHarvest, {10, 0}, false, 0, true},
    {CHappeningScreen::kBadHarvest, {0, 0}, true, 0, true},  // the other half of month 10
    {CHappeningScreen::kEpidemic, {5, 6}, false, 2, false},
    {CHappeningScreen::kCold, {1, 2}, false, 2, true},
    {CHappeningScreen::kThief, {12, 0}, true, 0, true},
    {CHappeningScreen::kPovertyGod, {3, 4}, true, 4, false},
    {CHappeningScreen::kClingingGod, {7, 0}, false, 4, false},
    {CHappeningScreen::kStrangeMan, {8, 0}, false, 0, false},
};

// Answers nullptr for kNone, which Start uses to recognise a month without a happening.
const KindRow* RowOfKind(int kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

// The test against 0 keeps a month of 0 from matching the zeros that fill unused places in the
// rows.
const KindRow* RowOfMonth(int month) {
  for (const KindRow& row : kKinds)
    if (month != 0 && (row.months[0] == month || row.months[1] == month)) return &row;
  return nullptr;
}

// The panels' sheets: the cell of kind k is column k - first.
struct PanelSheet {
  const char* path;
  int columns;
  int firstKind;
};
// Kind 5 takes column 4 of the first two sheets but column 3 of the third, whose columns begin at
// kind 2.
constexpr PanelSheet kSheets[CHappeningScreen::kPanelCount] = {
    {"obj\\g000_001.bmp", 8, 1}, {"obj\\g000_002.bmp", 8, 1}, {"obj\\g000_003.bmp", 7, 2}};

// Friends' help: base chance by grade, bonus by rating (below 40 none).
constexpr int kGradeChance[8] = {0, 0, 10, 15, 20, 15, 20, 25};
struct RatingBonus {
  int from, bonus;
};
// Ordered from the highest step down because HelpChance stops at the first one reached; in rising
// order a rating of 95 would earn only 2.
constexpr RatingBonus kRatingBonus[] = {{90, 25}, {80, 20}, {70, 15}, {60, 10}, {50, 5}, {40, 2}};

// The closure keeps a reference, so the generator must outlive the DrawBelow made here.
DrawBelow Generator(CRandomMT& random) {
  return [&random](uint32_t n) { return random.NextBelow(n); };
}

}  // namespace

// Redrawing the equal value leaves 100 possible results out of 101, which makes the chance exactly
// threshold percent: for 25, the values 0 to 24 pass and 26 to 100 fail. A threshold of 0 can't
// pass and 100 can't fail. A fixed sequence that keeps giving the threshold itself would never end
// the loop.
bool PercentRoll(int threshold, const DrawBelow& draw) {
  while (true) {
    const int r = static_cast<int>(draw(101));
    if (r < threshold) return true;
    if (r > threshold) return false;
  }
}

// ---------------------------------------------------------------------------------------------
// CHappeningScreen

CHappeningScreen::CHappeningScreen() = default;

CHappeningScreen::~CHappeningScreen() = default;

CTalkScene* CHappeningScreen::_Talk() const { return m_Owner->GetTalkScene(); }
CPlayData* CHappeningScreen::_Data() const { return m_Owner->GetPlayData(); }

// A better mood lowers the threshold. With factor 2, a mood of 60 gives 100 - 120 / 10 = 88; with
// factor 4 it gives 76. The 64-bit product can't overflow, and the clamp keeps extreme moods
// within PercentRoll's range.
int CHappeningScreen::MoodThreshold(int kind, int mood) {
  const KindRow* row = RowOfKind(kind);
  if (row == nullptr || row->factorTenths == 0) return -1;
  return static_cast<int>(std::clamp<int64_t>(100 - int64_t{mood} * row->factorTenths / 10, 0, 100));
}

// The checks that need no random number come first, so a month that is ruled out draws nothing.
// The order of the draws matters to a fixed sequence: the base roll, then either the harvest's
// draw(2) or the mood roll.
int CHappeningScreen::DrawKind(const CPlayData& data, const DrawBelow& draw) {
  const int year = data.GetInt(pd::kYear), month = data.GetInt(pd::kMonth);
  // Together with the year 1 test, this makes month 4 of year 2 the earliest month that can bring
  // a happening.
  if (data.GetInt(pd::kMonthsWithoutHappening) < kMonthsBetween || year == 1 || (year == 2 && month >= 1 && month <= 3))
    return kNone;
  const KindRow* row = RowOfMonth(month);
  if (row == nullptr) return kNone;
  const bool mood = data.params.Get(pkey::kGoodMood) != 0;
  if (row->needsMood && !mood) return kNone;
  if (!PercentRoll(kBaseChance, draw)) return kNone;
  int kind = row->kind;
  if (kind == kGoodHarvest) {
    // One draw splits the 25 percent: 0 keeps the good harvest, 1 turns it bad. Without kGoodMood
    // the bad half becomes no happening, and the good harvest keeps its 12.5 percent.
    if (draw(2) != 0) kind = mood ? kBadHarvest : kNone;
    return kind;
  }
  // For a cold at mood 50 the threshold is 90, so the whole chance is 25 percent of 90 percent, or
  // 22.5. The thief and the strange man get -1 and skip this roll.
  const int threshold = MoodThreshold(kind, data.GetInt(pd::kMood));
  if (threshold >= 0 && !PercentRoll(threshold, draw)) return kNone;
  return kind;
}

// Both tables must give something: grades 0 and 1 have no base chance, and a rating below 40
// reaches no step. Grade 4 with a rating of 85 gives 20 + 20 = 40 percent. The checks on k and the
// grade come before either is used as an index.
int CHappeningScreen::HelpChance(const CParamBlock& params, int k) {
  if (k < 0 || k >= CParamBlock::kFriendCount) return 0;
  const int grade = params.GetGradeOfKind(k);
  if (grade < 0 || grade > 7 || kGradeChance[grade] == 0) return 0;
  const int rating = params.GetInt(pd::ParamInt(pd::kFriendRating) + k);
  for (const RatingBonus& step : kRatingBonus)
    if (rating >= step.from) return kGradeChance[grade] + step.bonus;
  return 0;
}

bool CHappeningScreen::RollHelp(const CParamBlock& params, int k, const DrawBelow& draw) {
  const int chance = HelpChance(params, k);
  return chance > 0 && PercentRoll(chance, draw);
}

// A draw set through SetRandom serves these rolls as well as the month's draw, so one fixed
// sequence has to cover both. Otherwise the static generator carries on its sequence from one call
// to the next.
bool CHappeningScreen::_Help(int k) {
  if (m_Random) return RollHelp(_Data()->params, k, m_Random);
  // One generator for the run's help rolls.
  static CRandomMT s_random;
  return RollHelp(_Data()->params, k, Generator(s_random));
}

// Chooses the kind and sets up its stage only; the panels wait for step 0. With kNone there is no
// row, and layer 100 is left as it was.
void CHappeningScreen::Start() {
  if (m_Owner == nullptr) return;
  CPlayData& data = *_Data();
  m_Kind = kNone;
  // Cleared before the draw so that an earlier happening and its amounts can't be taken for this
  // month's. kHappening stays 0 until _ApplyEffect, even when a kind has been drawn.
  data.SetInt(pd::kHappening, 0);
  data.SetInt(pd::kHappeningResolved, 0);
  data.SetInt(pd::kHappeningStolenMoney, 0);
  data.SetInt(pd::kHappeningStolenStamina, 0);
  if (m_Random) {
    m_Kind = DrawKind(data, m_Random);
  } else {
    CRandomMT random;
    m_Kind = DrawKind(data, Generator(random));
  }
  const KindRow* row = RowOfKind(m_Kind);
  if (row == nullptr) return;
  CTalkScene* talk = _Talk();
  if (row->plainBackground) {
    talk->LoadLayerImage(100, "bg\\bg00m.bmp");
  } else {
    talk->SetBackdropLayer(100, 0);
    talk->SetLayerPosition(100, 0, 0);
    talk->SetLayerAlpha(100, 256);
  }
  talk->ShowLayer(100);
}

// Copies one cell of each sheet into the panel's own image, so the full sheets needn't stay
// loaded. It depends on m_Kind alone, which lets Restore and LoadState call it again. With kNone
// each column is negative and the panels end up released.
void CHappeningScreen::_PreparePanels() {
  for (int i = 0; i < kPanelCount; ++i) {
    Panel& panel = m_Panels[i];
    panel.image.Release();
    const PanelSheet& sheet = kSheets[i];
    const int column = m_Kind - sheet.firstKind;
    if (column < 0 || column >= sheet.columns) continue;  // kind 1 has no follow-up picture
    CImage source;
    source.LoadFile(sheet.path, false, true);
    CCellImage cells;
    cells.Init(&source, sheet.columns, 1);
    auto [width, height] = cells.GetCellSize();
    panel.image.Create(width, height, false);
    cells.DrawCellInto(&panel.image, column, 0, 0, 0);
    source.Release();
  }
}

void CHappeningScreen::_Show(int index) {
  Panel& panel = m_Panels[index];
  // A panel already on its way in, or fully in, isn't started over.
  if (panel.state == kAppearing || panel.state == kShown) return;
  panel.state = kAppearing;
  if (index == kPicture) {
    panel.alpha.Set(0, 255, 30);
    panel.turn.Set(0, 1024, 30);
    panel.scale.Set(2048, 1024, -30);
  } else {
    panel.alpha.Set(0, 255, index == kCaption ? 20 : 30);
  }
}

void CHappeningScreen::_Hide(int index) {
  Panel& panel = m_Panels[index];
  if (panel.state == kHidden || panel.state == kDisappearing) return;
  panel.state = kDisappearing;
  panel.alpha.Set(255, 0, index == kFollowUp ? 30 : 20);
  if (index == kPicture) {
    // Turn and scale are pinned at the values they ended on, so the picture fades out without
    // moving.
    panel.turn.Set(1024, 1024, 0);
    panel.scale.Set(1024, 1024, 0);
  }
}

// Advances a panel only between its two resting states. The picture counts as arrived when its
// alpha, turn and scale have all ended.
void CHappeningScreen::_StepPanel(int index) {
  Panel& panel = m_Panels[index];
  if (panel.state != kAppearing && panel.state != kDisappearing) return;
  panel.alpha.Next();
  bool ended = panel.alpha.IsAtEnd();
  if (index == kPicture) {
    panel.turn.Next();
    panel.scale.Next();
    ended = ended && panel.turn.IsAtEnd() && panel.scale.IsAtEnd();
  }
  if (ended) panel.state = panel.state == kAppearing ? kShown : kHidden;
}

// Without a follow-up that panel stays hidden, so waiting for it would hold the step forever.
bool CHappeningScreen::_PanelsShown() const {
  return m_Panels[kCaption].state == kShown && (!m_FollowUp || m_Panels[kFollowUp].state == kShown);
}

bool CHappeningScreen::_Pressed() const {
  CGameMain* game = m_Owner->GetGameMain();
  return game->IsDecidePressed() || game->IsCancelPressed();
}

// A press during the fade is ignored, because the shown test returns before the input is read. The
// count is tested before it is lowered: from 200, the 201st shown update is the first to pass
// without a press.
bool CHappeningScreen::_CountDownWhileShown(bool shown) {
  if (!shown) return false;
  // The countdown runs only in frames the panels are fully shown, the last one included.
  const bool over = m_Countdown <= 0 || _Pressed();
  --m_Countdown;
  return over;
}

// The images are built before _Show, since the panel is drawn as soon as it leaves kHidden.
bool CHappeningScreen::_PresentPicture(int32_t& next) {
  if (m_Kind == kNone) {
    next = -1;
    return true;
  }
  m_Owner->ShowPanel(0);
  _PreparePanels();
  _Show(kPicture);
  m_Countdown = kStepCountdown;
  // The count starts again when a happening is presented; a month that drew none leaves it alone.
  _Data()->SetInt(pd::kMonthsWithoutHappening, 0);
  return true;
}

bool CHappeningScreen::_WhilePictureShows(int32_t&) { return _CountDownWhileShown(m_Panels[kPicture].state == kShown); }

// Help events are numbered kind + 7, so kinds 2 to 8 use 9 to 15, beyond the story events 0 to 7.
// The good harvest is left out and has no follow-up cell either.
bool CHappeningScreen::_PresentCaption(int32_t&) {
  _Show(kCaption);
  if (m_Kind != kGoodHarvest && m_Owner->IsEventDefined(2, m_Kind + 7)) {
    _Show(kFollowUp);
    m_FollowUp = 1;
  }
  m_Countdown = kCaptionCountdown;
  return true;
}

// Hiding all three is harmless without a follow-up, because _Hide ignores a panel that is already
// hidden.
bool CHappeningScreen::_WhileCaptionShows(int32_t&) {
  if (!_CountDownWhileShown(_PanelsShown())) return false;
  for (int i = 0; i < kPanelCount; ++i) _Hide(i);
  return true;
}

// Waits until the panels have faded out, so the event doesn't start beneath them. Story events are
// numbered from 0: the thief, kind 5, plays event 4.
bool CHappeningScreen::_PlayHappening(int32_t&) {
  if (m_Panels[kPicture].state != kHidden || m_Panels[kCaption].state != kHidden ||
      (m_FollowUp && m_Panels[kFollowUp].state != kHidden))
    return false;
  m_Owner->StartEvent(2, m_Kind - 1);
  return true;
}

bool CHappeningScreen::_WhileEventRuns(int32_t&) { return !m_Owner->IsEventRunning(); }

bool CHappeningScreen::_ApplyEffect(int32_t& next) {
  CPlayData& data = *_Data();
  data.SetInt(pd::kHappening, m_Kind);
  if (m_Kind == kThief) {
    // Integer division rounds down: 1000 loses 166, and less than 6 loses nothing. The amount is
    // stored because a sixth of the reduced sum couldn't give it back.
    const int taken = data.GetInt(pd::kMoney) / 6;
    data.params.AddMoney(-taken);
    data.SetInt(pd::kHappeningStolenMoney, taken);
  }
  // Only these kinds have a friend who may help.
  if (m_Kind == kBadHarvest || m_Kind == kThief || m_Kind == kPovertyGod) next = 7;
  return true;
}

// The number given to _Help is the friend's index: 2 for the bad harvest and the poverty god, 3
// for the thief. When the roll fails, next is untouched and the row leads to leaving.
bool CHappeningScreen::_AskFriend(int32_t& next) {
  bool helped = false;
  if (m_Kind == kBadHarvest) helped = _Help(2);
  if (m_Kind == kThief) helped = _Help(3);
  if (m_Kind == kPovertyGod && _Data()->GetInt(pd::kPovertyHelped) == 0) helped = _Help(2);
  if (helped) next = 8;
  return true;
}

bool CHappeningScreen::_PlayHelp(int32_t&) {
  m_Owner->StartEvent(2, m_Kind + 7);
  return true;
}

// Runs after the help event has ended. The thief's victim gets back exactly the stored amount,
// while the poverty god raises a once flag and leaves kHappeningResolved alone.
bool CHappeningScreen::_ApplyHelp(int32_t&) {
  CPlayData& data = *_Data();
  if (m_Kind == kBadHarvest) data.SetInt(pd::kHappeningResolved, 1);
  if (m_Kind == kThief) {
    data.SetInt(pd::kHappeningResolved, 1);
    data.params.AddMoney(data.GetInt(pd::kHappeningStolenMoney));
  }
  if (m_Kind == kPovertyGod) data.params.RaiseFlagParam(onceflag::kPovertyHelped, 1);
  return true;
}

bool CHappeningScreen::_Leave(int32_t&) {
  m_Owner->ReturnToFlow();
  return true;
}

// Holds the scene on its last step after _Leave, so ReturnToFlow isn't called again on later
// updates.
bool CHappeningScreen::_Stay(int32_t&) { return false; }

std::span<const CHappeningScreen::StepRow> CHappeningScreen::_Steps() {
  using S = CHappeningScreen;
  static constexpr StepRow kRows[] = {
      {0, &S::_PresentPicture, 1},  // -1 when the month has no happening
      {1, &S::_WhilePictureShows, 2},
      {2, &S::_PresentCaption, 3},
      {3, &S::_WhileCaptionShows, 4},
      {4, &S::_PlayHappening, 5},
      {5, &S::_WhileEventRuns, 6},
      {6, &S::_ApplyEffect, 100},  // 7 for a kind a friend may help with
      {7, &S::_AskFriend, 100},  // 8 when the friend helps
      {8, &S::_PlayHelp, 9},
      {9, &S::_WhileEventRuns, 10},
      {10, &S::_ApplyHelp, 100},
      {100, &S::_Leave, 101},
      {101, &S::_Stay, 101},
      // A month without a happening.
      {-1, &S::_Leave, -2},
      {-2, &S::_Stay, -2},
  };
  return kRows;
}

// The step's work runs before the panels move, so a panel just told to show takes its first fade
// step in the same update, and a wait sees the state left by the previous one.
void CHappeningScreen::Update() {
  if (m_Owner == nullptr) return;
  const int32_t step = m_Step;
  RunScreenStep(*this, _Steps(), m_Step);
  if (m_Step != step) platform::TestTrace("happening step %d", m_Step);
  for (int i = 0; i < kPanelCount; ++i) _StepPanel(i);
}

void CHappeningScreen::_DrawPanel(int index, int y) {
  Panel& panel = m_Panels[index];
  if (panel.state == kHidden) return;
  panel.image.Draw(0, y, panel.state == kShown ? 0xFFFFFFFFu : AlphaColour(panel.alpha.GetValue()));
}

// The matrix is needed only while the picture moves or fades; once shown it is drawn plainly at
// its place.
void CHappeningScreen::Draw() {
  Panel& picture = m_Panels[kPicture];
  if (picture.state == kShown) {
    picture.image.Draw(kPictureX, kPictureY, 0xFFFFFFFFu);
  } else if (picture.state != kHidden) {
    auto [w, h] = picture.image.GetSize();
    const Matrix4 transform = Product(SpinAboutCentre(w, h, picture.scale.GetValue(), TurnAngle(picture.turn.GetValue())),
                                      Translation(kPictureX, kPictureY));
    picture.image.DrawWithMatrix(0, 0, transform, AlphaColour(picture.alpha.GetValue()));
  }
  _DrawPanel(kCaption, kCaptionY);
  _DrawPanel(kFollowUp, kFollowUpY);
}

// Rebuilds the images only if some existed, so a screen that hasn't reached its first step doesn't
// load them early.
void CHappeningScreen::Restore() {
  bool created = false;
  for (Panel& panel : m_Panels) created |= panel.image.IsCreated();
  if (created) _PreparePanels();
}

// The countdown and the panel states aren't saved; LoadState goes back to the steps that set them.
void CHappeningScreen::SaveState(CPlayData* data) {
  data->SetInt(pd::kHappeningStep, m_Step);
  data->SetInt(pd::kHappeningSavedKind, m_Kind);
  data->SetInt(pd::kHappeningFollowUp, m_FollowUp);
}

void CHappeningScreen::LoadState(CPlayData* data) {
  m_Step = data->GetInt(pd::kHappeningStep);
  m_Kind = data->GetInt(pd::kHappeningSavedKind);
  m_FollowUp = data->GetInt(pd::kHappeningFollowUp) != 0;
  // A step or kind outside the screen's own, from a damaged save: no happening this month.
  if (FindScreenStep(_Steps(), m_Step) == nullptr || m_Kind < kNone || m_Kind >= kKindCount) {
    DebugPrintf("CHappeningScreen::LoadState() 段階 %d 種類 %d は範囲外のため、出来事なしとします", m_Step, m_Kind);
    m_Step = 0;
    m_Kind = kNone;
    m_FollowUp = 0;
  }
  _PreparePanels();
  if (m_Step == 1) {
    // The picture's entrance is played again, which also sets a fresh countdown.
    m_Step = 0;
  } else if (m_Step == 2) {
    m_Panels[kPicture].state = kShown;
  } else if (m_Step == 3) {
    m_Panels[kPicture].state = kShown;
    // Step 2 shows the caption again and restarts its countdown. The picture is marked as shown
    // because no earlier step will bring it in.
    m_Step = 2;
  } else if (m_Step == 100 || m_Step == 101) {
    // A save at 101 rests in _Stay, which doesn't end by itself, so the flow has to be resumed
    // from here.
    m_Owner->ReturnToFlow();
  }
}

void CHappeningScreen::Refresh() {
  if (m_Owner == nullptr) return;
  _Talk()->DrawLayersSmall();
  _Talk()->DrawTalkWindow();
  Draw();
}

// ---------------------------------------------------------------------------------------------
// CHappeningEventScene

void CHappeningEventScene::Start() {
  m_Step = 0;
  m_Pending = 0;
}

// Because of the wait below, the step works needn't check whether an event is still running.
void CHappeningEventScene::Update() {
  if (m_Owner == nullptr) return;
  CTalkScene* talk = m_Owner->GetTalkScene();
  talk->UpdateFrame();
  // Each step waits for the talk's script to end and any event it started to finish.
  if (!talk->IsScriptEnded() || m_Owner->IsEventRunning()) return;
  RunScreenStep(*this, _Steps(), m_Step);
}

bool CHappeningEventScene::_ChoosePath(int32_t& next) {
  if (m_Pending) next = 1;
  return true;
}

// Kinds 2 to 8 give events 9 to 15, the numbers _PlayHelp uses. For another kind no event starts
// and the steps simply go on.
bool CHappeningEventScene::_PlayResolution(int32_t&) {
  const int kind = m_Owner->GetPlayData()->GetInt(pd::kHappening);
  if (kind >= CHappeningScreen::kBadHarvest && kind <= CHappeningScreen::kStrangeMan) m_Owner->StartEvent(2, kind + 7);
  return true;
}

bool CHappeningEventScene::_PlayWeekOpening(int32_t&) {
  m_Owner->StartEvent(4, 0);
  return true;
}

// Can answer true at once, because Update doesn't reach it until the event has finished.
bool CHappeningEventScene::_EventPlayed(int32_t&) { return true; }

bool CHappeningEventScene::_ResolveAndLeave(int32_t&) {
  _Resolve();
  m_Owner->ReturnToFlow();
  return true;
}

bool CHappeningEventScene::_Leave(int32_t&) {
  m_Owner->ReturnToFlow();
  return true;
}

bool CHappeningEventScene::_Stay(int32_t&) { return false; }

std::span<const CHappeningEventScene::StepRow> CHappeningEventScene::_Steps() {
  using S = CHappeningEventScene;
  static constexpr StepRow kRows[] = {
      {0, &S::_ChoosePath, 5},  // 1 for a pending happening's help
      // A pending happening: its help event, then its resolution.
      {1, &S::_PlayResolution, 2},
      {2, &S::_EventPlayed, 3},
      {3, &S::_ResolveAndLeave, 4},
      {4, &S::_Stay, 4},
      // The week's opening event.
      {5, &S::_PlayWeekOpening, 6},
      {6, &S::_EventPlayed, 7},
      {7, &S::_Leave, 8},
      {8, &S::_Stay, 8},
  };
  return kRows;
}

// Stolen amounts are added without being cleared, so a second call would pay them twice; step 3
// calls this once and moves on to _Stay. The kinds without a case change nothing.
void CHappeningEventScene::_Resolve() {
  CPlayData& data = *m_Owner->GetPlayData();
  CParamBlock& params = data.params;
  switch (data.GetInt(pd::kHappening)) {
    case CHappeningScreen::kBadHarvest:
      data.SetInt(pd::kHappeningResolved, 1);
      break;
    case CHappeningScreen::kEpidemic:
      params.RaiseFlagParam(onceflag::kEpidemicResolved, 1);
      break;
    case CHappeningScreen::kCold:
      params.RaiseFlagParam(onceflag::kColdResolved, 1);
      break;
    case CHappeningScreen::kThief:
      data.SetInt(pd::kHappeningResolved, 1);
      params.AddMoney(data.GetInt(pd::kHappeningStolenMoney));
      break;
    case CHappeningScreen::kStrangeMan:
      data.SetInt(pd::kHappeningResolved, 1);
      params.AddStamina(data.GetInt(pd::kHappeningStolenStamina));
      break;
    default:
      break;
  }
}

void CHappeningEventScene::Draw() {
  if (m_Owner != nullptr) m_Owner->GetTalkScene()->Draw();
}

void CHappeningEventScene::Restore() {
  if (m_Owner != nullptr) m_Owner->GetTalkScene()->Restore();
}

void CHappeningEventScene::SaveState(CPlayData* data) {
  data->SetInt(pd::kHappeningEventStep, m_Step);
  data->SetInt(pd::kHappeningEventPending, m_Pending);
}

void CHappeningEventScene::LoadState(CPlayData* data) {
  m_Step = data->GetInt(pd::kHappeningEventStep);
  m_Pending = data->GetInt(pd::kHappeningEventPending) != 0;
  if (FindScreenStep(_Steps(), m_Step) == nullptr) {
    DebugPrintf("CHappeningEventScene::LoadState() 段階 %d は範囲外のため、最初から始めます", m_Step);
    // m_Pending keeps its loaded value, so _ChoosePath still takes the path the save was on.
    m_Step = 0;
  }
}

void CHappeningEventScene::Refresh() {
  if (m_Owner == nullptr) return;
  m_Owner->GetTalkScene()->DrawLayersSmall();
  m_Owner->GetTalkScene()->DrawTalkWindow();
}
