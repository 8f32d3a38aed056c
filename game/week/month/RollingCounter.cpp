/*
 * Shows a number as digit cells that climbs from 0 to its value, and builds the matrices that turn
 * a picture about its centre. The sheet, positions and figure are set first; Roll then starts the
 * climb, Update carries it on frame by frame, and Finish ends it. The state only moves forward
 * from idle to done, so a counter rolls once. Draw reads the same state and shows nothing while
 * idle.
 */
#include "game/week/month/RollingCounter.h"

#include <algorithm>

#include "engine/foundation/SinTable.h"

CRollingCounter::CRollingCounter() { m_Minus.LoadFile("obj\\p001_001.bmp", false, false); }

CRollingCounter::~CRollingCounter() { m_Minus.Release(); }

void CRollingCounter::Restore() {
  m_Minus.Release();
  m_Minus.LoadFile("obj\\p001_001.bmp", false, false);
}

void CRollingCounter::SetSheet(IImage* sheet, int columns, int rows) {
  m_Columns = columns;
  m_Rows = rows;
  m_Cells.Init(sheet, columns, rows);
}

void CRollingCounter::SetPosition(int index, int x, int y) {
  if (index < 0 || index >= kPositions) return;
  m_Positions[index] = POINT{x, y};
  // The count follows the highest index set, so a position skipped below it stays at (0, 0) and
  // its digit is drawn there.
  m_PositionsSet = std::max(m_PositionsSet, index + 1);
}

void CRollingCounter::SetFigure(int figure) {
  m_Negative = figure < 0;
  // The magnitude of INT32_MIN does not fit: the report's figures are clamped long before.
  m_Value = figure < 0 ? (figure == INT32_MIN ? INT32_MAX : -figure) : figure;
}

void CRollingCounter::Roll() {
  if (m_State != kIdle) return;
  m_State = kRolling;
  m_SubStep = 0;
}

void CRollingCounter::Finish() {
  if (m_State == kDone) return;
  m_State = kDone;
  m_SubStep = 0;
}

void CRollingCounter::Update() {
  if (m_State != kRolling) return;
  // The interpolator gets the value on the first update, not in Roll, so a figure set between the
  // two still counts.
  if (m_SubStep == 0) {
    m_Roll.Set(0, m_Value, kRollFrames);
    m_SubStep = 1;
    return;
  }
  m_Roll.Next();
  if (m_Roll.IsAtEnd()) Finish();
}

POINT CRollingCounter::GetDigitPosition(int index) const {
  if (index < m_PositionsSet || m_PositionsSet == 0) return m_Positions[index];
  const POINT& last = m_Positions[m_PositionsSet - 1];
  // With 4 positions set and the last at x 100, index 4 lands at 79 and index 5 at 58.
  return POINT{last.x - kOverflowStep * (index - m_PositionsSet + 1), last.y};
}

POINT CRollingCounter::GetMinusPosition() const {
  if (m_PositionsSet == 0) return POINT{0, 0};
  const POINT& left = m_Positions[m_PositionsSet - 1];
  return POINT{left.x - kMinusOffset, left.y};
}

int CRollingCounter::GetShown() const {
  if (m_State == kRolling) return m_SubStep == 0 ? 0 : m_Roll.GetValue();
  return m_State == kDone ? m_Value : 0;
}

void CRollingCounter::Draw(const Matrix4& transform, int alpha) {
  if (m_State == kIdle) return;
  const D3DCOLOR colour = AlphaColour(alpha);
  const int64_t number = GetShown();
  int64_t power = 1;
  // Position 0 is drawn even for the number 0; 305 passes the powers 1, 10 and 100 and stops at
  // 1000. A ten-digit number takes the power to 10^10, which needs the 64 bits.
  for (int i = 0; i < kPositions && (i == 0 || number >= power); ++i, power *= 10) {
    const int digit = static_cast<int>(number / power % 10);
    const POINT at = GetDigitPosition(i);
    m_Cells.DrawCellTransformed(digit, 0, at.x, at.y, transform, colour);
  }
  if (m_Negative && m_PositionsSet > 0) {
    const POINT at = GetMinusPosition();
    Matrix4 combined = Product(transform, Translation(at.x, at.y));
    m_Minus.DrawWithMatrix(0, 0, combined, colour);
  }
}

int TurnAngle(int v) { return static_cast<int>((int64_t{FixedSin(v / 8)} * 1024 / 65536) % 512); }

Matrix4 Translation(int x, int y) {
  Matrix4 m;
  MatrixTranslation(m, static_cast<float>(x), static_cast<float>(y), 0.0f);
  return m;
}

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  a.Multiply(out, b);
  return out;
}

Matrix4 SpinAboutCentre(int w, int h, int scale, int angle) {
  const float s = static_cast<float>(scale) / 1024.0f;
  // The cosine is the sine a quarter turn ahead, 128 of the 512 steps.
  const float c = static_cast<float>(FixedSin(angle + 128)) / 65536.0f;
  const float n = static_cast<float>(FixedSin(angle)) / 65536.0f;
  Matrix4 spin;
  spin.Set(s * c, s * n, 0, 0, -s * n, s * c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  const float hw = static_cast<float>(w) / 2.0f, hh = static_cast<float>(h) / 2.0f;
  Matrix4 in, out;
  MatrixTranslation(in, -hw, -hh, 0.0f);
  MatrixTranslation(out, hw, hh, 0.0f);
  return Product(Product(in, spin), out);
}
