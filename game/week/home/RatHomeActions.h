// The five actions of the visit home. Each plays a story event of its own category with the
// player's choice as the number, applies the changes the choice stands for once the event's
// script has ended, charges the stamina, counts the choice, plays the follow-up event (53, 0)
// and returns to the home screen. Until they are applied the changes wait in PD[2298..2305]
// (the pending result), which the result text reads. The step reached is saved with the game.
#pragma once

#include <cstdint>

#include "game/shell/data/PlayDataKeys.h"
#include "game/week/scene/GameScene.h"

class CRatHomeScene;
class CParamBlock;
class CPlayData;
class CTalkScene;

// The changes an action stages before its event: PD[2298..2305].
struct PendingResult {
  enum Field : int { kPersonality, kValue100_1, kMood, kReading, kSport, kArt, kMusic, kHousework, kFieldCount };

  int32_t personality = 0;
  int32_t value100_1 = 0;
  int32_t mood = 0;
  float reading = 0.0f, sport = 0.0f, art = 0.0f, music = 0.0f, housework = 0.0f;

  static PendingResult Read(const CPlayData& data);
  void Write(CPlayData& data) const;
  static constexpr unsigned kAllFields = (1u << kFieldCount) - 1;

  // The fields in mask (bit per Field) added to the block with its limits; then those in
  // cleared set back to 0 in the play data.
  static void Apply(CPlayData& data, unsigned mask, unsigned cleared);
};

class CRatHomeAction : public CGameScene {
 public:
  CRatHomeAction(CRatHomeScene* container, int stepInt) : m_Container(container), m_StepInt(stepInt) {}

  void Start() override {}
  // The frame guard, then the current step.
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  int GetStep() const { return m_Step; }

 protected:
  // One step; returns whether the step counter goes on by one.
  virtual bool _RunStep(int step) = 0;

  CPlayData& _Data();
  CParamBlock& _Params();
  CTalkScene* _Talk();
  CRatHomeScene* m_Container;

 private:
  int m_StepInt;
  int32_t m_Step = 0;
};

// Housework, going out, fun in the room and relaxing share their steps: event, wait, apply,
// costs, follow-up event, wait, back to the home screen.
class CRatHomeChoiceAction : public CRatHomeAction {
 public:
  // What one choice stands for.
  struct Effect {
    bool startsEvent = true;
    PendingResult pending;
    unsigned applied = 0;   // the pending fields step 2 applies
    unsigned cleared = 0;   // and those it sets back to 0 (0: the applied ones)
    int staminaCost = 0;    // 0: no costs at all
    int counterInt = 0;     // 0: nothing counted
  };

  CRatHomeChoiceAction(CRatHomeScene* container, int stepInt, int category, int choiceInt)
      : CRatHomeAction(container, stepInt), m_Category(category), m_ChoiceInt(choiceInt) {}

  // The effect of a choice; a choice outside its range touches no counter.
  virtual Effect EffectOf(int choice) const = 0;

 protected:
  bool _RunStep(int step) override;

 private:
  int m_Category;
  int m_ChoiceInt;
};

class CHouseworkAction : public CRatHomeChoiceAction {
 public:
  explicit CHouseworkAction(CRatHomeScene* container)
      : CRatHomeChoiceAction(container, pd::kHouseworkStep, 26, pd::kHouseworkChoice) {}
  Effect EffectOf(int choice) const override;
};

class COutingAction : public CRatHomeChoiceAction {
 public:
  explicit COutingAction(CRatHomeScene* container)
      : CRatHomeChoiceAction(container, pd::kOutingStep, 28, pd::kDestination) {}
  Effect EffectOf(int destination) const override;
};

class CRoomPlayAction : public CRatHomeChoiceAction {
 public:
  explicit CRoomPlayAction(CRatHomeScene* container)
      : CRatHomeChoiceAction(container, pd::kRoomPlayStep, 41, pd::kRoomPlayChoice) {}
  Effect EffectOf(int choice) const override;
};

class CRelaxAction : public CRatHomeChoiceAction {
 public:
  explicit CRelaxAction(CRatHomeScene* container)
      : CRatHomeChoiceAction(container, pd::kRelaxStep, 46, pd::kRelaxChoice) {}
  Effect EffectOf(int choice) const override;
};

// Nursing the ill heroine: the event, the doctor's fee, and the illness ends.
class CNursingAction : public CRatHomeAction {
 public:
  explicit CNursingAction(CRatHomeScene* container) : CRatHomeAction(container, pd::kNursingStep) {}

  // The fee for the happening kind and the money.
  static int DoctorsFee(int kind, int money);

 protected:
  bool _RunStep(int step) override;
};
