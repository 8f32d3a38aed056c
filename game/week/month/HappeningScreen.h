// The month's happening (inner scene 6, inside the talk scene): after the report the month may
// bring a harvest, an illness or a visitor, drawn at random by the month. Three panels present
// it (its picture turning in, its caption, and a friend's help when there is one), its story
// event of category 2 plays, its effect applies (the thief takes a sixth of the money), and a
// friend may help at once, which plays a follow-up event and undoes or records the happening.
// The kind stays in the play data for the month: the food prices and result texts read it.
//
// Inner scene 7 is the week's opening event (4, 0), played at the start of every working week.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"
#include "game/shell/StepTable.h"
#include "game/week/scene/GameScene.h"

class CParamBlock;
class CTalkScene;

// A draw of 0..n-1, as CRandomMT::NextBelow answers; tests give fixed sequences.
using DrawBelow = std::function<uint32_t(uint32_t)>;
// r = draw(101): below the threshold passes, above fails, equal is drawn again.
bool PercentRoll(int threshold, const DrawBelow& draw);

class CHappeningScreen : public CGameScene {
 public:
  enum Kind : int {
    kNone = 0, kGoodHarvest, kBadHarvest, kEpidemic, kCold, kThief, kPovertyGod, kClingingGod, kStrangeMan,
    kKindCount
  };
  enum PanelState : int { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
  enum PanelIndex : int { kPicture = 0, kCaption, kFollowUp, kPanelCount };
  static constexpr int kPictureX = 216, kPictureY = 32;
  static constexpr int kCaptionY = 144, kFollowUpY = 304;

  struct Panel {
    CImage image;
    int32_t state = kHidden;
    CLinearInterpolator alpha;
    CLinearInterpolator turn;
    CAccelInterpolator scale;
  };

  CHappeningScreen();
  ~CHappeningScreen() override;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  // The month's draw over the play data now: the kind, or 0.
  static int DrawKind(const CPlayData& data, const DrawBelow& draw);
  // The second roll's threshold of a kind with a mood factor: 100 - mood x factor, in 0..100;
  // -1 for the kinds without one.
  static int MoodThreshold(int kind, int mood);
  // The chance in percent that friend k helps (0: never), and the roll.
  static int HelpChance(const CParamBlock& params, int k);
  static bool RollHelp(const CParamBlock& params, int k, const DrawBelow& draw);

  // Replaces the screen's random draws (the month's draw and the help rolls).
  void SetRandom(DrawBelow draw) { m_Random = std::move(draw); }

  int GetStep() const { return m_Step; }
  int GetKind() const { return m_Kind; }
  bool HasFollowUp() const { return m_FollowUp != 0; }
  Panel& GetPanel(int index) { return m_Panels[index]; }

 private:
  CTalkScene* _Talk() const;
  CPlayData* _Data() const;
  void _PreparePanels();
  void _Show(int index);
  void _Hide(int index);
  void _StepPanel(int index);
  bool _PanelsShown() const;
  bool _Pressed() const;
  bool _Help(int k);
  void _DrawPanel(int index, int y);
  // A panel's wait while shown: true once the countdown has run out or the player pressed.
  bool _CountDownWhileShown(bool shown);

  // The numbered steps as named rows; each work answers false while it waits.
  using StepRow = ScreenStepRow<CHappeningScreen>;
  static std::span<const StepRow> _Steps();

  bool _PresentPicture(int32_t& next);
  bool _WhilePictureShows(int32_t& next);
  bool _PresentCaption(int32_t& next);
  bool _WhileCaptionShows(int32_t& next);
  bool _PlayHappening(int32_t& next);
  bool _WhileEventRuns(int32_t& next);
  bool _ApplyEffect(int32_t& next);
  bool _AskFriend(int32_t& next);
  bool _PlayHelp(int32_t& next);
  bool _ApplyHelp(int32_t& next);
  bool _Leave(int32_t& next);
  bool _Stay(int32_t& next);

  int32_t m_Step = 0;
  int32_t m_Countdown = 0;
  int32_t m_Kind = kNone;
  uint8_t m_FollowUp = 0;
  Panel m_Panels[kPanelCount];
  DrawBelow m_Random;
};

// Inner scene 7: the week's opening event (4, 0). A second path, chosen by its pending flag,
// plays the month's unresolved happening's help event and applies its resolution; its Start
// always clears the flag, so only a save can bring it.
class CHappeningEventScene : public CGameScene {
 public:
  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  int GetStep() const { return m_Step; }
  bool IsPending() const { return m_Pending != 0; }

 private:
  using StepRow = ScreenStepRow<CHappeningEventScene>;
  static std::span<const StepRow> _Steps();

  bool _ChoosePath(int32_t& next);
  bool _PlayResolution(int32_t& next);
  bool _PlayWeekOpening(int32_t& next);
  bool _EventPlayed(int32_t& next);
  bool _ResolveAndLeave(int32_t& next);
  bool _Leave(int32_t& next);
  bool _Stay(int32_t& next);
  void _Resolve();

  int32_t m_Step = 0;
  uint8_t m_Pending = 0;
};
