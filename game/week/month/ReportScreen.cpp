/*
 * Plays the month's report as a table of numbered phases: Update runs the current phase's work,
 * and Draw picks the page or the rank card from the phase number. Events alternate with a first
 * page of work and pay rate, a rank card when the rank moves, and a second page of points and
 * money. Figures, badges and rank comparison are all worked out from the same stored points plus
 * the pending ones, so these must stay untouched until the settling step near the end. Saving
 * keeps only the phase number, and loading moves back or on to a phase that can start afresh.
 */
#include "game/week/month/ReportScreen.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/week/month/MonthMusic.h"
#include "platform/kernel/Debug.h"

namespace {

// The counters' digit positions, ones first.
struct CounterLayout {
  int count;
  POINT places[7];
};
// Rows follow the order of the figures in PreparePage: work, rate, points, total, earnings, money.
// The heights differ by a few pixels from digit to digit, so each place is listed instead of
// computed.
constexpr CounterLayout kCounterLayouts[CReportScreen::kCounterCount] = {
    {4, {{567, 73}, {545, 79}, {523, 71}, {502, 76}}},
    {3, {{569, 124}, {547, 117}, {525, 114}}},
    {4, {{570, 161}, {548, 155}, {527, 165}, {506, 159}}},
    {4, {{568, 278}, {547, 284}, {523, 286}, {501, 281}}},
    {4, {{565, 319}, {544, 321}, {523, 316}, {500, 321}}},
    {7, {{568, 359}, {545, 366}, {523, 359}, {502, 365}, {481, 358}, {461, 364}, {441, 357}}},
};

// Year tens, year ones, month tens, month ones: the same order as the digit values in PreparePage.
constexpr POINT kYearPlaces[CReportScreen::kYearDigits] = {{272, 29}, {296, 24}, {368, 21}, {392, 24}};
constexpr POINT kFirstLabels[2] = {{264, 72}, {264, 113}};
constexpr POINT kUnitSigns[2] = {{591, 78}, {590, 117}};
constexpr POINT kSecondLabels[4] = {{264, 154}, {264, 276}, {264, 317}, {264, 358}};
// A column of the 14-cell digit sheet, drawn beside the two counters of the first page.
constexpr int kUnitSignCell = 12;

// The rank card's elements, offsets inside the card.
constexpr POINT kCardTitle = {33, 39};
constexpr POINT kCardLabels[3] = {{33, 127}, {33, 168}, {33, 209}};
constexpr POINT kCardArrow = {288, 73};
constexpr POINT kCardArrows[2] = {{296, 136}, {296, 174}};
constexpr POINT kCardOldBadge = {240, 40}, kCardNewBadge = {240, 84};
// Tens and ones of the old and new pay rate and action points.
constexpr POINT kCardOldRate[2] = {{240, 136}, {264, 132}};
constexpr POINT kCardNewRate[2] = {{320, 136}, {344, 131}};
constexpr POINT kCardOldPoints[2] = {{240, 171}, {264, 176}};
constexpr POINT kCardNewPoints[2] = {{320, 173}, {344, 168}};
// Thousands, hundreds, tens, ones of the points to the next rank.
constexpr POINT kCardNext[4] = {{272, 216}, {300, 211}, {328, 216}, {356, 211}};

// The page's pictures; the year's digit sheet is only cut from.
constexpr const char* kReportPagePictures[] = {"obj\\r000_000.bmp", "obj\\r000_002.bmp", "obj\\r000_003.bmp",
                                               "obj\\r000_004.bmp", "obj\\p001_000.bmp"};
constexpr const char kReportYearSheet[] = "obj\\r000_001.bmp";

// Takes 64 bits so that callers can add two stored ints without overflow before the cap applies.
// Only the upper end is limited.
int CappedTotal(int64_t total) { return static_cast<int>(std::min<int64_t>(total, CReportScreen::kTotalCap)); }

}  // namespace

CReportScreen::CReportScreen() = default;

CReportScreen::~CReportScreen() = default;

CTalkScene* CReportScreen::_Talk() const { return m_Owner->GetTalkScene(); }
CPlayData* CReportScreen::_Data() const { return m_Owner->GetPlayData(); }

int CReportScreen::OldLevel() const { return _Data()->params.GetRank(); }

// The rank the player will have once the pending points are added. It changes nothing, so it can
// be asked in any phase before the settling.
int CReportScreen::NewLevel() const {
  const CPlayData& data = *_Data();
  return RankOfTotal(CappedTotal(int64_t{data.GetInt(pd::kRankPoints)} + data.GetInt(pd::kPendingPoints)));
}

// The rate comes from the new total, pending points included, so a rise in rank already pays for
// this month's work. Work 120 at a rate of 10 earns 1200, and money of 5000 becomes 6200.
CReportScreen::Figures CReportScreen::ComputeFigures(const CPlayData& data) {
  Figures f{};
  f.work = data.GetInt(pd::kWorkAmount);
  f.points = data.GetInt(pd::kPendingPoints);
  f.total = CappedTotal(int64_t{data.GetInt(pd::kRankPoints)} + f.points);
  f.rate = RankBonus(f.total);
  const int64_t earnings = int64_t{f.work} * f.rate;
  // Clamped only to fit the counter's int; the money below is added from the unclamped 64-bit
  // product and then capped.
  f.earnings = static_cast<int>(std::clamp<int64_t>(earnings, INT32_MIN, INT32_MAX));
  f.money = static_cast<int>(std::min<int64_t>(int64_t{data.GetInt(pd::kMoney)} + earnings, kMoneyCap));
  return f;
}

void CReportScreen::_ReadPageAhead() {
  for (const char* path : kReportPagePictures) m_PageAhead.LoadAhead(path);
  // The flag matches the one PreparePage passes when it takes this sheet.
  m_PageAhead.LoadAhead(kReportYearSheet, true);
}

// Uses the pictures read ahead where they are there and loads the others, so it also works from
// Restore and LoadState, where nothing may have been read ahead. It needs the owner, because the
// figures come from the play data.
void CReportScreen::PreparePage() {
  TakeOrLoadPicture(&m_PageAhead, m_Page, kReportPagePictures[0]);
  TakeOrLoadPicture(&m_PageAhead, m_RowLabels, kReportPagePictures[1]);
  m_RowLabelCells.Init(&m_RowLabels, 6, 1);
  TakeOrLoadPicture(&m_PageAhead, m_RankLabels, kReportPagePictures[2]);
  m_RankLabelCells.Init(&m_RankLabels, 2, 1);

  const CPlayData& data = *_Data();
  const int month = data.GetInt(pd::kMonth);
  // January to March count to the year before: year 2, month 2 is shown as year 1, month 2, which
  // gives the digits 0, 1, 0, 2. _DrawPage repeats this rule and must agree with it.
  const int year = data.GetInt(pd::kYear) - (month >= 1 && month <= 3 ? 1 : 0);
  CImage sheet;
  m_PageAhead.TakeOrLoad(sheet, kReportYearSheet, true);
  CCellImage cells;
  cells.Init(&sheet, 10, 1);
  auto [width, height] = cells.GetCellSize();
  const int values[kYearDigits] = {year / 10 % 10, year % 10, month / 10 % 10, month % 10};
  for (int i = 0; i < kYearDigits; ++i) {
    // Each digit is copied into a picture of its own, so the sheet can be released after the loop.
    m_YearDigits[i].Create(width, height, false);
    // A negative calendar value from a damaged save has no digit: its picture stays empty.
    if (values[i] >= 0) cells.DrawCellInto(&m_YearDigits[i], values[i], 0, 0, 0);
  }
  sheet.Release();

  TakeOrLoadPicture(&m_PageAhead, m_Badges, kReportPagePictures[3]);
  m_BadgeCells.Init(&m_Badges, 6, 1);
  TakeOrLoadPicture(&m_PageAhead, m_Digits, kReportPagePictures[4]);
  m_DigitCells.Init(&m_Digits, 14, 1);

  const Figures f = ComputeFigures(data);
  // The order must match both kCounterLayouts and the counter indices that the roll steps use.
  const int figures[kCounterCount] = {f.work, f.rate, f.points, f.total, f.earnings, f.money};
  for (int i = 0; i < kCounterCount; ++i) {
    CRollingCounter& counter = m_Counters[i];
    counter.SetSheet(&m_Digits, 14, 1);
    for (int p = 0; p < kCounterLayouts[i].count; ++p)
      counter.SetPosition(p, kCounterLayouts[i].places[p].x, kCounterLayouts[i].places[p].y);
    // Only the figure is set here; the rolling starts later, in phases 9 and 27.
    counter.SetFigure(figures[i]);
  }
}

void CReportScreen::PrepareRankCard() {
  m_CardBase.LoadFile("obj\\r000_006.bmp", false, false);
  m_CardTitle.LoadFile("obj\\r000_007.bmp", false, false);
  m_CardTitleCells.Init(&m_CardTitle, 1, 1);
  m_CardLabels.LoadFile("obj\\r000_008.bmp", false, false);
  m_CardLabelCells.Init(&m_CardLabels, 3, 1);
  m_CardArrow.LoadFile("obj\\r000_005.bmp", false, false);
  m_CardArrows.LoadFile("obj\\r000_009.bmp", false, false);
  m_CardBadges.LoadFile("obj\\r000_004.bmp", false, false);
  m_CardBadgeCells.Init(&m_CardBadges, 6, 1);
  m_CardDigits.LoadFile("obj\\p001_000.bmp", false, false);
  m_CardDigitCells.Init(&m_CardDigits, 14, 1);
}

// Sets the card's entry: the scale value halves from 2048 to 1024 while the turn goes from 0 to
// 1024 and the card fades in. _TurnCardAway runs the same values backwards.
void CReportScreen::RestartRankCard() {
  m_CardScale.Set(2048, 1024, -20);
  m_CardTurn.Set(0, 1024, 20);
  m_CardAlpha.Set(0, 255, 20);
  // Phase 19 is also what the table names after 18, so this direct write and the row agree; change
  // them together.
  m_Phase = 19;
}

// Restore reloads the card only while m_CardBase is created, so releasing it also ends the card's
// part in a device reset.
void CReportScreen::ReleaseRankCard() {
  m_CardBase.Release();
  m_CardTitle.Release();
  m_CardTitleCells.Clear();
  m_CardLabels.Release();
  m_CardLabelCells.Clear();
}

void CReportScreen::Start() {
  if (m_Owner == nullptr) return;
  m_Owner->ShowPanel(20);
  CTalkScene* talk = _Talk();
  talk->Reset();
  talk->LoadLayerImage(100, "bg\\bg06m.bmp");
  talk->ShowLayer(100);
  StartMonthMusic(*talk);
  m_PageArrow.LoadFile("obj\\r000_005.bmp", false, false);
  const CPlayData& data = *_Data();
  // The very first week has no month behind it to report, so it takes the short branch at 100 and
  // reads no page pictures.
  if (data.GetInt(pd::kYear) == 1 && data.GetInt(pd::kMonth) == 4 && data.GetInt(pd::kWeek) == 1)
    m_Phase = 100;
  else
    _ReadPageAhead();  // in the screen's first frame, not the one the page slides in on
}

bool CReportScreen::_Confirmed() const {
  CGameMain* game = m_Owner->GetGameMain();
  // Skipping counts as a press, so a player who skips is not held up on either page.
  return game->IsDecidePressed() || game->IsCancelPressed() || _Talk()->IsSkipping();
}

bool CReportScreen::_WaitEvent() const { return m_Owner->IsEventRunning(); }

void CReportScreen::_ClearEventLayers() {
  // The background on layer 100 is not in this list and stays behind the pages.
  for (int key : {400, 300, 200}) _Talk()->RemoveLayer(key);
}

void CReportScreen::_CloseTalkText() {
  CTalkWindow* window = _Talk()->GetTalkWindow();
  if (window != nullptr && window->IsTextShown()) window->RequestHideText();
}

void CReportScreen::Update() {
  if (m_Owner == nullptr) return;
  const int32_t phase = m_Phase;
  // The step runs before the counters are updated, so a counter told to roll gets its first update
  // in the same frame.
  RunScreenStep(*this, _Phases(), m_Phase);
  if (m_Phase != phase) platform::TestTrace("report phase %d", m_Phase);
  for (CRollingCounter& counter : m_Counters) counter.Update();
}

// Only starts the event; the row that follows waits for it to end through _AfterEvent.
template <int Number>
bool CReportScreen::_StartEvent(int32_t&) {
  m_Owner->StartEvent(1, Number);
  return true;
}

// Waits for the event, then clears its layers and starts a transition. Only rows 32 and 101 are
// followed by a wait for the layer changes; after the others the next phase begins at once.
template <int Frames, bool HideBalloon>
bool CReportScreen::_AfterEvent(int32_t&) {
  if (_WaitEvent()) return false;
  _ClearEventLayers();
  if (HideBalloon) _Talk()->HideBalloonNow(0);
  _Talk()->StartTransition(1, Frames);
  return true;
}

bool CReportScreen::_ShowFirstPage(int32_t&) {
  CPlayData* data = _Data();
  // Goes up whenever the first page is opened and is set back to 0 by _ReleaseCard, so it grows
  // while the rank stays the same.
  data->SetInt(pd::kReportCount, data->GetInt(pd::kReportCount) + 1);
  PreparePage();
  m_PageSlide.Set(-100, 0, -15);
  m_PageAlpha.Set(0, 255, 15);
  return true;
}

bool CReportScreen::_WhilePageSlidesIn(int32_t&) {
  m_PageSlide.Next();
  m_PageAlpha.Next();
  if (!m_PageSlide.IsAtEnd() || !m_PageAlpha.IsAtEnd()) return false;
  // The next phase counts its frames from zero with this shared counter; _WhilePageFadesIn resets
  // it for the second page in the same way.
  m_SubCounter = 0;
  return true;
}

// The work amount starts on the first frame and the pay rate six frames later, so the two do not
// roll in step.
bool CReportScreen::_RollFirstFigures(int32_t&) {
  const int frame = m_SubCounter++;
  if (frame == 0) m_Counters[kWork].Roll();
  if (frame != 6) return false;
  m_Counters[kRate].Roll();
  return true;
}

bool CReportScreen::_WhileFirstFiguresRoll(int32_t&) {
  return m_Counters[kWork].HasRolled() && m_Counters[kRate].HasRolled();
}

// Serves both pages, in phases 11 and 29. The fade is only set up here and advanced by
// _WhilePageFadesOut.
bool CReportScreen::_OnConfirmFadePage(int32_t&) {
  if (!_Confirmed()) return false;
  _CloseTalkText();
  m_PageAlpha.Set(255, 0, 10);
  return true;
}

bool CReportScreen::_WhilePageFadesOut(int32_t&) {
  m_PageAlpha.Next();
  return m_PageAlpha.IsAtEnd();
}

bool CReportScreen::_CompareLevels(int32_t& next) {
  // The rank card only when the month's points move the rank, up or down.
  if (NewLevel() == OldLevel()) next = 25;
  return true;
}

bool CReportScreen::_ShowRankCard(int32_t&) {
  PrepareRankCard();
  RestartRankCard();
  return true;
}

// Serves the entry in phase 19 and the exit in phase 23; it waits until scale, turn and alpha have
// all arrived.
bool CReportScreen::_WhileCardTurns(int32_t&) {
  m_CardScale.Next();
  m_CardTurn.Next();
  m_CardAlpha.Next();
  return m_CardScale.IsAtEnd() && m_CardTurn.IsAtEnd() && m_CardAlpha.IsAtEnd();
}

bool CReportScreen::_StartLevelEvent(int32_t&) {
  // Event 3 for a rise, 5 for a fall. Equal ranks do not come here, since _CompareLevels has sent
  // them on to 25.
  m_Owner->StartEvent(1, NewLevel() > OldLevel() ? 3 : 5);
  return true;
}

bool CReportScreen::_TurnCardAway(int32_t&) {
  m_CardScale.Set(1024, 2048, 20);
  m_CardTurn.Set(1024, 0, 20);
  m_CardAlpha.Set(255, 0, 20);
  return true;
}

bool CReportScreen::_ReleaseCard(int32_t&) {
  ReleaseRankCard();
  _Data()->SetInt(pd::kReportCount, 0);
  return true;
}

bool CReportScreen::_ShowSecondPage(int32_t&) {
  m_PageAlpha.Set(0, 255, 10);
  return true;
}

bool CReportScreen::_WhilePageFadesIn(int32_t&) {
  m_PageAlpha.Next();
  if (!m_PageAlpha.IsAtEnd()) return false;
  m_SubCounter = 0;
  return true;
}

// One item starts every six frames, from the points at frame 0 to the money at frame 30. The old
// and new badges appear at frames 6 and 12, before the total they belong to rolls.
bool CReportScreen::_RollSecondFigures(int32_t&) {
  switch (m_SubCounter++) {
    case 0: m_Counters[kPoints].Roll(); break;
    case 6: m_ShowOldBadge = 1; break;
    case 12: m_ShowNewBadge = 1; break;
    case 18: m_Counters[kTotal].Roll(); break;
    case 24: m_Counters[kEarnings].Roll(); break;
    case 30: m_Counters[kMoney].Roll(); return true;
    default: break;
  }
  return false;
}

bool CReportScreen::_WhileSecondFiguresRoll(int32_t&) {
  return m_Counters[kPoints].HasRolled() && m_Counters[kTotal].HasRolled() && m_Counters[kEarnings].HasRolled() &&
         m_Counters[kMoney].HasRolled();
}

bool CReportScreen::_WhileLayersChange(int32_t&) { return !_Talk()->HasPendingLayerChanges(); }

// Settles once: the table goes on to 35, which only waits. A save made in 34 still settles after
// loading, while one made in 35 only asks to leave again.
bool CReportScreen::_Settle(int32_t& next) {
  _Leave(next);
  _Data()->params.SettleEarnings();
  return true;
}

bool CReportScreen::_Leave(int32_t&) {
  m_Owner->ReturnToFlow();
  return true;
}

// Answers false so that the phase holds and the owner is not asked to return to the flow a second
// time.
bool CReportScreen::_Stay(int32_t&) { return false; }

std::span<const CReportScreen::PhaseRow> CReportScreen::_Phases() {
  using S = CReportScreen;
  // SaveState stores these numbers, so renumbering a row changes what existing saves mean. Draw,
  // _DrawPage and LoadState also test ranges of them, and RestartRankCard writes 19 directly, so a
  // moved row has to be followed there too.
  static constexpr PhaseRow kRows[] = {
      {0, &S::_StartEvent<0>, 1},
      {1, &S::_AfterEvent<15, false>, 7},
      // The first page: the work amount and the pay rate.
      {7, &S::_ShowFirstPage, 8},
      {8, &S::_WhilePageSlidesIn, 9},
      {9, &S::_RollFirstFigures, 10},
      {10, &S::_WhileFirstFiguresRoll, 11},
      {11, &S::_OnConfirmFadePage, 12},
      {12, &S::_WhilePageFadesOut, 13},
      {13, &S::_StartEvent<1>, 14},
      {14, &S::_AfterEvent<15, true>, 15},
      {15, &S::_CompareLevels, 16},  // 25 when the rank stays
      // The rank card.
      {16, &S::_StartEvent<2>, 17},
      {17, &S::_AfterEvent<15, true>, 18},
      {18, &S::_ShowRankCard, 19},
      {19, &S::_WhileCardTurns, 20},
      {20, &S::_StartLevelEvent, 21},
      {21, &S::_AfterEvent<15, true>, 22},
      {22, &S::_TurnCardAway, 23},
      {23, &S::_WhileCardTurns, 24},
      {24, &S::_ReleaseCard, 25},
      // The second page: the points, the new total, the earnings and the new money.
      {25, &S::_ShowSecondPage, 26},
      {26, &S::_WhilePageFadesIn, 27},
      {27, &S::_RollSecondFigures, 28},
      {28, &S::_WhileSecondFiguresRoll, 29},
      {29, &S::_OnConfirmFadePage, 30},
      {30, &S::_WhilePageFadesOut, 31},
      {31, &S::_StartEvent<4>, 32},
      {32, &S::_AfterEvent<30, true>, 33},
      {33, &S::_WhileLayersChange, 34},
      {34, &S::_Settle, 35},
      {35, &S::_Stay, 35},
      // The first week of the game: only the closing event, nothing settled.
      {100, &S::_StartEvent<4>, 101},
      {101, &S::_AfterEvent<30, false>, 102},
      {102, &S::_WhileLayersChange, 103},
      {103, &S::_Leave, 104},
      {104, &S::_Stay, 104},
  };
  return kRows;
}

void CReportScreen::Draw() {
  if (m_Owner == nullptr) return;
  Matrix4 identity;
  MatrixIdentity(identity);
  // Phases 8 to 12 show the first page and 25 to 30 the second. Between them the page is not
  // drawn, though its pictures stay loaded.
  const bool page = (m_Phase >= 8 && m_Phase <= 12) || (m_Phase >= 25 && m_Phase <= 30);
  if (page) {
    int alpha = 255;
    Matrix4 transform = identity;
    if (m_Phase == 8) {
      // The slide runs from -100 to 0, so the page drops in from 100 pixels above its place.
      transform = Translation(0, m_PageSlide.GetValue());
      alpha = m_PageAlpha.GetValue();
    } else if (m_Phase == 11 || m_Phase == 12 || m_Phase == 25 || m_Phase == 26 || m_Phase == 29 || m_Phase == 30) {
      alpha = m_PageAlpha.GetValue();
    }
    _DrawPage(transform, alpha);
  }
  if (m_Phase >= 18 && m_Phase <= 23) _DrawCard(m_CardAlpha.GetValue());  // it stays while its event plays
}

void CReportScreen::_DrawPage(const Matrix4& transform, int alpha) {
  const D3DCOLOR colour = AlphaColour(alpha);
  auto image = [&](CImage& picture, POINT at) { picture.DrawWithMatrix(at.x, at.y, transform, colour); };
  auto cell = [&](const CCellImage& cells, int column, POINT at) {
    cells.DrawCellTransformed(column, 0, at.x, at.y, transform, colour);
  };
  const CPlayData& data = *_Data();
  const int month = data.GetInt(pd::kMonth);
  const int year = data.GetInt(pd::kYear) - (month >= 1 && month <= 3 ? 1 : 0);
  image(m_Page, {232, 0});
  // Leading zeros are left out: month 4 shows only its ones digit, month 11 shows both.
  if (year >= 10) image(m_YearDigits[0], kYearPlaces[0]);
  image(m_YearDigits[1], kYearPlaces[1]);
  if (month >= 10) image(m_YearDigits[2], kYearPlaces[2]);
  image(m_YearDigits[3], kYearPlaces[3]);
  for (int i = 0; i < 2; ++i) cell(m_RowLabelCells, i, kFirstLabels[i]);
  for (const POINT& sign : kUnitSigns) cell(m_DigitCells, kUnitSignCell, sign);
  m_Counters[kWork].Draw(transform, alpha);
  m_Counters[kRate].Draw(transform, alpha);
  // The second page keeps everything from the first and adds its rows below.
  if (m_Phase >= 25) {
    const int oldLevel = OldLevel(), newLevel = NewLevel();
    const bool changed = oldLevel != newLevel;
    for (int i = 0; i < 4; ++i) cell(m_RowLabelCells, 2 + i, kSecondLabels[i]);
    // The label's second cell goes with a changed rank, which also brings the arrow and the new
    // badge.
    cell(m_RankLabelCells, changed ? 1 : 0, {264, 195});
    if (m_ShowOldBadge) cell(m_BadgeCells, oldLevel, {480, 192});
    if (changed && m_ShowNewBadge) cell(m_BadgeCells, newLevel, {480, 240});
    if (changed) image(m_PageArrow, {528, 228});
  }
  // Outside the phase test above, so these counters are drawn on the first page too, where none of
  // them has been told to roll yet.
  for (int i = kPoints; i < kCounterCount; ++i) m_Counters[i].Draw(transform, alpha);
}

void CReportScreen::_DrawCard(int alpha) {
  const D3DCOLOR colour = AlphaColour(alpha);
  auto [w, h] = m_CardBase.GetSize();
  const Matrix4 card =
      Product(SpinAboutCentre(w, h, m_CardScale.GetValue(), TurnAngle(m_CardTurn.GetValue())), Translation(kCardX, kCardY));
  // An element is first shifted inside the card and then goes through the card's matrix, so
  // everything on it turns and scales as one piece.
  auto at = [&](POINT offset) { return Product(Translation(offset.x, offset.y), card); };
  auto cell = [&](const CCellImage& cells, int column, POINT offset) {
    cells.DrawCellTransformed(column, 0, 0, 0, at(offset), colour);
  };
  const CPlayData& data = *_Data();
  const int total = data.GetInt(pd::kRankPoints);
  const int newTotal = CappedTotal(int64_t{total} + data.GetInt(pd::kPendingPoints));
  m_CardBase.DrawWithMatrix(0, 0, card, colour);
  cell(m_CardTitleCells, 0, kCardTitle);
  for (int i = 0; i < 3; ++i) cell(m_CardLabelCells, i, kCardLabels[i]);
  m_CardArrow.DrawWithMatrix(0, 0, at(kCardArrow), colour);
  for (const POINT& arrow : kCardArrows) m_CardArrows.DrawWithMatrix(0, 0, at(arrow), colour);
  cell(m_CardBadgeCells, RankOfTotal(total), kCardOldBadge);
  cell(m_CardBadgeCells, RankOfTotal(newTotal), kCardNewBadge);
  // Both digits are drawn each time, so 7 appears as 07; only the last two digits of a larger
  // value show.
  auto twoDigits = [&](int value, const POINT (&places)[2]) {
    cell(m_CardDigitCells, value / 10 % 10, places[0]);
    cell(m_CardDigitCells, value % 10, places[1]);
  };
  twoDigits(RankBonus(total), kCardOldRate);
  twoDigits(RankBonus(newTotal), kCardNewRate);
  twoDigits(ActionPointsForRank(total), kCardOldPoints);
  twoDigits(ActionPointsForRank(newTotal), kCardNewPoints);
  const int next = PointsToNextRank(newTotal);
  const int divisors[4] = {1000, 100, 10, 1};
  for (int i = 0; i < 4; ++i)
    if (i == 3 || next >= divisors[i]) cell(m_CardDigitCells, next / divisors[i] % 10, kCardNext[i]);
}

void CReportScreen::Restore() {
  m_PageAhead.Clear();  // a kept texture may not have survived the device reset
  // A picture that is created shows what was in use, so only that is rebuilt. PreparePage sets the
  // counters up again, which is why they are restored last.
  if (m_Page.IsCreated()) PreparePage();
  if (m_CardBase.IsCreated()) PrepareRankCard();
  for (CRollingCounter& counter : m_Counters) counter.Restore();
}

void CReportScreen::SaveState(CPlayData* data) { data->SetInt(pd::kReportPhase, m_Phase); }

// The owner must be set before this call, since preparing the page and returning to the flow both
// go through it. Pictures, fades and counters are not saved, so a phase in the middle of an
// animation is moved to one that sets it up again: a saved 9 becomes 7 and the page slides in
// anew.
void CReportScreen::LoadState(CPlayData* data) {
  m_Phase = data->GetInt(pd::kReportPhase);
  // Numbers without a row, such as 2 to 6, start over at 0. The check comes first so that the
  // ranges below see only phases the table has.
  if (FindScreenStep(_Phases(), m_Phase) == nullptr) {
    DebugPrintf("CReportScreen::LoadState() 段階 %d は範囲外のため、最初から始めます", m_Phase);
    m_Phase = 0;
  }
  if (m_Phase >= 7 && m_Phase <= 11) {
    m_Phase = 7;
  } else if (m_Phase == 12 || m_Phase == 13) {
    // The page was already leaving, so its fade is dropped and the event after it starts; 30
    // becomes 31 for the same reason.
    m_Phase = 13;
  } else if (m_Phase == 18 || m_Phase == 19) {
    m_Phase = 18;
  } else if (m_Phase >= 22 && m_Phase <= 29) {
    // Phase 25 only starts a fade and loads nothing, so the page has to be built here first. From
    // 22 to 24 the rest of the card's exit is passed over.
    PreparePage();
    m_Phase = 25;
  } else if (m_Phase == 30 || m_Phase == 31) {
    m_Phase = 31;
  } else if (m_Phase == 35) {
    m_Owner->ReturnToFlow();
  }
}

void CReportScreen::Refresh() {
  if (m_Owner == nullptr) return;
  // Drawn from back to front: layers, message window, then the page or card on top.
  _Talk()->DrawLayersSmall();
  _Talk()->DrawTalkWindow();
  Draw();
}
