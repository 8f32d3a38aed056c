/*
 * Shows the heroine's status page from live play data. On each Draw, ReadHeroineStatus turns the
 * play data into a plain HeroineStatusFigures, and the private draw methods only place those
 * figures, so no figure is kept between frames. Start must load the sheets and create the buttons
 * before SetTab picks the first tab, because SetTab switches the buttons as well as the
 * background. Update turns button clicks into a tab change, a change to the other status page or a
 * return to the scene beneath.
 */
#include "game/screens/system/HeroineStatusScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/effects/TransitionColors.h"
#include "game/screens/system/DigitPlaces.h"
#include "game/screens/system/StatusPageButtons.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"

namespace {

// The order is shared with the sliders array and kSliderY; entry 0 is the one SliderKnobX runs
// backwards.
constexpr int kSliders[3] = {pd::kPersonality, pd::kSecondTrait, pd::kMood};

// A parameter test of a counter's availability: equal to value, or at least value.
struct Need {
  // Category and index both 0 mark an unused slot, so a parameter at (0, 0) cannot be tested by a
  // row.
  int category = 0;
  int index = 0;
  int value = 0;
  bool atLeast = false;
};

// All needs of a row must hold together. Slots a row leaves out keep the defaults of Need and are
// skipped.
struct CounterRow {
  int counter;  // play-data int
  int added;    // a second counter summed with it, or 0
  Need needs[3];
};

constexpr Need Is(int c, int i) { return {c, i, 1, false}; }
constexpr Need AtLeast(int c, int i, int v) { return {c, i, v, true}; }

// The position of a row is its place on the screen: rows 0 to 15 fill the left column and 16 to 26
// the right. Moving a row therefore moves its number and lock to another printed line.
const CounterRow kCounterRows[HeroineStatusFigures::kCounters] = {
    {2184, 0, {}},
    {2204, 0, {}},
    {2218, 0, {Is(102, 5), Is(102, 4)}},
    {2219, 0, {Is(102, 5), Is(1, 8)}},
    {2220, 0, {Is(102, 6), Is(102, 4)}},
    {2221, 0, {Is(102, 6), Is(1, 8)}},
    {2207, 0, {Is(102, 7)}},
    {2210, 0, {}},
    {2211, 0, {}},
    {2212, 0, {}},
    {2213, 0, {}},
    {2214, 0, {AtLeast(11, 0, 1)}},
    {2216, 0, {Is(13, 0)}},
    {2215, 0, {Is(12, 0)}},
    {2217, 0, {AtLeast(11, 0, 1), Is(12, 0), Is(13, 0)}},
    {2224, 0, {}},
    {2225, 0, {Is(102, 2)}},
    {2226, 0, {Is(102, 12)}},
    {2227, 0, {Is(102, 18)}},
    {2244, 0, {}},
    {2185, 0, {Is(1, 8)}},
    {2228, 2229, {Is(1, 8)}},
    {2245, 0, {Is(1, 8), Is(14, 67)}},
    {2229, 0, {Is(1, 8), Is(102, 21), Is(14, 68)}},
    {2208, 0, {Is(102, 4), Is(1, 8), AtLeast(101, 0, 5)}},
    {2209, 0, {Is(102, 7), Is(1, 8), AtLeast(101, 0, 10)}},
    {2186, 0, {Is(1, 8)}},
};

// The rows follow the order of the Button enum, which Update relies on when it matches the clicked
// index.
constexpr StatusButtonRow kHeroineButtonRows[CHeroineStatusScene::kButtonCount] = {
    {0, {584, 10}}, {2, {64, 520}}, {3, {264, 520}}, {4, {590, 550}}};

// Indexed by m_Tab: the labels' background first, then the counters'.
constexpr const char* kBackgrounds[2] = {"obj\\k000_000.bmp", "obj\\k000_007.bmp"};
constexpr const char* kExtraFiles[3] = {"obj\\k000_004.bmp", "obj\\k000_005.bmp", "obj\\k000_006.bmp"};
constexpr POINT kExtraPlaces[3] = {{604, 469}, {664, 469}, {693, 469}};
constexpr int kSliderY[3] = {110, 142, 174};

// An ability kept as a float, truncated; a value no int holds (or no number) shows 0.
int Truncated(int32_t bits) {
  // The play data keeps the float's bit pattern in an int slot, so the bits are reinterpreted, not
  // converted: 0x42280000 reads as 42.0.
  const float value = std::bit_cast<float>(bits);
  // The test must come before the cast, as casting a float outside the range of int is undefined.
  // The bound lies a little below the largest int.
  if (!std::isfinite(value) || std::fabs(value) >= 2.0e9f) return 0;
  return static_cast<int>(value);
}

// Each pair is a flag entry and its points, and each set flag adds its points. With flags 1 and 0
// both set, housework gains 15 + 10 = 25, so a stored 40.7 shows as 65.
int Bonus(const CParamBlock& params, std::initializer_list<std::pair<int, int>> flagsAndPoints) {
  int sum = 0;
  for (auto [entry, points] : flagsAndPoints)
    if (params.Get(pkey::kFlag.At(entry)) != 0) sum += points;
  return sum;
}

// Four kinds have a picture of their own, whatever the fullness. Otherwise bands of 20 decide,
// with the upper bound included: 40 gives cell 12 and 41 gives cell 13. Negative fullness falls in
// the first band and anything above 80 in the last.
int ConditionCell(int kind, int fullness) {
  switch (kind) {
    case 3: return 6;
    case 4: return 7;
    case 7: return 8;
    case 8: return 10;
    default: break;
  }
  if (fullness <= 20) return 11;
  if (fullness <= 40) return 12;
  if (fullness <= 60) return 13;
  if (fullness <= 80) return 14;
  return 15;
}

}  // namespace

HeroineStatusFigures ReadHeroineStatus(CPlayData& data) {
  const CParamBlock& params = data.GetParams();
  HeroineStatusFigures f;
  f.scores[0] = Truncated(data.GetInt(pd::kHouseworkBase)) + Bonus(params, {{1, 15}, {0, 10}});
  f.scores[1] = Truncated(data.GetInt(pd::kReadingBase)) + Bonus(params, {{3, 20}, {2, 5}});
  f.scores[2] = Truncated(data.GetInt(pd::kSportBase)) + Bonus(params, {{9, 10}, {8, 5}, {7, 5}, {4, 5}});
  // Art comes complete from the parameter block, so no flag points are added here.
  f.scores[3] = params.GetArtScoreInt();
  f.scores[4] = Truncated(data.GetInt(pd::kMusicBase)) + Bonus(params, {{18, 5}});
  f.fullness = data.GetInt(pd::kFullness);
  f.stamina = data.GetInt(pd::kStamina);
  f.growth = data.GetInt(pd::kGrowth);
  f.requiredFood = params.GetFoodNeed();
  // The upper limit matches the 200 that _DrawRightColumn prints beside this figure.
  f.selfSufficiency = std::clamp(data.GetInt(pd::kSelfSufficiency), 0, 200);
  f.percentScore = params.CalcPercentScore();
  // Uses f.fullness, so it must stay after the line that fills it.
  f.conditionCell = ConditionCell(data.GetInt(pd::kHappening), f.fullness);
  for (int i = 0; i < 3; ++i) f.sliders[static_cast<size_t>(i)] = data.GetInt(kSliders[i]);
  for (int k = 0; k < HeroineStatusFigures::kLabels; ++k) {
    // Labels stay packed while entries skip one: label 30 is entry 30, label 31 is entry 32 and
    // label 33 is entry 34.
    const int v = k <= 30 ? k : k + 1;  // entry 31 has no label
    // Two entries are also gained through their story parameter.
    if (v == 17 || v == 19)
      f.labels[static_cast<size_t>(k)] = data.GetInt(pd::kFlags + v) > 0 || params.Get(pkey::kStoryFlag15.At(v)) > 0;
    else
      f.labels[static_cast<size_t>(k)] = params.Get(pkey::kFlag.At(v)) != 0;
  }
  for (int k = 0; k < HeroineStatusFigures::kCounters; ++k) {
    const CounterRow& row = kCounterRows[k];
    // Held in 64 bits so that adding the second counter cannot overflow. The clamp then keeps
    // three digits: 600 + 500 shows as 999.
    int64_t value = data.GetInt(row.counter);
    if (row.added != 0) value += data.GetInt(row.added);
    f.counters[static_cast<size_t>(k)] = static_cast<int>(std::clamp<int64_t>(value, 0, 999));
    bool available = true;
    for (const Need& need : row.needs) {
      if (need.category == 0 && need.index == 0) continue;
      const int got = params.Get(need.category, need.index);
      // One failed need is enough to lock the row. The value is kept either way, since
      // availability decides only whether the lock is drawn.
      if (need.atLeast ? got < need.value : got != need.value) available = false;
    }
    f.available[static_cast<size_t>(k)] = available;
  }
  for (int i = 0; i < 3; ++i) f.extras[static_cast<size_t>(i)] = params.Get(pkey::kCompanionJoins.At(i)) != 0;
  return f;
}

// Maps 0..100 onto 161 pixels from x 567 and centres the knob there. For value 30 and width 20,
// slider 1 gives 567 + 48 - 10 = 605, while slider 0 uses 70 and gives 567 + 112 - 10 = 669.
// Values are not clamped, so one outside 0..100 puts the knob beyond that run.
int SliderKnobX(int slider, int value, int width) {
  const int64_t along = slider == 0 ? 100 - int64_t{value} : value;
  return static_cast<int>(567 + along * 161 / 100 - width / 2);
}

CHeroineStatusScene::~CHeroineStatusScene() = default;

void CHeroineStatusScene::Start() {
  m_ButtonSheet.LoadFile("obj\\k000_008.bmp", false, false);
  CreateStatusPageButtons(m_ButtonSheet, m_Buttons, kHeroineButtonRows);
  // The tabs are a pair of radio buttons.
  for (int tab : {kTab0Button, kTab1Button}) {
    // The shared button setup serves both status pages, so the tab behaviour is set afterwards, on
    // these two buttons only.
    m_Buttons[static_cast<size_t>(tab)].SetMomentary(false);
    m_Buttons[static_cast<size_t>(tab)].SetCanTurnOff(false);
  }
  m_LabelSheet.LoadFile("obj\\k000_001.bmp", false, false);
  m_CounterDigitSheet.LoadFile("obj\\k000_003.bmp", false, false);
  m_ColumnDigitSheet.LoadFile("obj\\k000_003.bmp", false, false);
  m_Separator.LoadFile("obj\\k000_014.bmp", false, false);
  for (int i = 0; i < 3; ++i) m_Extras[static_cast<size_t>(i)].LoadFile(kExtraFiles[i], false, false);
  m_ConditionSheet.LoadFile("obj\\k000_002.bmp", false, false);
  m_Knob.LoadFile("obj\\k001_001.bmp", true, false);
  m_LockSheet.LoadFile("obj\\k000_015.bmp", false, false);
  // The two numbers are the sheet's columns and rows. The digit sheets have an eleventh cell after
  // 0 to 9, which _DrawRightColumn places by itself.
  m_Labels.Init(&m_LabelSheet, HeroineStatusFigures::kLabels, 1);
  m_CounterDigits.Init(&m_CounterDigitSheet, 11, 1);
  m_ColumnDigits.Init(&m_ColumnDigitSheet, 11, 1);
  m_Conditions.Init(&m_ConditionSheet, 16, 1);
  m_Locks.Init(&m_LockSheet, 2, 17);
  SetTab(0);
}

// Any value but 0 selects tab 1, which keeps m_Tab a valid index into kBackgrounds.
void CHeroineStatusScene::SetTab(int tab) {
  m_Tab = tab == 0 ? 0 : 1;
  // Both tabs go off before one goes on, so exactly one is lit whichever was lit before.
  m_Buttons[kTab0Button].TurnOff();
  m_Buttons[kTab1Button].TurnOff();
  m_Buttons[m_Tab == 0 ? kTab0Button : kTab1Button].TurnOn();
  m_Background.LoadFile(kBackgrounds[m_Tab], false, false);
}

void CHeroineStatusScene::Update() {
  // The other status page replaces this one, whereas the back button, which reaches the default
  // case, pops to the scene beneath.
  switch (UpdateStatusPageButtons(m_Game, m_Buttons)) {
    case kStatusPageLeft:
    case -1: break;
    case kPageButton: m_Game->ChangeScene(OuterSceneType::kPlayerStatus, kFade15); break;
    case kTab0Button: SetTab(0); break;
    case kTab1Button: SetTab(1); break;
    default: m_Game->PopScene(kFade15); break;
  }
}

void CHeroineStatusScene::Draw() {
  m_Background.Draw(0, 0, kOpaqueWhite);
  for (CFlashImageButton& button : m_Buttons) button.Draw(kOpaqueWhite);
  CMainGameScreen* screen = m_Game->GetMainGameScreen();
  // Without a main game screen there is no play data to read, so the page stops at its background
  // and buttons.
  if (screen == nullptr) return;
  const HeroineStatusFigures f = ReadHeroineStatus(*screen->GetPlayData());
  if (m_Tab == 0)
    _DrawLabels(f);
  else
    _DrawCounters(f);
  _DrawRightColumn(f);
  for (int i = 0; i < 3; ++i)
    if (f.extras[static_cast<size_t>(i)]) m_Extras[static_cast<size_t>(i)].Draw(kExtraPlaces[i].x, kExtraPlaces[i].y, kOpaqueWhite);
  m_Conditions.DrawCell(f.conditionCell, 0, 632, 372, kOpaqueWhite);
  // The width is needed to centre the knobs, so they are left out when the picture is not there.
  if (m_Knob.IsCreated()) {
    const int width = m_Knob.GetSize().first;
    for (int i = 0; i < 3; ++i)
      m_Knob.Draw(SliderKnobX(i, f.sliders[static_cast<size_t>(i)], width), kSliderY[i], kOpaqueWhite);
  }
}

void CHeroineStatusScene::_DrawLabels(const HeroineStatusFigures& f) {
  for (int k = 0; k < HeroineStatusFigures::kLabels; ++k) {
    if (!f.labels[static_cast<size_t>(k)]) continue;
    // Labels 0 to 16 run down the left column and the rest down the right, 24 pixels apart: label
    // 20 lands at (272, 172).
    POINT at = k <= 16 ? POINT{64, 100 + 24 * k} : POINT{272, 100 + 24 * (k - 17)};
    // The formula would give y 316 here; this label sits one pixel higher.
    if (k == 26) at = POINT{272, 315};
    m_Labels.DrawCell(k, 0, at.x, at.y, kOpaqueWhite);
  }
}

void CHeroineStatusScene::_DrawCounters(const HeroineStatusFigures& f) {
  for (int k = 0; k < HeroineStatusFigures::kCounters; ++k) {
    const bool left = k <= 15;
    const int row = left ? k : k - 16;
    const int y = 100 + 24 * row;
    const int x0 = left ? 148 : 348;
    // Five places are given, but a counter never exceeds 999, so only the last three fill. In the
    // left column 42 has its 2 at x 212 and its 4 at x 196.
    const POINT places[] = {{x0, y}, {x0 + 16, y}, {x0 + 32, y}, {x0 + 48, y}, {x0 + 64, y}};
    DrawDigitPlaces(m_CounterDigits, f.counters[static_cast<size_t>(k)], places);
    // Drawn after the digits, so the lock lies on top where they meet. The sheet's column follows
    // the side of the page and its row the line.
    if (!f.available[static_cast<size_t>(k)]) m_Locks.DrawCell(left ? 0 : 1, row, left ? 50 : 255, y, kOpaqueWhite);
  }
}

void CHeroineStatusScene::_DrawRightColumn(const HeroineStatusFigures& f) {
  // Both helpers end with the units at x 672, so the numbers line up whatever their length. Digits
  // beyond the places are dropped: 1250 through this one would show 250.
  auto three = [&](int value, int y) {
    const POINT places[] = {{632, y}, {652, y}, {672, y}};
    DrawDigitPlaces(m_ColumnDigits, value, places);
  };
  auto four = [&](int value, int y) {
    const POINT places[] = {{612, y}, {632, y}, {652, y}, {672, y}};
    DrawDigitPlaces(m_ColumnDigits, value, places);
  };
  constexpr int kScoreRows[5] = {204, 228, 252, 276, 300};
  for (int i = 0; i < 5; ++i) three(f.scores[static_cast<size_t>(i)], kScoreRows[i]);
  three(f.fullness, 324);
  three(f.stamina, 348);
  // Fullness is shown a second time here, below the condition picture that is chosen from it.
  three(f.fullness, 396);
  four(f.growth, 420);
  four(f.requiredFood, 444);
  const POINT value[] = {{600, 492}, {615, 492}, {630, 492}};
  DrawDigitPlaces(m_ColumnDigits, f.selfSufficiency, value);
  const POINT most[] = {{660, 492}, {675, 492}, {690, 492}};
  DrawDigitPlaces(m_ColumnDigits, 200, most);
  three(f.percentScore, 518);
  // Cell 10 follows the units on the fullness and stamina rows, 16 pixels to the right of the last
  // digit place.
  for (int y : {324, 348, 396}) m_ColumnDigits.DrawCell(10, 0, 688, y, kOpaqueWhite);
  m_Separator.Draw(645, 492, kOpaqueWhite);
}

// The knob is the one picture that Start loads with its first flag set, and the one loaded again
// here, with the same arguments.
void CHeroineStatusScene::Restore() {
  for (CFlashImageButton& button : m_Buttons) button.Restore();
  m_Knob.LoadFile("obj\\k001_001.bmp", true, false);
}
