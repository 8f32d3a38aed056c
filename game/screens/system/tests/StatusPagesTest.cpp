// The two status pages: their figures from the play data as plain objects, their page changes
// and pops on the headless host, and their draws read back from the real program's frame.
#include <gtest/gtest.h>
#include "game/shell/data/PlayDataKeys.h"

#include <vector>

#include "game/screens/system/DigitPlaces.h"
#include "game/screens/system/HeroineStatusScene.h"
#include "game/screens/system/PlayerStatusScene.h"
#include "game/screens/system/SystemScreens.h"
#include "game/screens/system/tests/SystemFolder.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "tools/sample-data/lib/SampleSystem.h"

namespace {

// Checks the status pages at three depths. The figure functions are called directly, with play
// data written through a headless host where they need it, so rules and limits are tested without
// drawing. The page changes then run as scenes on that host. The drawing tests write play data,
// open a page in the real program, run frames and compare single pixels with the known colours of
// the sample picture cells. Pixels are gathered inside the run and mostly compared after it ends.
constexpr int kEscape = 0x1B;

// Digits come back units first while the places are listed left to right, so cell 0 belongs at x
// 60, the last place. Zero and negative values still give one cell with digit 0. With seven
// places, 12345678 loses its leading 1 and keeps 2345678.
TEST(DigitPlaces, HigherPlacesOnlyOnceTheNumberReachesThem) {
  const POINT places[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}};
  struct Case {
    int value;
    std::vector<int> digits;  // units first
  } cases[] = {
      {0, {0}}, {7, {7}}, {10, {0, 1}}, {9999999, {9, 9, 9, 9, 9, 9, 9}}, {1000000, {0, 0, 0, 0, 0, 0, 1}},
      {-5, {0}}, {12345678, {8, 7, 6, 5, 4, 3, 2}},  // beyond the places: the highest digits are lost
  };
  for (const Case& c : cases) {
    std::vector<int> digits;
    std::vector<DigitCell> cells = DigitCells(c.value, places);
    for (const DigitCell& cell : cells) digits.push_back(cell.digit);
    EXPECT_EQ(digits, c.digits) << c.value;
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].at.x, 60) << "the units stand in the last place";
  }
}

// Neighbouring rows change one input to show which rule gives way. Level 7 at rank 5 needs both a
// rating of 100 and the flag for stage 7; a rating of 99 or a missing flag drops it to 4. Levels 0
// and 1 stay at stages 0 and 1 even with everything else at its highest here.
TEST(PlayerStatus, RelationshipStageFallsThroughItsRules) {
  struct Case {
    int level, rank, rating;
    bool flag;
    int stage;
  } cases[] = {
      {7, 5, 100, true, 7}, {7, 5, 99, true, 4}, {7, 5, 100, false, 4}, {4, 4, 70, true, 6},
      {7, 3, 0, false, 3},  {7, 4, 0, false, 3}, {7, 2, 50, true, 2},   {2, 3, 50, false, 5},
      {3, 3, 49, true, 2},  {1, 5, 100, true, 1}, {0, 5, 100, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RelationshipStage(c.level, c.rank, c.rating, c.flag), c.stage)
        << c.level << " " << c.rank << " " << c.rating << " " << c.flag;
}

TEST(PlayerStatus, FiguresFromThePlayData) {
  CHeadlessGame host;
  CPlayData& data = host.PlayData();
  // 400 and 399 sit on both sides of a level boundary: 399 is level 4 with progress 99, and one
  // more point gives level 5 with progress 0.
  data.SetInt(pd::kJobValue, 400);
  EXPECT_EQ(ReadPlayerStatus(data).abilityLevel, 5);
  EXPECT_EQ(ReadPlayerStatus(data).abilityProgress, 0);
  data.SetInt(pd::kJobValue, 399);
  EXPECT_EQ(ReadPlayerStatus(data).abilityLevel, 4);
  EXPECT_EQ(ReadPlayerStatus(data).abilityProgress, 99);

  struct Jobs {
    int done, pay, left;
  } jobs[] = {{0, 90, 20}, {19, 90, 1}, {20, 120, 20}, {109, 180, 1}, {149, 210, 1}, {150, 240, 0}, {400, 240, 0}};
  for (const Jobs& j : jobs) {
    data.SetInt(pd::kPartTimeJobs, j.done);
    EXPECT_EQ(ReadPlayerStatus(data).pay, j.pay) << j.done;
    EXPECT_EQ(ReadPlayerStatus(data).jobsLeft, j.left) << j.done;
  }

  data.SetInt(pd::kRankPoints, 600);  // rank 3
  // The offset 2 picks the same friend in both key ranges and matches friends[2] below. 700
  // experience gives level 7 with remainder 0, so the stage is then decided by rank, rating and
  // flag.
  data.SetInt(pd::kFriendExperience + 2, 700);
  data.SetInt(pd::kFriendRating + 2, 100);
  const PlayerStatusFigures f = ReadPlayerStatus(data);
  EXPECT_EQ(f.rank, 3);
  EXPECT_EQ(f.friends[2].stage, 3);
  EXPECT_EQ(f.friends[2].level, 7);
  EXPECT_EQ(f.friends[2].remainder, 0);
  // Only the rank changes here, from 3 to 5. Level 7 and rating 100 would now meet stage 7, but
  // the flag was not set, so the result stops at 4.
  data.SetInt(pd::kRankPoints, 2600);
  EXPECT_EQ(ReadPlayerStatus(data).friends[2].stage, 4) << "rank 5 but no friend flag";
}

TEST(HeroineStatus, FiguresFromThePlayData) {
  CHeadlessGame host;
  CPlayData& data = host.PlayData();
  data.SetInt(pd::kHouseworkCounts, 1234);
  // Two different amounts tell the sum from the single counter: entry 21 must show 600 + 300 =
  // 900, while entry 23 shows 300.
  data.SetInt(pd::kRoomPlayCounts + 4, 600);
  data.SetInt(pd::kRoomPlayCounts + 5, 300);
  HeroineStatusFigures f = ReadHeroineStatus(data);
  EXPECT_EQ(f.counters[0], 999) << "counters are capped";
  EXPECT_EQ(f.counters[21], 900) << "entry 21 sums two counters";
  EXPECT_EQ(f.counters[23], 300) << "entry 23 is the second alone";
  EXPECT_TRUE(f.available[0]);
  // A counter above zero does not make its entry available: entry 21 counts 900 here and is still
  // locked.
  EXPECT_FALSE(f.available[21]);

  // The normal amount is kept before the happening is set, so the check is on the doubling and not
  // on a fixed quantity.
  const int food = f.requiredFood;
  data.SetInt(pd::kHappening, 6);
  f = ReadHeroineStatus(data);
  EXPECT_EQ(f.requiredFood, food * 2) << "the happening of kind 6 doubles the food";
  EXPECT_EQ(f.conditionCell, 11) << "kind 6 keeps the fullness picture";
  for (auto [kind, cell] : {std::pair{3, 6}, {4, 7}, {7, 8}, {8, 10}}) {
    data.SetInt(pd::kHappening, kind);
    EXPECT_EQ(ReadHeroineStatus(data).conditionCell, cell) << kind;
  }
  // The loop leaves kind 8 set, which would keep choosing cell 10; it has to be cleared before
  // fullness can decide the picture.
  data.SetInt(pd::kHappening, 0);
  data.SetInt(pd::kFullness, 81);
  EXPECT_EQ(ReadHeroineStatus(data).conditionCell, 15);

  // The result is the knob's left edge, its centre less half the width, on a track from x 567 to
  // 728. Slider 0 runs backwards, while slider 1 has 100 at the right. Halves round down: width 17
  // still takes off 8, and value 50 of 161 pixels gives 80.
  EXPECT_EQ(SliderKnobX(0, 0, 16), 728 - 8) << "personality 0 stands at the right end";
  EXPECT_EQ(SliderKnobX(0, 100, 16), 567 - 8);
  EXPECT_EQ(SliderKnobX(1, 100, 17), 728 - 8);
  EXPECT_EQ(SliderKnobX(2, 50, 16), 567 + 80 - 8);
}

TEST(StatusPages, PagesReplaceEachOtherAndOneCancelReturns) {
  COuterSceneTable::Add(SystemScreenRows());
  CHeadlessGame host;
  CGameMain& game = host.Game();
  // The main game goes underneath first, so that the pushed page has a scene to return to.
  game.ChangeScene(OuterSceneType::kMainGame, kNoTransition);
  host.Step(2);
  game.PushScene(OuterSceneType::kPlayerStatus, kNoTransition);
  host.Step(2);
  ASSERT_EQ(host.CurrentScene(), ToSceneId(OuterSceneType::kPlayerStatus));
  // Changing the scene replaces the pushed page instead of stacking a second one, which is why a
  // single Escape below must reach the main game.
  game.ChangeScene(OuterSceneType::kHeroineStatus, kNoTransition);
  host.Step(2);
  ASSERT_EQ(host.CurrentScene(), ToSceneId(OuterSceneType::kHeroineStatus));
  host.Press(kEscape);
  host.Step(40);
  EXPECT_EQ(host.CurrentScene(), ToSceneId(OuterSceneType::kMainGame));
}

// The colour in the top-left corner of a digit or symbol cell drawn at (x, y).
uint32_t CellAt(CGameMain& game, int x, int y) { return gametest::FramePixel(game, x + 1, y + 1); }

TEST(StatusPages, PageOneDrawsItsNumbersInTheirPlaces) {
  // Declared before the run so that it outlives it: the pictures are found through the current
  // folder, which is this one only while the object lives.
  SystemFolder dir;
  COuterSceneTable::Add(SystemScreenRows());
  std::vector<uint32_t> seen, expected;
  gametest::RunWithGame([&](CGameMain& game) {
    CPlayData& data = *game.GetMainGameScreen()->GetPlayData();
    data.SetInt(pd::kJobValue, 399);
    data.SetInt(pd::kMoney, 0);
    data.SetInt(pd::kPartTimeJobs, 150);
    game.ChangeScene(OuterSceneType::kPlayerStatus, kNoTransition);
    gametest::Frame(game);
    gametest::Frame(game);
    seen = {CellAt(game, 371, 151), CellAt(game, 348, 196), CellAt(game, 371, 190), CellAt(game, 372, 431),
            CellAt(game, 394, 438), CellAt(game, 371, 273)};
    // This point lies in the tens place, left of the units at x 372. It must not have the colour
    // of digit 0, which would mean a padded number.
    const uint32_t background = CellAt(game, 347, 435);
    EXPECT_NE(background, sampledata::SystemCellColour(0)) << "money 0 has no tens";
    // The page is already open, so the new amount must reach the picture with the next frame.
    // Seven digits fill the leftmost place, at x 228.
    data.SetInt(pd::kMoney, 9999999);
    gametest::Frame(game);
    seen.push_back(CellAt(game, 228, 431));
  });
  expected = {sampledata::SystemCellColour(1),  // level 4 is cell 5 - 4
              sampledata::SystemCellColour(9), sampledata::SystemCellColour(9), sampledata::SystemCellColour(0),
              sampledata::SystemCellColour(11), sampledata::SystemCellColour(0), sampledata::SystemCellColour(9)};
  EXPECT_EQ(seen, expected);
}

TEST(StatusPages, PageTwoTabsCountersLocksAndKnob) {
  SystemFolder dir;
  COuterSceneTable::Add(SystemScreenRows());
  // Stays -1 if the current scene is not the heroine page, so a wrong scene fails the check on the
  // tab.
  int tab = -1;
  std::vector<uint32_t> seen;
  uint32_t knobCentre = 0, knobCorner = 0, besideKnob = 0;
  gametest::RunWithGame([&](CGameMain& game) {
    CPlayData& data = *game.GetMainGameScreen()->GetPlayData();
    data.SetInt(pd::kHouseworkCounts, 1234);
    data.SetInt(pd::kPersonality, 0);
    game.ChangeScene(OuterSceneType::kHeroineStatus, kNoTransition);
    gametest::Frame(game);
    gametest::Frame(game);
    // Read before the click changes the tab. A knob 16 wide centred on 728 starts at x 720, so the
    // corner pixel is inside its picture, and x 700 in the same row is clear of it.
    knobCentre = gametest::FramePixel(game, 728, 122);
    knobCorner = gametest::FramePixel(game, 720, 110);
    besideKnob = gametest::FramePixel(game, 700, 110);
    gametest::Click(game, 264 + 100, 520 + 20);
    auto* page = dynamic_cast<CHeroineStatusScene*>(game.GetSceneManager()->GetCurrentScene());
    if (page != nullptr) tab = page->GetTab();
    // The click has changed the tab, but the frame still has to be drawn before its cells can be
    // read.
    gametest::Frame(game);
    // The first two points are digits of the housework counter, where 1234 is capped to 999 and so
    // shows nines; the third is a lock.
    seen = {CellAt(game, 180, 100), CellAt(game, 212, 100), CellAt(game, 50, 148)};
  });
  EXPECT_EQ(tab, 1);
  EXPECT_EQ(knobCentre, 0xF0D040u) << "personality 0: the knob's centre at x 728";
  EXPECT_EQ(knobCorner, besideKnob) << "the knob's green is keyed out";
  const std::vector<uint32_t> expected = {sampledata::SystemCellColour(9), sampledata::SystemCellColour(9),
                                          sampledata::SystemCellColour(4)};  // lock cell (0, 2)
  EXPECT_EQ(seen, expected);
}

}  // namespace
