/*
 * Steps a position between 0 and m_Steps and keeps the matching value ready in m_Value. Set, Next,
 * Prev and SetPosition all end in _Recompute, which takes the ends directly from m_From and m_To
 * and asks the virtual Curve only in between. Rounding in a curve therefore cannot shift the ends.
 */
#include "engine/foundation/Interpolator.h"

#include <cmath>
#include <cstdlib>

namespace {
// |steps|, and 1 for 0; INT_MIN has no positive counterpart and is taken as INT_MAX.
int32_t StepCount(int steps) {
  if (steps == 0) return 1;
  if (steps == INT32_MIN) return INT32_MAX;
  return steps < 0 ? -steps : steps;
}
}  // namespace

void CInterpolator::Set(int from, int to, int steps) {
  m_From = from;
  m_To = to;
  m_Steps = StepCount(steps);
  SetPosition(0);
}

void CInterpolator::Next() {
  if (IsAtEnd()) return;
  ++m_Position;
  _Recompute();
}

void CInterpolator::Prev() {
  if (IsAtStart()) return;
  --m_Position;
  _Recompute();
}

// The sign is dropped and the result limited to the count: with 10 steps, -3 gives 3 and 12 gives
// 10.
void CInterpolator::SetPosition(int n) {
  m_Position = n == INT32_MIN ? INT32_MAX : std::abs(n);
  _Recompute();
}

void CInterpolator::_Recompute() {
  if (m_Position < 0) m_Position = 0;
  if (m_Position > m_Steps) m_Position = m_Steps;
  if (m_Position == 0)
    m_Value = m_From;
  else if (m_Position == m_Steps)
    m_Value = m_To;
  else
    m_Value = Curve(m_Position);
}

void CLinearInterpolator::Set(int from, int to, int steps) { CInterpolator::Set(from, to, steps); }

// Division truncates: from 0 to 10 in 3 steps gives 0, 3, 6, 10.
int32_t CLinearInterpolator::Curve(int position) {
  // In 64 bits: the product of a wide range and a long count must not overflow.
  int64_t value = static_cast<int64_t>(m_From) +
                  (static_cast<int64_t>(m_To) - m_From) * position / m_Steps;
  return static_cast<int32_t>(value);
}

void CShapedInterpolator::Set(int from, int to, int steps) {
  m_Reversed = steps < 0;
  int32_t count = StepCount(steps);
  m_Base = m_Reversed ? to : from;
  // Subtracted as doubles, because the difference of two ints can overflow.
  double span = m_Reversed ? static_cast<double>(from) - to : static_cast<double>(to) - from;
  // With squared distance, 0 to 100 in 10 steps gives a coefficient of 1, so position 5 reads 25.
  // With -10 steps the base is 100 and the coefficient -1, so it reads 75. The count is at least
  // 1, which keeps the divisor above 0.
  m_Coefficient = span / Shape(static_cast<double>(count));
  CInterpolator::Set(from, to, steps);
}

int32_t CShapedInterpolator::Curve(int position) {
  int64_t q = m_Reversed ? m_Steps - position : position;
  return static_cast<int32_t>(Shape(static_cast<double>(q)) * m_Coefficient + m_Base);
}

double CLogInterpolator::Shape(double distance) const { return std::log(distance + 1.0); }

void CSineInterpolator::Set(int from, int to, int steps) {
  m_Reversed = steps < 0;
  CInterpolator::Set(from, to, steps);
}

int32_t CSineInterpolator::Curve(int position) {
  int64_t q = m_Reversed ? m_Steps - position : position;
  // Maps the distance to 0 to 90 degrees, then to radians. From 0 to 100 in 2 steps, position 1
  // gives 70; with -2 steps it gives 29.
  double x = std::sin(static_cast<double>(q) * 90.0 / m_Steps * 0.017453292519943295);
  double value = m_Reversed ? m_To + (static_cast<double>(m_From) - m_To) * x
                            : m_From + (static_cast<double>(m_To) - m_From) * x;
  return static_cast<int32_t>(value);
}
