// Status page 2: the heroine's state. The right column always shows her five ability scores,
// fullness, stamina, growth, the food she needs, her self-sufficiency out of 200, a percentage
// score, a condition picture, three slider knobs and up to three extra pictures; the left part
// has two tabs, the labels of the 34 flagged entries she has gained and 27 counters with a lock
// on those not yet available. Like page 1 it is pushed over the hub or the home screen, changes
// to page 1 and pops back; nothing is written.
#pragma once

#include <array>

#include "engine/graphics/Image.h"
#include "game/shell/Scene.h"
#include "game/shell/ui/CellImage.h"
#include "game/shell/ui/ImageButton.h"

class CPlayData;

struct HeroineStatusFigures {
  static constexpr int kLabels = 34;
  static constexpr int kCounters = 27;
  // Housework, reading, sport, art, music.
  std::array<int, 5> scores{};
  int fullness = 0;
  int stamina = 0;
  int growth = 0;
  int requiredFood = 0;
  int selfSufficiency = 0;  // 0..200
  int percentScore = 0;
  int conditionCell = 0;
  // The three sliders' values: personality, the second trait and the mood.
  std::array<int, 3> sliders{};
  std::array<bool, kLabels> labels{};
  std::array<int, kCounters> counters{};
  std::array<bool, kCounters> available{};
  std::array<bool, 3> extras{};
};

HeroineStatusFigures ReadHeroineStatus(CPlayData& data);
// The left edge of slider knob i (0..2) of width w: personality runs from the right end.
int SliderKnobX(int slider, int value, int width);

class CHeroineStatusScene : public CScene {
 public:
  enum Button { kPageButton, kTab0Button, kTab1Button, kBackButton, kButtonCount };

  ~CHeroineStatusScene() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;

  void SetTab(int tab);
  int GetTab() const { return m_Tab; }
  CButtonBase& GetButton(int index) { return m_Buttons[static_cast<size_t>(index)]; }

 private:
  void _DrawLabels(const HeroineStatusFigures& f);
  void _DrawCounters(const HeroineStatusFigures& f);
  void _DrawRightColumn(const HeroineStatusFigures& f);

  CImage m_Background;
  CImage m_ButtonSheet;
  std::array<CFlashImageButton, kButtonCount> m_Buttons;
  int m_Tab = 0;
  CImage m_LabelSheet;
  CCellImage m_Labels;
  CImage m_CounterDigitSheet;
  CCellImage m_CounterDigits;
  CImage m_ColumnDigitSheet;
  CCellImage m_ColumnDigits;
  CImage m_Separator;
  std::array<CImage, 3> m_Extras;
  CImage m_ConditionSheet;
  CCellImage m_Conditions;
  CImage m_Knob;
  CImage m_LockSheet;
  CCellImage m_Locks;
};
