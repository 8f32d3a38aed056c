// The earnings report at a month's end (inner scene 5, inside the talk scene): between story
// events (1, 0..5) two pages of figures roll up from zero, first the month's work amount and
// the pay rate, then the points, the new total, the earnings and the new money; when the points
// move the rank into another level a rank card spins in between and compares the two levels.
// At the end the earnings and points are settled. The first week of the game shows only the
// closing event and settles nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/PictureShelf.h"
#include "game/shell/StepTable.h"
#include "game/shell/ui/CellImage.h"
#include "game/week/month/RollingCounter.h"
#include "game/week/scene/GameScene.h"

class CTalkScene;

class CReportScreen : public CGameScene {
 public:
  enum Counter : int { kWork = 0, kRate, kPoints, kTotal, kEarnings, kMoney, kCounterCount };
  static constexpr int kYearDigits = 4;
  static constexpr int kTotalCap = 99999, kMoneyCap = 9999999;
  // The rank card's top-left corner on the screen.
  static constexpr int kCardX = 8, kCardY = 144;

  CReportScreen();
  ~CReportScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  void PreparePage();
  void PrepareRankCard();
  void ReleaseRankCard();
  // The rank card's entrance from its start again, its pictures kept.
  void RestartRankCard();

  // The figures the page shows for the play data now.
  struct Figures {
    int work, rate, points, total, earnings, money;
  };
  static Figures ComputeFigures(const CPlayData& data);

  int GetPhase() const { return m_Phase; }
  CRollingCounter& GetCounter(int index) { return m_Counters[index]; }
  bool IsPagePrepared() { return m_Page.IsCreated(); }
  bool IsCardPrepared() { return m_CardBase.IsCreated(); }
  // The levels as Draw sees them: the rank of the total now and after this month's points.
  int OldLevel() const;
  int NewLevel() const;

 private:
  CTalkScene* _Talk() const;
  void _ReadPageAhead();
  CPlayData* _Data() const;
  bool _Confirmed() const;
  bool _WaitEvent() const;
  void _ClearEventLayers();
  void _CloseTalkText();
  void _DrawPage(const Matrix4& transform, int alpha);
  void _DrawCard(int alpha);

  // The numbered phases as named rows; each work answers false while it waits.
  using PhaseRow = ScreenStepRow<CReportScreen>;
  static std::span<const PhaseRow> _Phases();

  template <int Number>
  bool _StartEvent(int32_t& next);
  // Once the event has ended: its layers go and the stage fades back over so many frames.
  template <int Frames, bool HideBalloon>
  bool _AfterEvent(int32_t& next);
  bool _ShowFirstPage(int32_t& next);
  bool _WhilePageSlidesIn(int32_t& next);
  bool _RollFirstFigures(int32_t& next);
  bool _WhileFirstFiguresRoll(int32_t& next);
  bool _OnConfirmFadePage(int32_t& next);
  bool _WhilePageFadesOut(int32_t& next);
  bool _CompareLevels(int32_t& next);
  bool _ShowRankCard(int32_t& next);
  bool _WhileCardTurns(int32_t& next);
  bool _StartLevelEvent(int32_t& next);
  bool _TurnCardAway(int32_t& next);
  bool _ReleaseCard(int32_t& next);
  bool _ShowSecondPage(int32_t& next);
  bool _WhilePageFadesIn(int32_t& next);
  bool _RollSecondFigures(int32_t& next);
  bool _WhileSecondFiguresRoll(int32_t& next);
  bool _WhileLayersChange(int32_t& next);
  bool _Settle(int32_t& next);
  bool _Leave(int32_t& next);
  bool _Stay(int32_t& next);

  int32_t m_Phase = 0;
  int32_t m_SubCounter = 0;
  CImage m_Page;
  CPictureShelf m_PageAhead;  // the page's pictures, read as the screen starts
  CImage m_RowLabels;
  CCellImage m_RowLabelCells;
  CImage m_RankLabels;
  CCellImage m_RankLabelCells;
  CImage m_YearDigits[kYearDigits];
  CImage m_Digits;
  CCellImage m_DigitCells;
  CRollingCounter m_Counters[kCounterCount];
  CImage m_Badges;
  CCellImage m_BadgeCells;
  uint8_t m_ShowOldBadge = 0, m_ShowNewBadge = 0;
  CAccelInterpolator m_PageSlide;
  CLinearInterpolator m_PageAlpha;
  CImage m_PageArrow;
  // The rank card.
  CImage m_CardBase;
  CImage m_CardTitle;
  CCellImage m_CardTitleCells;
  CImage m_CardLabels;
  CCellImage m_CardLabelCells;
  CImage m_CardArrow;
  CImage m_CardArrows;
  CImage m_CardBadges;
  CCellImage m_CardBadgeCells;
  CImage m_CardDigits;
  CCellImage m_CardDigitCells;
  CAccelInterpolator m_CardScale;
  CLinearInterpolator m_CardTurn;
  CLinearInterpolator m_CardAlpha;
};
