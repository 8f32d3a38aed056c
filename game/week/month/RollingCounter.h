// A figure of the earnings report: a number drawn with the cells of a digit sheet that rolls up
// from 0 to its value over 12 frames once started, with a minus sign in front of a negative one.
// Digit position 0 is the ones digit, position 1 the tens and so on leftwards; the report lays
// out each counter's positions (they need not be in a line).
#pragma once

#include <cstdint>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/Matrix.h"
#include "engine/foundation/SceneObject.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"

class CRollingCounter : public CSceneObject {
 public:
  enum State : int { kIdle = 0, kRolling = 1, kDone = 2 };
  static constexpr int kPositions = 20;
  static constexpr int kRollFrames = 12;
  // The minus sign stands this far left of the leftmost position set.
  static constexpr int kMinusOffset = 24;

  // Loads the minus sign "obj\p001_001.bmp".
  CRollingCounter();
  ~CRollingCounter() override;

  // The digit sheet is borrowed: cells 0 to 9 are the digits.
  void SetSheet(IImage* sheet, int columns, int rows);
  void SetPosition(int index, int x, int y);
  // The magnitude is shown; a figure below 0 sets the minus sign.
  void SetFigure(int figure);

  void Roll();
  void Finish();
  bool IsStarted() const { return m_State == kRolling || m_State == kDone; }
  bool IsRolling() const { return m_State == kRolling; }
  bool HasRolled() const { return m_State == kDone; }

  void Update() override;
  using CSceneObject::Draw;
  void Draw(const Matrix4& transform, int alpha);

  int GetValue() const { return m_Value; }
  bool IsNegative() const { return m_Negative != 0; }
  int GetState() const { return m_State; }
  // Where digit i goes: its position, or for a figure longer than the positions set, one digit
  // width left of the digit before it.
  POINT GetDigitPosition(int index) const;
  static constexpr int kOverflowStep = 21;
  // Where the minus sign goes: left of the leftmost position set.
  POINT GetMinusPosition() const;
  // The number drawn now.
  int GetShown() const;
  // Reloads the minus sign after a device reset.
  void Restore() override;

 private:
  int m_Columns = 14, m_Rows = 1;
  CCellImage m_Cells;
  POINT m_Positions[kPositions]{};
  int m_PositionsSet = 0;
  int32_t m_Value = 0;
  CLinearInterpolator m_Roll;
  CImage m_Minus;
  uint8_t m_Negative = 0;
  int32_t m_State = kIdle;
  int32_t m_SubStep = 0;
};

// Colour of a frame's alpha: alpha x 2^24 + FFFFFF.
inline D3DCOLOR AlphaColour(int alpha) { return static_cast<D3DCOLOR>(static_cast<uint32_t>(alpha & 0xFF) << 24) | 0xFFFFFFu; }

// The turn of the report's rank card and the happening's picture: two full turns that slow down
// as the turn value v goes from 0 to 1024, in steps of 512 per turn.
int TurnAngle(int v);
// translate(-w/2, -h/2) x scale(scale / 1024) x turn(angle) x translate(w/2, h/2): a picture of
// size (w, h) scaled and turned about its centre.
Matrix4 SpinAboutCentre(int w, int h, int scale, int angle);
Matrix4 Translation(int x, int y);
Matrix4 Product(const Matrix4& a, const Matrix4& b);
