// The seven information panels at the top of the work hub: each slides and fades in when the
// help line of its choice is shown (0 when nothing is pointed at, 1 work, 2 time with a friend,
// 3 visit, 4 training, 5 shop, 6 part-time job) and shows the numbers that matter for it, drawn
// digit by digit from small picture sheets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/ui/CellImage.h"

class CPictureShelf;
class CParamBlock;

class CBellHubPanels {
 public:
  enum State : int { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
  static constexpr int kPanelCount = 7;
  static constexpr int kSteps = 15;
  static constexpr int kPanelX = 280;

  // The sheet a piece of a panel's contents is drawn from.
  enum Sheet : int { kEmblem, kHappening, kDigits, kSymbols, kAbility, kLevels, kGrades };
  enum Symbol : int { kMoneySymbol = 0, kMinusSign = 1, kSlash = 2 };
  // One cell of a sheet at a place of the panel at rest.
  struct Piece {
    int sheet;
    int cell;
    int x, y;
    bool operator==(const Piece&) const = default;
  };

  CBellHubPanels() = default;
  ~CBellHubPanels() { Release(); }
  CBellHubPanels(const CBellHubPanels&) = delete;
  CBellHubPanels& operator=(const CBellHubPanels&) = delete;

  // The panel pictures, the rank emblem and the month's happening icon of the numbers now.
  // The pictures, taken from the shelf where it keeps them (null reads every file).
  void LoadPictures(const CParamBlock& params, CPictureShelf* shelf = nullptr);
  bool IsLoaded() const { return m_Panels.HasImage(); }
  void Release();
  // Puts the pictures read from files on the shelf for the next hub screen, releasing the rest.
  void Shelve(CPictureShelf* shelf);

  void Show(int i);
  void Hide(int i);
  void Step();
  void Draw(const CParamBlock& params);

  int GetState(int i) const { return Valid(i) ? m_States[static_cast<size_t>(i)] : kHidden; }
  int GetOffsetX(int i) const { return Valid(i) ? m_X[static_cast<size_t>(i)].GetValue() : 0; }
  int GetAlpha(int i) const { return Valid(i) ? m_Alpha[static_cast<size_t>(i)].GetValue() : 0; }
  int GetStep(int i) const { return Valid(i) ? m_Alpha[static_cast<size_t>(i)].GetPosition() : 0; }

  // What panel i shows for the numbers, at rest.
  static std::vector<Piece> Contents(int i, const CParamBlock& params);
  // Rank 0..5 of a cumulative work total.
  static int RankCell(int total);

 private:
  static bool Valid(int i) { return i >= 0 && i < kPanelCount; }
  int CellHeight() const;
  const CCellImage* SheetCells(int sheet) const;
  IImage* SheetImage(int sheet);
  // A copy of one cell of the emblem sheet (14 x 1).
  static void CopyEmblemCell(CImage& sheet, int cell, CImage* target);

  CImage m_PanelSheet;
  CCellImage m_Panels;
  std::array<int32_t, kPanelCount> m_States{};
  std::array<CAccelInterpolator, kPanelCount> m_X;
  std::array<CAccelInterpolator, kPanelCount> m_Y;
  std::array<CLinearInterpolator, kPanelCount> m_Alpha;
  CImage m_Emblem;
  CImage m_Happening;
  CImage m_DigitSheet;
  CCellImage m_Digits;
  CImage m_SymbolSheet;
  CCellImage m_Symbols;
  CImage m_Ability;
  CImage m_LevelSheet;
  CCellImage m_Levels;
  CImage m_GradeSheet;
  CCellImage m_Grades;
};
