/*
 * Draws and animates the numbered calendar panels, which share one frame, one set of labels and
 * one numeral sheet but each have their own state, countdown, slide and fade. Show and Hide only
 * set a direction and load the interpolators; Tick moves them on and settles the state at the end;
 * Draw reads the result without changing it. The calendar numbers are read from the play data on
 * each Draw, so a panel on screen follows a date change.
 */
#include "game/week/flow/SlidePanels.h"

#include "engine/foundation/Matrix.h"
#include "engine/foundation/PathUtil.h"
#include "game/shell/data/SaveData.h"
#include "game/week/flow/PlacedPicture.h"

namespace {

// The sheet is a single row in which column c stands for the number c + 1, hence the "- 1" on each
// value drawn.
constexpr int kNumeralColumns = 12;

// The panels that show: each loads obj\e000_NNN.bmp with NNN its number + 5.
constexpr int kPicturedPanels[] = {1, 9, 20, 22};

// Label places are relative to the frame's corner at (0, 0); the panel's transform then moves
// frame, labels, numerals and picture together.
constexpr PlacedPicture kLabels[CSlidePanels::kLabelCount] = {
    {"obj\\e000_002.bmp", 56, 36},
    {"obj\\e000_003.bmp", 128, 52},
    {"obj\\e000_004.bmp", 180, 48},
};

constexpr int kYearX = 17, kMonthX = 91, kWeekX = 149, kNumeralY = 7;
constexpr int kPictureX = 108, kPictureY = 78;

}  // namespace

// The numeral sheet must be loaded before the cells are set up on it. A countdown of -1 means none
// is running.
CSlidePanels::CSlidePanels(const CPlayData* calendar) : m_Calendar(calendar) {
  m_Frame.LoadFile("obj\\e000_000.bmp", false, false);
  for (int i = 0; i < kLabelCount; ++i) m_Labels[i].LoadFile(kLabels[i].path, false, false);
  m_NumeralSheet.LoadFile("obj\\e000_001.bmp", false, false);
  m_Numerals.Init(&m_NumeralSheet, kNumeralColumns, 1);
  for (int n : kPicturedPanels) m_Pictures[n].LoadFile(FormatString("obj\\e000_%03d.bmp", n + 5), false, false);
  m_States.fill(kHidden);
  m_Countdowns.fill(-1);
}

CSlidePanels::~CSlidePanels() = default;

bool CSlidePanels::HasPicture(int n) {
  for (int pictured : kPicturedPanels)
    if (n == pictured) return true;
  return false;
}

int CSlidePanels::_FrameHeight() { return m_Frame.GetSize().second; }

// HasPicture also keeps n inside the arrays, since the pictured numbers all lie below kPanelCount.
// A panel that is still sliding out starts over from the far corner. Any earlier countdown is
// dropped, so SetCountdown has to come after Show.
void CSlidePanels::Show(int n) {
  if (!HasPicture(n)) return;
  if (m_States[n] == kSlidingIn || m_States[n] == kShown) return;
  const int h = _FrameHeight();
  m_States[n] = kSlidingIn;
  m_Countdowns[n] = -1;
  // The frame's height is the distance on both axes, so the panel moves along a diagonal.
  m_SlideX[n].Set(-h, 0, -kSlideFrames);  // slows down into place
  m_SlideY[n].Set(-h, 0, -kSlideFrames);
  m_Fades[n].Set(0, 255, kSlideFrames);
}

void CSlidePanels::Hide(int n) {
  if (!_Valid(n)) return;
  if (m_States[n] != kSlidingIn && m_States[n] != kShown) return;
  const int h = _FrameHeight();
  m_Countdowns[n] = -1;
  m_States[n] = kSlidingOut;
  m_SlideX[n].Set(0, -h, -kSlideFrames);
  m_SlideY[n].Set(0, -h, -kSlideFrames);
  m_Fades[n].Set(255, 0, kSlideFrames);
}

void CSlidePanels::HideAll() {
  for (int n = 0; n < kPanelCount; ++n) Hide(n);
}

// A count of 1 hides the panel on the next Tick; 0 or less stops the countdown. If the panel is
// already hidden when the count runs out, Hide ignores it.
void CSlidePanels::SetCountdown(int n, int frames) {
  if (_Valid(n)) m_Countdowns[n] = frames;
}

void CSlidePanels::ResetAll() { m_States.fill(kHidden); }

bool CSlidePanels::IsAnyShown() const {
  for (int32_t state : m_States)
    if (state == kSlidingIn || state == kShown) return true;
  return false;
}

void CSlidePanels::Tick() {
  for (int n = 0; n < kPanelCount; ++n) {
    // Hide comes before the state test, so a panel whose countdown ends here takes its first step
    // out in this same Tick.
    if (m_Countdowns[n] > 0 && --m_Countdowns[n] == 0) Hide(n);
    if (m_States[n] != kSlidingIn && m_States[n] != kSlidingOut) continue;
    m_SlideX[n].Next();
    m_SlideY[n].Next();
    m_Fades[n].Next();
    // All three interpolators must have finished before the panel counts as settled.
    if (m_SlideX[n].IsAtEnd() && m_SlideY[n].IsAtEnd() && m_Fades[n].IsAtEnd())
      m_States[n] = m_States[n] == kSlidingIn ? kShown : kHidden;
  }
}

void CSlidePanels::Draw() {
  for (int n = 0; n < kPanelCount; ++n) {
    if (m_States[n] == kHidden) continue;
    // A panel at rest is drawn with the identity and full white, without looking at its
    // interpolators.
    Matrix4 transform;
    MatrixIdentity(transform);
    D3DCOLOR color = 0xFFFFFFFFu;
    if (m_States[n] == kSlidingIn || m_States[n] == kSlidingOut) {
      MatrixTranslation(transform, static_cast<float>(m_SlideX[n].GetValue()),
                        static_cast<float>(m_SlideY[n].GetValue()), 0.0f);
      // The fade becomes the alpha byte over white: 128 gives 0x80FFFFFF, the picture's own
      // colours at about half strength.
      color = (static_cast<D3DCOLOR>(m_Fades[n].GetValue() & 0xFF) << 24) | 0xFFFFFFu;
    }
    m_Frame.DrawWithMatrix(0, 0, transform, color);
    for (int i = 0; i < kLabelCount; ++i) m_Labels[i].DrawWithMatrix(kLabels[i].x, kLabels[i].y, transform, color);

    // Before a new game's first month there is no calendar to show: nothing more this frame.
    const int year = m_Calendar != nullptr ? m_Calendar->GetInt(pd::kYear) : 0;
    const int month = m_Calendar != nullptr ? m_Calendar->GetInt(pd::kMonth) : 0;
    const int week = m_Calendar != nullptr ? m_Calendar->GetInt(pd::kWeek) : 0;
    if (year < 1 || month < 1 || week < 1) return;

    // A school year runs from month 4 to month 3 of the next year.
    const int schoolYear = year - 1 - (month <= 3 ? 1 : 0);
    // A value past the sheet (a damaged save) has no numeral to show.
    auto numeral = [&](int cell, int x) {
      if (cell >= 0 && cell < kNumeralColumns) m_Numerals.DrawCellTransformed(cell, 0, x, kNumeralY, transform, color);
    };
    // Year 1, month 4 gives column 0, and so does year 2, month 2 (2 - 1 - 1). Year 1, month 2
    // gives -1, and the year's numeral is left out.
    numeral(schoolYear, kYearX);
    numeral(month - 1, kMonthX);
    numeral(week - 1, kWeekX);
    m_Pictures[n].DrawWithMatrix(kPictureX, kPictureY, transform, color);
  }
}
