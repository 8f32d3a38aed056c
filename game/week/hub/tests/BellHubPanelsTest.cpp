/*
 * Checks what the hub's side panels draw and how they fade. Contents turns a panel number and a
 * parameter block into pieces, each with a sheet, a cell and a position, so the tests compare
 * numbers without drawing. Show, Hide and Step move a panel between hidden, appearing, shown and
 * disappearing, and a turn halfway goes on from the current step.
 */
#include "game/week/hub/BellHubPanels.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/shell/data/ParamBlock.h"

namespace {

using Piece = CBellHubPanels::Piece;

// Keeps the pieces in the order they were made; the tests that index digits rely on it.
std::vector<Piece> Of(int sheet, const std::vector<Piece>& pieces) {
  std::vector<Piece> out;
  for (const Piece& p : pieces)
    if (p.sheet == sheet) out.push_back(p);
  return out;
}

TEST(HubPanels, ANegativeEvaluationHasOneMinusSignLeftOfItsLeadingDigit) {
  // The sign moves 15 to the left for each further digit: 533, 518, 503, 488. -1234 and -9999 both
  // have four digits and share 488.
  const struct {
    int evaluation;
    int minusX;
    size_t digits;
  } cases[] = {{-5, 533, 1}, {-12, 518, 2}, {-999, 503, 3}, {-1234, 488, 4}, {-9999, 488, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evaluation);
    CParamBlock params;
    params.m_PendingPoints = c.evaluation;
    params.m_WorkAmount = 7;
    const auto pieces = CBellHubPanels::Contents(1, params);
    const auto symbols = Of(CBellHubPanels::kSymbols, pieces);
    std::vector<Piece> minus;
    for (const Piece& p : symbols)
      if (p.cell == CBellHubPanels::kMinusSign) minus.push_back(p);
    ASSERT_EQ(minus.size(), 1u);
    EXPECT_EQ(minus[0], (Piece{CBellHubPanels::kSymbols, CBellHubPanels::kMinusSign, c.minusX, 61}));
    size_t evaluationDigits = 0;
    // The panel's other numbers use the same digit sheet, so the evaluation's digits are picked
    // out by their place: y from 59 to 62 and x below 560.
    for (const Piece& p : Of(CBellHubPanels::kDigits, pieces)) evaluationDigits += p.y >= 59 && p.y <= 62 && p.x < 560;
    EXPECT_EQ(evaluationDigits, c.digits);
  }
  CParamBlock positive;
  positive.m_PendingPoints = 40;
  for (const Piece& p : Of(CBellHubPanels::kSymbols, CBellHubPanels::Contents(1, positive)))
    EXPECT_NE(p.cell, CBellHubPanels::kMinusSign);
}

TEST(HubPanels, NumbersShowTheOnesDigitAlwaysAndHigherDigitsOnlyWhenPresent) {
  CParamBlock params;
  params.m_Money = 0;
  params.m_ActionPoints = 26;
  auto pieces = CBellHubPanels::Contents(5, params);
  // Each number lists its ones digit first: 26 gives a 6 at x 710, then a 2 at x 697.
  auto digits = Of(CBellHubPanels::kDigits, pieces);
  // Money 0: one digit; action points 26: two; then "300".
  ASSERT_EQ(digits.size(), 1u + 2u + 3u);
  EXPECT_EQ(digits[0], (Piece{CBellHubPanels::kDigits, 0, 534, 37}));
  EXPECT_EQ(digits[1], (Piece{CBellHubPanels::kDigits, 6, 710, 39}));
  EXPECT_EQ(digits[2], (Piece{CBellHubPanels::kDigits, 2, 697, 41}));
  params.m_Money = 9999999;
  digits = Of(CBellHubPanels::kDigits, CBellHubPanels::Contents(5, params));
  // Seven digits with the ones first put the millions at index 6.
  EXPECT_EQ(digits[6], (Piece{CBellHubPanels::kDigits, 9, 454, 38})) << "the millions";

  // The happening icon only in a month with a happening.
  EXPECT_TRUE(Of(CBellHubPanels::kHappening, CBellHubPanels::Contents(0, params)).empty());
  params.m_HappeningKind = 3;
  EXPECT_EQ(Of(CBellHubPanels::kHappening, CBellHubPanels::Contents(0, params)).size(), 1u);

  // The part-time panel: the next job's pay and its evaluation loss.
  params.m_PartTimeJobs = 70;
  digits = Of(CBellHubPanels::kDigits, CBellHubPanels::Contents(6, params));
  EXPECT_EQ(digits[0].cell, 0);
  EXPECT_EQ(digits[1].cell, 8);
  EXPECT_EQ(digits[2].cell, 1) << "180";
  EXPECT_EQ(digits[3], (Piece{CBellHubPanels::kDigits, 2, 710, 36}));
  EXPECT_EQ(digits[4], (Piece{CBellHubPanels::kDigits, 1, 694, 38})) << "12";
}

TEST(HubPanels, RankCellsFollowTheThresholds) {
  // The two arrays pair up by index. A total equal to a threshold already has the higher cell: 49
  // gives 0 and 50 gives 1, 2599 gives 4 and 2600 gives 5.
  const int totals[] = {0, 49, 50, 299, 300, 600, 1199, 1200, 2599, 2600, 99999};
  const int cells[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5};
  for (size_t i = 0; i < std::size(totals); ++i) EXPECT_EQ(CBellHubPanels::RankCell(totals[i]), cells[i]) << totals[i];
}

TEST(HubPanels, APanelTurnsBackFromWhereItIs) {
  CBellHubPanels panels;
  panels.Show(2);
  EXPECT_EQ(panels.GetState(2), CBellHubPanels::kAppearing);
  for (int i = 0; i < 5; ++i) panels.Step();
  const int alpha = panels.GetAlpha(2);
  panels.Hide(2);
  EXPECT_EQ(panels.GetState(2), CBellHubPanels::kDisappearing);
  EXPECT_EQ(panels.GetStep(2), 10) << "from step 15 - 5";
  EXPECT_NEAR(panels.GetAlpha(2), alpha, 1);
  panels.Show(2);
  EXPECT_EQ(panels.GetStep(2), 5);
  // Step 5 plus 10 more makes the full 15, so the panel is shown.
  for (int i = 0; i < 10; ++i) panels.Step();
  EXPECT_EQ(panels.GetState(2), CBellHubPanels::kShown);
  panels.Show(2);  // nothing while shown
  EXPECT_EQ(panels.GetState(2), CBellHubPanels::kShown);
  panels.Hide(2);
  for (int i = 0; i < CBellHubPanels::kSteps; ++i) panels.Step();
  EXPECT_EQ(panels.GetState(2), CBellHubPanels::kHidden);
  panels.Hide(2);
  EXPECT_EQ(panels.GetState(2), CBellHubPanels::kHidden);
  // Both numbers lie just outside the panel range. Nothing is compared afterwards; the calls only
  // have to return.
  panels.Show(-1);
  panels.Show(CBellHubPanels::kPanelCount);
}

}  // namespace
