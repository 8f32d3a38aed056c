/*
 * Shows the player character's status page. Draw has ReadPlayerStatus compute a fresh
 * PlayerStatusFigures from the play data each frame and then places the numbers and picture cells
 * at fixed points. The derived values rest on two helpers, RelationshipStage and
 * JobsToNextPayRise, which depend only on their arguments. Start must have bound the cell images
 * to their loaded sheets before the first Draw, and Update handles leaving the page.
 */
#include "game/screens/system/PlayerStatusScene.h"

#include <algorithm>

#include "engine/effects/TransitionColors.h"
#include "game/screens/system/DigitPlaces.h"
#include "game/screens/system/StatusPageButtons.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"

namespace {

// Digit places, highest first.
constexpr POINT kProgressPlaces[] = {{324, 191}, {348, 196}, {371, 190}};
// Neighbouring digits differ by a few pixels in height, so these places cannot be replaced by a
// start and a step.
constexpr POINT kPayPlaces[] = {{324, 232}, {348, 237}, {371, 231}};
constexpr POINT kJobsLeftPlaces[] = {{324, 272}, {349, 278}, {371, 273}};
constexpr POINT kPointsPlaces[] = {{300, 316}, {323, 312}, {348, 317}, {370, 312}};
constexpr POINT kWorkAmountPlaces[] = {{300, 356}, {325, 353}, {348, 357}, {370, 352}};
constexpr POINT kWorkTotalPlaces[] = {{275, 392}, {299, 395}, {323, 391}, {348, 396}, {370, 392}};
// Seven places hold up to 9,999,999; a larger sum would show only its lowest seven digits.
constexpr POINT kMoneyPlaces[] = {{228, 431}, {250, 435}, {275, 432}, {299, 435},
                                  {323, 431}, {347, 435}, {372, 431}};
constexpr POINT kActionPlaces[] = {{325, 473}, {348, 477}, {370, 473}};

constexpr StatusButtonRow kPlayerButtonRows[CPlayerStatusScene::kButtonCount] = {{1, {584, 10}}, {4, {592, 539}}};

}  // namespace

// The tests run from the highest level down and the first match decides, so their order matters.
// At level 5, rank 4 and rating 75 the result is 6 with the flag and 3 without it. Stage 5 needs
// no flag: level 2, rank 3 and rating 50 reach it.
int RelationshipStage(int level, int rank, int rating, bool flag) {
  if (level >= 7 && rank >= 5) return rating >= 100 && flag ? 7 : 4;
  if (level >= 4 && rank >= 4 && rating >= 70 && flag) return 6;
  if (level >= 4 && rank >= 3) return 3;
  if (level >= 2) return rank >= 3 && rating >= 50 ? 5 : 2;
  return level >= 1 ? 1 : 0;
}

// The steps must stay in ascending order, as the first one above jobs is taken: 45 jobs leave 70 -
// 45 = 25. Standing exactly on a step counts toward the next, so 40 leaves 30, and from 150 on
// there is no further rise.
int JobsToNextPayRise(int jobs) {
  for (int step : {20, 40, 70, 110, 150})
    if (jobs < step) return step - jobs;
  return 0;
}

PlayerStatusFigures ReadPlayerStatus(CPlayData& data) {
  CParamBlock& params = data.GetParams();
  PlayerStatusFigures f;
  // One number carries both level and progress: 250 is level 3 with progress 50.
  const int ability = data.GetInt(pd::kJobValue);
  // The sheet has five levels; a value outside 0..400 still names one of them.
  f.abilityLevel = std::clamp(ability / 100 + 1, 1, 5);
  f.abilityProgress = ability % 100;
  const int jobs = data.GetInt(pd::kPartTimeJobs);
  f.pay = params.GetReportPartTimePay(jobs);
  f.jobsLeft = JobsToNextPayRise(jobs);
  f.pointsToNextRank = params.GetPointsToNextRank();
  f.workAmount = data.GetInt(pd::kWorkAmount);
  f.workTotal = data.GetInt(pd::kRankPoints);
  // The rank is derived from the total just read and is used again for each friend's stage below.
  f.rank = RankOfTotal(f.workTotal);
  f.money = data.GetInt(pd::kMoney);
  f.actionPoints = data.GetInt(pd::kActionPoints);
  for (int i = 0; i < 4; ++i) {
    PlayerStatusFigures::Friend& k = f.friends[static_cast<size_t>(i)];
    // The same index i picks a friend's experience, rating and flag, so the three key ranges must
    // list the friends in one order. An experience of 345 splits into level 3 and remainder 45.
    const int relation = data.GetInt(pd::kFriendExperience + i);
    k.level = relation / 100;
    k.remainder = relation % 100;
    k.rating = data.GetInt(pd::kFriendRating + i);
    const bool flag = params.Get(pkey::kFriendFlag[i]) != 0;
    k.stage = RelationshipStage(k.level, f.rank, k.rating, flag);
  }
  return f;
}

CPlayerStatusScene::~CPlayerStatusScene() = default;

void CPlayerStatusScene::Start() {
  m_Background.LoadFile("obj\\k000_009.bmp", false, false);
  m_ButtonSheet.LoadFile("obj\\k000_008.bmp", false, false);
  m_Panel.LoadFile("obj\\k000_011.bmp", false, false);
  m_DigitSheet.LoadFile("obj\\k000_010.bmp", false, false);
  m_RankSheet.LoadFile("obj\\k000_012.bmp", false, false);
  m_StageSheet.LoadFile("obj\\k000_013.bmp", false, false);
  m_SmallDigitSheet.LoadFile("obj\\k000_003.bmp", false, false);
  m_LevelSheet.LoadFile("obj\\k002_000.bmp", false, false);
  // This sheet has two cells after the ten digits, 10 and 11, which Draw places by itself beside
  // the jobs left and the money.
  m_Digits.Init(&m_DigitSheet, 12, 1);
  m_Rank.Init(&m_RankSheet, 6, 1);
  m_Stage.Init(&m_StageSheet, 8, 1);
  m_SmallDigits.Init(&m_SmallDigitSheet, 11, 1);
  m_Level.Init(&m_LevelSheet, 5, 1);
  CreateStatusPageButtons(m_ButtonSheet, m_Buttons, kPlayerButtonRows);
}

// A negative result calls for nothing here. Any button other than the page button returns to the
// scene beneath.
void CPlayerStatusScene::Update() {
  const int clicked = UpdateStatusPageButtons(m_Game, m_Buttons);
  if (clicked == kPageButton)
    m_Game->ChangeScene(OuterSceneType::kHeroineStatus, kFade15);
  else if (clicked >= 0)
    m_Game->PopScene(kFade15);
}

void CPlayerStatusScene::Draw() {
  m_Background.Draw(0, 0, kOpaqueWhite);
  m_Panel.Draw(288, 152, kOpaqueWhite);
  CMainGameScreen* screen = m_Game->GetMainGameScreen();
  if (screen != nullptr) {
    const PlayerStatusFigures f = ReadPlayerStatus(*screen->GetPlayData());
    // The level sheet runs from highest to lowest: level 5 is cell 0 and level 1 is cell 4. The
    // clamp in ReadPlayerStatus keeps the cell within these five.
    m_Level.DrawCell(5 - f.abilityLevel, 0, 371, 151, kOpaqueWhite);
    DrawDigitPlaces(m_Digits, f.abilityProgress, kProgressPlaces);
    DrawDigitPlaces(m_Digits, f.pay, kPayPlaces);
    DrawDigitPlaces(m_Digits, f.jobsLeft, kJobsLeftPlaces);
    m_Digits.DrawCell(10, 0, 394, 275, kOpaqueWhite);
    DrawDigitPlaces(m_Digits, f.pointsToNextRank, kPointsPlaces);
    DrawDigitPlaces(m_Digits, f.workAmount, kWorkAmountPlaces);
    DrawDigitPlaces(m_Digits, f.workTotal, kWorkTotalPlaces);
    DrawDigitPlaces(m_Digits, f.money, kMoneyPlaces);
    m_Digits.DrawCell(11, 0, 394, 438, kOpaqueWhite);
    DrawDigitPlaces(m_Digits, f.actionPoints, kActionPlaces);
    m_Rank.DrawCell(f.rank, 0, 288, 112, kOpaqueWhite);
    for (int i = 0; i < 4; ++i) {
      const PlayerStatusFigures::Friend& k = f.friends[static_cast<size_t>(i)];
      // Each friend's block starts 96 pixels below the one before, at y 110, 206, 302 and 398.
      const int y = 110 + 96 * i;
      m_Stage.DrawCell(k.stage, 0, 650, y, kOpaqueWhite);
      // There is room for one digit, so level 12 shows as 2.
      m_SmallDigits.DrawCell(k.level % 10, 0, 696, y + 24, kOpaqueWhite);
      const POINT remainder[] = {{660, y + 47}, {678, y + 47}, {696, y + 47}};
      const POINT rating[] = {{660, y + 72}, {678, y + 72}, {696, y + 72}};
      DrawDigitPlaces(m_SmallDigits, k.remainder, remainder);
      DrawDigitPlaces(m_SmallDigits, k.rating, rating);
    }
  }
  // Outside the check for the main game screen, so the page can still be left when there are no
  // figures to show.
  for (CFlashImageButton& button : m_Buttons) button.Draw(kOpaqueWhite);
}

void CPlayerStatusScene::Restore() {
  for (CFlashImageButton& button : m_Buttons) button.Restore();
}
