/*
 * Shows a month card and leaves it by timeout or input. Start closes the hint panel, takes the
 * backdrop, stores the date and composes one picture per digit from a sheet. Update counts the
 * frames down in small steps, and both ways out go through _Leave, which reopens the hint panel
 * and begins the fade. The backdrop is kept beyond that and returned by the destructor.
 */
#include "game/week/flow/DateCard.h"

#include "engine/foundation/Matrix.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/ui/CellImage.h"
#include "game/week/flow/PlacedPicture.h"

namespace {

constexpr int kDigitColumns = 10;

constexpr PlacedPicture kPieces[CDateCard::kPieceCount] = {
    {"obj\\d000_000.bmp", 0, 0},   {"obj\\d000_001.bmp", 0, 464},   {"obj\\d000_002.bmp", 480, 232},
    {"obj\\d000_004.bmp", 188, 184}, {"obj\\d000_005.bmp", 344, 360},
};

struct DigitPlace {
  int x, y;
};

// In the order of the Digit enum, which the values and the drawn flags below must follow too.
constexpr DigitPlace kDigitPlaces[CDateCard::kDigitCount] = {{12, 175}, {98, 142}, {158, 322}, {252, 312}};

}  // namespace

CDateCard::CDateCard() = default;

CDateCard::~CDateCard() {
  // Set only by Start, so a card that was never started does not give back a backdrop it never
  // took.
  if (m_HoldsBackdrop && m_Host != nullptr) m_Host->ReleaseMenuBackdrop();
  for (CImage& piece : m_Pieces) piece.Release();
  for (CImage& digit : m_Digits) digit.Release();
}

// Months 1 to 3 still belong to the year before: year 2, month 3 gives 1, and year 2, month 4
// gives 2.
int CDateCard::ShownYear(int year, int month) { return month >= 1 && month <= 3 ? year - 1 : year; }

void CDateCard::Start() {
  if (m_Host == nullptr) return;
  m_Host->SuppressHintPanel(true);
  m_Host->ResetTalkScene();
  m_Host->AcquireMenuBackdrop(false, false);
  m_HoldsBackdrop = true;
  for (int i = 0; i < kPieceCount; ++i) m_Pieces[i].LoadFile(kPieces[i].path, false, false);
  const CPlayData* data = m_Host->GetPlayData();
  m_ShownMonth = data->GetInt(pd::kMonth);
  m_ShownYear = ShownYear(data->GetInt(pd::kYear), m_ShownMonth);
  _BuildDigits();
}

void CDateCard::_BuildDigits() {
  const int year = m_ShownYear, month = m_ShownMonth;
  CImage sheet;
  sheet.LoadFile("obj\\d000_003.bmp", false, true);
  CCellImage cells;
  cells.Init(&sheet, kDigitColumns, 1);
  auto [width, height] = cells.GetCellSize();
  // Year 12 and month 4 give 1, 2, 0, 4. Each value is also the column of its digit in the one-row
  // sheet.
  const int values[kDigitCount] = {year / 10 % 10, year % 10, month / 10 % 10, month % 10};
  for (int i = 0; i < kDigitCount; ++i) {
    m_Digits[i].Create(width, height, false);
    // A negative value from a damaged save has no digit: its picture stays empty.
    if (values[i] >= 0) cells.DrawCellInto(&m_Digits[i], values[i], 0, 0, 0);
  }
  sheet.Release();
}

void CDateCard::_Leave() {
  m_Host->SuppressHintPanel(false);
  m_Host->FadeToBlankQuick();
}

void CDateCard::Update() {
  if (m_Host == nullptr) return;
  m_Host->UpdateMenuBackdrop();
  // Input is ignored during a transition, so a key still held from the scene before cannot end the
  // card while it comes in.
  if (!m_Host->IsSceneChanging() && (m_Host->IsDecidePressed() || m_Host->IsCancelPressed() ||
                                     m_Host->IsKeyHeld(kCtrlKey) || m_Host->IsTalkSkipping())) {
    _Leave();
    return;
  }
  switch (m_Step) {
    case 0:
      m_Countdown = kShowFrames;
      m_Step = 1;
      break;
    case 1:
      // Only frames after the entering transition count.
      if (!m_Host->IsSceneChanging()) --m_Countdown;
      if (m_Countdown <= 0) m_Step = 2;
      break;
    case 2:
      _Leave();
      m_Step = 3;
      break;
    default:
      break;
  }
}

void CDateCard::Draw() {
  if (m_Host == nullptr) return;
  m_Host->DrawMenuBackdrop();
  for (int i = 0; i < kPieceCount; ++i) m_Pieces[i].Draw(kPieces[i].x, kPieces[i].y, 0xFFFFFFFFu);
  const CPlayData* data = m_Host->GetPlayData();
  // The ones digits are always drawn, while a tens digit needs a value of 10 or more, so month 4
  // appears without a leading zero.
  const bool drawn[kDigitCount] = {data->GetInt(pd::kYear) >= 10, true, data->GetInt(pd::kMonth) >= 10, true};
  Matrix4 identity;
  MatrixIdentity(identity);
  for (int i = 0; i < kDigitCount; ++i)
    if (drawn[i]) m_Digits[i].DrawWithMatrix(kDigitPlaces[i].x, kDigitPlaces[i].y, identity, 0xFFFFFFFFu);
}

// Builds from the stored year and month, so it relies on Start having run.
void CDateCard::Restore() { _BuildDigits(); }

void CDateCard::Refresh() { Draw(); }
