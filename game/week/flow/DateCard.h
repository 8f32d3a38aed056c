// The calendar card at the start of a month: the year of the play-through and the month in
// large digits over the menu backdrop. It stays 250 frames after the transition that brought it
// has ended, or until the player clicks, cancels, holds Ctrl or the talk scene skips, and then
// fades to the blank scene, which hands back to the flow. It is an inner scene of its own (not
// wrapped with the talk scene), holds a use of the menu backdrop for its whole life and keeps
// the talk scene's hint panel closed while it shows.
#pragma once

#include <cstdint>

#include "engine/graphics/Image.h"
#include "game/week/flow/FlowHost.h"

class CDateCard : public CFlowScene {
 public:
  static constexpr int kPieceCount = 5;
  static constexpr int kDigitCount = 4;
  enum Digit : int { kYearTens = 0, kYearOnes = 1, kMonthTens = 2, kMonthOnes = 3 };
  static constexpr int kShowFrames = 250;
  static constexpr int kCtrlKey = 17;

  CDateCard();
  ~CDateCard() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Refresh() override;

  // The year the card names: the play-through's years begin in month 4.
  static int ShownYear(int year, int month);

  int GetStep() const { return m_Step; }
  int GetCountdown() const { return m_Countdown; }
  CImage& GetPiece(int index) { return m_Pieces[index]; }
  CImage& GetDigit(int index) { return m_Digits[index]; }

 private:
  void _Leave();
  void _BuildDigits();

  CImage m_Pieces[kPieceCount];
  CImage m_Digits[kDigitCount];
  int32_t m_Step = 0;
  int32_t m_Countdown = 0;
  // What Start read, so that a device reset rebuilds the same digits.
  int32_t m_ShownYear = 0;
  int32_t m_ShownMonth = 0;
  // The backdrop use this card holds, given back once by the destructor.
  bool m_HoldsBackdrop = false;
};
