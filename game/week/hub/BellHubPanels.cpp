/*
 * Draws the hub's information panels and slides them in and out. Show and Hide set up three tracks
 * per panel (x, y and alpha), Step advances them, and Draw paints the panel with the pieces that
 * Contents lists for it. Contents is built from the parameters on every draw, so changed numbers
 * show at once, but the emblem and happening pictures are cut out in LoadPictures and follow a
 * change only when that runs again.
 */
#include "game/week/hub/BellHubPanels.h"

#include <cstdlib>

#include "engine/graphics/PictureShelf.h"
#include "game/shell/data/ParamBlock.h"

namespace {

const char kPanelFile[] = "obj\\h000_000.bmp";
const char kEmblemFile[] = "obj\\h001_002.bmp";
const char kDigitFile[] = "obj\\h001_000.bmp";
const char kSymbolFile[] = "obj\\h001_001.bmp";
const char kAbilityFile[] = "obj\\h001_003.bmp";
const char kLevelFile[] = "obj\\h003_000.bmp";
const char kGradeFile[] = "obj\\h001_004.bmp";

using Pieces = std::vector<CBellHubPanels::Piece>;

// The digits of a value from the ones digit leftwards, one place each: the ones digit always, a
// higher digit only when the value has it.
template <size_t N>
void AddNumber(Pieces& out, int64_t value, const POINT (&places)[N]) {
  // A negative value is drawn as 0, so callers that need a sign pass the absolute value and add
  // the sign themselves.
  if (value < 0) value = 0;
  // N also limits the digits: anything above the last place is dropped. 305 gives 5, 0, 3, the
  // inner zero being drawn because 3 is still left.
  for (size_t k = 0; k < N; ++k) {
    if (k > 0 && value == 0) break;
    out.push_back({CBellHubPanels::kDigits, static_cast<int>(value % 10), places[k].x, places[k].y});
    value /= 10;
  }
}

int DigitCount(int64_t value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

void AddSymbol(Pieces& out, int symbol, int x, int y) { out.push_back({CBellHubPanels::kSymbols, symbol, x, y}); }

// Action points, slash, 300.
void AddApBlock(Pieces& out, int ap) {
  static const POINT kAp[] = {{710, 39}, {697, 41}, {684, 38}};
  AddNumber(out, ap, kAp);
  AddSymbol(out, CBellHubPanels::kSlash, 723, 40);
  out.push_back({CBellHubPanels::kDigits, 3, 734, 40});
  out.push_back({CBellHubPanels::kDigits, 0, 749, 38});
  out.push_back({CBellHubPanels::kDigits, 0, 762, 41});
}

// Cost, slash, action points.
void AddCostBlock(Pieces& out, int cost, int ap) {
  // There is room for one digit only, so the cost must be 0..9.
  out.push_back({CBellHubPanels::kDigits, cost % 10, 710, 39});
  AddSymbol(out, CBellHubPanels::kSlash, 723, 40);
  static const POINT kAp[] = {{762, 41}, {749, 38}, {734, 40}};
  AddNumber(out, ap, kAp);
}

// The player character's level 1..5 shows icon 5 - level.
int LevelIcon(const CParamBlock& params) { return 5 - params.GetLevel400(); }

}  // namespace

// Tested from the top down, so the first match is the highest rank reached: 650 gives 3. Totals
// below 50, negative ones included, give 0.
int CBellHubPanels::RankCell(int total) {
  if (total >= 2600) return 5;
  if (total >= 1200) return 4;
  if (total >= 600) return 3;
  if (total >= 300) return 2;
  if (total >= 50) return 1;
  return 0;
}

// Positions are screen coordinates for a panel at rest; Draw adds the slide offset. An index
// without a case yields no pieces.
std::vector<CBellHubPanels::Piece> CBellHubPanels::Contents(int i, const CParamBlock& params) {
  Pieces out;
  const int ap = params.m_ActionPoints;
  switch (i) {
    case 0: {
      out.push_back({kEmblem, 0, 488, 32});
      if (params.m_HappeningKind != 0) out.push_back({kHappening, 0, 488, 108});
      out.push_back({kDigits, params.GetModeFactor() % 10, 533, 63});
      AddSymbol(out, kMoneySymbol, 547, 63);
      static const POINT kMoney[] = {{534, 90}, {522, 87}, {508, 90}, {496, 86}, {484, 89}, {470, 86}, {457, 91}};
      AddNumber(out, params.m_Money, kMoney);
      AddSymbol(out, kMoneySymbol, 548, 90);
      AddApBlock(out, ap);
      break;
    }
    case 1: {
      static const POINT kWork[] = {{547, 38}, {532, 36}, {517, 38}, {502, 37}};
      AddNumber(out, params.m_WorkAmount, kWork);
      static const POINT kEvaluation[] = {{547, 62}, {533, 59}, {518, 61}, {503, 60}};
      const int64_t e = params.m_PendingPoints;
      AddNumber(out, std::llabs(e), kEvaluation);
      if (e < 0) {
        // The sign stands one place left of the highest digit: -45 has two digits, at 547 and 533,
        // so the minus goes to 518. More than four digits use the leftmost position, as only four
        // are drawn.
        static const int kMinusX[] = {533, 518, 503, 488};
        const int digits = DigitCount(std::llabs(e));
        AddSymbol(out, kMinusSign, kMinusX[digits > 4 ? 3 : digits - 1], 61);
      }
      out.push_back({kAbility, 0, 496, 84});
      out.push_back({kLevels, LevelIcon(params), 543, 88});
      // The costs in these panels are plain numbers that match the kCost values in BellActions.h
      // (8, then 6, 6 and 5). Change both together.
      AddCostBlock(out, 8, ap);
      break;
    }
    case 2: {
      static const int kY[] = {32, 58, 85, 110};
      for (int f = 0; f < CParamBlock::kFriendCount; ++f) out.push_back({kGrades, params.GetGradeOfKind(f), 512, kY[f]});
      AddCostBlock(out, 6, ap);
      break;
    }
    case 3: {
      static const POINT kRatings[CParamBlock::kFriendCount][3] = {{{548, 38}, {533, 34}, {518, 37}},
                                                                   {{548, 61}, {531, 60}, {516, 62}},
                                                                   {{546, 88}, {531, 84}, {516, 86}},
                                                                   {{546, 115}, {531, 114}, {518, 116}}};
      for (int f = 0; f < CParamBlock::kFriendCount; ++f) AddNumber(out, params.m_Rating[f], kRatings[f]);
      AddCostBlock(out, 6, ap);
      break;
    }
    case 4: {
      out.push_back({kAbility, 0, 504, 34});
      out.push_back({kLevels, LevelIcon(params), 546, 36});
      static const POINT kAbilityDigits[] = {{547, 60}, {533, 58}};
      AddNumber(out, params.m_JobValue % 100, kAbilityDigits);
      AddCostBlock(out, 5, ap);
      break;
    }
    case 5: {
      static const POINT kMoney[] = {{534, 37}, {522, 35}, {509, 38}, {497, 34}, {483, 38}, {468, 34}, {454, 38}};
      AddNumber(out, params.m_Money, kMoney);
      AddSymbol(out, kMoneySymbol, 548, 38);
      AddApBlock(out, ap);
      break;
    }
    case 6: {
      static const POINT kPay[] = {{544, 39}, {531, 39}, {518, 36}};
      AddNumber(out, params.GetPartTimePay(), kPay);
      AddSymbol(out, kMinusSign, 677, 35);
      static const POINT kLoss[] = {{710, 36}, {694, 38}};
      AddNumber(out, params.GetPartTimePenalty(), kLoss);
      // The cost of 10 is put together from two pieces, because AddCostBlock can draw only one
      // digit.
      out.push_back({kDigits, 1, 480, 61});
      out.push_back({kDigits, 0, 494, 58});
      AddSymbol(out, kSlash, 508, 61);
      static const POINT kAp[] = {{547, 61}, {533, 61}, {520, 62}};
      AddNumber(out, ap, kAp);
      break;
    }
    default:
      break;
  }
  return out;
}

// Makes a separate picture of one of the sheet's 14 cells, so the sheet need not stay loaded. On
// failure it returns without drawing, which is why the caller releases the old target first.
void CBellHubPanels::CopyEmblemCell(CImage& sheet, int cell, CImage* target) {
  if (!sheet.IsCreated()) return;
  CCellImage cells;
  cells.Init(&sheet, 14, 1);
  const auto [w, h] = cells.GetCellSize();
  if (w <= 0 || h <= 0 || !target->Create(w, h, false)) return;
  cells.DrawCellInto(target, cell, 0, 0, 0);
}

void CBellHubPanels::LoadPictures(const CParamBlock& params, CPictureShelf* shelf) {
  TakeOrLoadPicture(shelf, m_PanelSheet, kPanelFile);
  m_Panels.Init(&m_PanelSheet, kPanelCount, 1);
  // The emblem and the happening are cells of one sheet, cut for the numbers now.
  CImage emblems;
  TakeOrLoadPicture(shelf, emblems, kEmblemFile);
  m_Emblem.Release();
  CopyEmblemCell(emblems, RankCell(params.m_TotalPoints), &m_Emblem);
  m_Happening.Release();
  // Cells 0..5 are the rank emblems, so happening kind 1 is cell 6 and kind 8 would be the last,
  // cell 13.
  if (params.m_HappeningKind != 0) CopyEmblemCell(emblems, 5 + params.m_HappeningKind, &m_Happening);
  ShelvePicture(shelf, kEmblemFile, emblems);
  TakeOrLoadPicture(shelf, m_DigitSheet, kDigitFile);
  m_Digits.Init(&m_DigitSheet, 10, 1);
  TakeOrLoadPicture(shelf, m_SymbolSheet, kSymbolFile);
  m_Symbols.Init(&m_SymbolSheet, 3, 1);
  TakeOrLoadPicture(shelf, m_Ability, kAbilityFile);
  TakeOrLoadPicture(shelf, m_LevelSheet, kLevelFile);
  m_Levels.Init(&m_LevelSheet, 5, 1);
  TakeOrLoadPicture(shelf, m_GradeSheet, kGradeFile);
  m_Grades.Init(&m_GradeSheet, 8, 1);
}

void CBellHubPanels::Release() { Shelve(nullptr); }

// Each cell set is cleared before its sheet is given away, since it was set up with a pointer to
// that sheet. The emblem and happening were cut for particular numbers, so they are released and
// not shelved.
void CBellHubPanels::Shelve(CPictureShelf* shelf) {
  m_Panels.Clear();
  ShelvePicture(shelf, kPanelFile, m_PanelSheet);
  m_Emblem.Release();
  m_Happening.Release();
  m_Digits.Clear();
  ShelvePicture(shelf, kDigitFile, m_DigitSheet);
  m_Symbols.Clear();
  ShelvePicture(shelf, kSymbolFile, m_SymbolSheet);
  ShelvePicture(shelf, kAbilityFile, m_Ability);
  m_Levels.Clear();
  ShelvePicture(shelf, kLevelFile, m_LevelSheet);
  m_Grades.Clear();
  ShelvePicture(shelf, kGradeFile, m_GradeSheet);
}

// Without a panel sheet the slide distance is 0.
int CBellHubPanels::CellHeight() const { return m_Panels.HasImage() ? m_Panels.GetCellSize().second : 0; }

// Slides the panel in from the upper right while it fades in. A call for a panel already shown or
// appearing is ignored, so the movement does not restart.
void CBellHubPanels::Show(int i) {
  if (!Valid(i)) return;
  const size_t k = static_cast<size_t>(i);
  if (m_States[k] == kAppearing || m_States[k] == kShown) return;
  // State and position are read before they are overwritten below.
  const bool turning = m_States[k] == kDisappearing;
  const int step = m_Alpha[k].GetPosition();
  const int h = CellHeight();
  m_States[k] = kAppearing;
  m_X[k].Set(h, 0, -kSteps);
  m_Y[k].Set(-h, 0, -kSteps);
  m_Alpha[k].Set(0, 255, kSteps);
  // A panel caught while hiding turns round where it is: 3 steps into hiding becomes 3 steps
  // before the end of appearing, so it does not jump.
  if (turning) {
    m_X[k].SetPosition(kSteps - step);
    m_Y[k].SetPosition(kSteps - step);
    m_Alpha[k].SetPosition(kSteps - step);
  }
}

// The mirror of Show: it leaves towards the upper right, and a panel still appearing turns back
// from its present position.
void CBellHubPanels::Hide(int i) {
  if (!Valid(i)) return;
  const size_t k = static_cast<size_t>(i);
  if (m_States[k] != kAppearing && m_States[k] != kShown) return;
  const bool turning = m_States[k] == kAppearing;
  const int step = m_Alpha[k].GetPosition();
  const int h = CellHeight();
  m_States[k] = kDisappearing;
  m_X[k].Set(0, h, kSteps);
  m_Y[k].Set(0, -h, kSteps);
  m_Alpha[k].Set(255, 0, kSteps);
  if (turning) {
    m_X[k].SetPosition(kSteps - step);
    m_Y[k].SetPosition(kSteps - step);
    m_Alpha[k].SetPosition(kSteps - step);
  }
}

void CBellHubPanels::Step() {
  for (size_t k = 0; k < kPanelCount; ++k) {
    if (m_States[k] != kAppearing && m_States[k] != kDisappearing) continue;
    m_X[k].Next();
    m_Y[k].Next();
    m_Alpha[k].Next();
    // The state changes only when all three tracks have ended. After that Draw ignores the tracks
    // and uses the resting values or skips the panel.
    if (m_X[k].IsAtEnd() && m_Y[k].IsAtEnd() && m_Alpha[k].IsAtEnd())
      m_States[k] = m_States[k] == kAppearing ? kShown : kHidden;
  }
}

// Sheets cut into cells are found here and whole pictures in SheetImage; each returns null for the
// other's kinds, which is how Draw tells them apart.
const CCellImage* CBellHubPanels::SheetCells(int sheet) const {
  switch (sheet) {
    case kDigits: return &m_Digits;
    case kSymbols: return &m_Symbols;
    case kLevels: return &m_Levels;
    case kGrades: return &m_Grades;
    default: return nullptr;
  }
}

IImage* CBellHubPanels::SheetImage(int sheet) {
  switch (sheet) {
    case kEmblem: return &m_Emblem;
    case kHappening: return &m_Happening;
    case kAbility: return &m_Ability;
    default: return nullptr;
  }
}

void CBellHubPanels::Draw(const CParamBlock& params) {
  for (int i = 0; i < kPanelCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (m_States[k] == kHidden) continue;
    int dx = 0, dy = 0, alpha = 255;
    if (m_States[k] != kShown) {
      dx = m_X[k].GetValue();
      dy = m_Y[k].GetValue();
      alpha = m_Alpha[k].GetValue();
    }
    // Alpha goes into the top byte and the white below it leaves the picture's colours unchanged:
    // alpha 128 gives 0x80FFFFFF.
    const D3DCOLOR color = (static_cast<D3DCOLOR>(alpha & 0xFF) << 24) | 0xFFFFFFu;
    // The panel comes first so that its pieces lie on top. They share its offset and colour, and
    // so move and fade with it.
    m_Panels.DrawCell(i, 0, kPanelX + dx, dy, color);
    for (const Piece& piece : Contents(i, params)) {
      if (const CCellImage* cells = SheetCells(piece.sheet)) {
        cells->DrawCell(piece.cell, 0, piece.x + dx, piece.y + dy, color);
      } else if (IImage* image = SheetImage(piece.sheet); image != nullptr && image->IsCreated()) {
        image->Draw(piece.x + dx, piece.y + dy, color);
      }
    }
  }
}
