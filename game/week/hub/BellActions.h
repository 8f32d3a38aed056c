// The work hub's actions: each plays one story event and changes the simulation's numbers. What
// it will change is written into pending play-data ints before the event starts and applied
// after it, so that the result text at the end of the event can show the new values. Each
// action runs in steps (saved with a game, so a load resumes it) and returns to the hub screen
// when done.
#pragma once

#include <array>

#include "game/shell/data/PlayDataKeys.h"
#include "game/week/hub/BellScene.h"

class CRandomMT;

class CBellAction : public CBellSubScene {
 public:
  // The play-data ints the step (and the variant, or -1) are saved in.
  CBellAction(int stepInt, int variantInt);

  void Start() override {}
  // Nothing while a transition runs; the talk scene runs once; the step runs only once its
  // script has ended and no event runs.
  void Update() override;
  void Draw() override;
  void Restore() override;
  void SaveState(CPlayData* data) override;
  void LoadState(CPlayData* data) override;
  void Refresh() override;

  int GetStep() const { return m_Step; }
  int GetVariant() const { return m_Variant; }

 protected:
  virtual void RunStep() = 0;
  // Back to the hub screen without a transition.
  void ReturnToHub();
  // PD[n] += amount.
  void AddToInt(int n, int amount);
  // A friend index read from play-data int n; a value outside 0..3 is logged and read as 0.
  int ChosenFriend(int n, const char* method) const;

  int m_Step = 0;
  int m_Variant = 0;

 private:
  int m_StepInt;
  int m_VariantInt;
};

// The variants of work and training.
enum BellVariant : int { kAloneVariant = 4, kSpecialVariant = 5 };

// A chance 0..100 succeeds when a draw of 0..100 is below it, fails above it, and is drawn again
// when it equals it.
bool PercentRoll(CRandomMT& random, int chance);
// The chosen friend's rating bonus to the chance of doing the action together.
int RatingBonus(int rating);
// The chance that friend f works along; 0 for a friend who never does.
int WorkChance(const CParamBlock& params, int f);
// The chance that friend f trains along; 0 when the friend's grade keeps the training alone.
int TrainingChance(const CParamBlock& params, int f);
// The work amount a work of the variant earns, and the ability gain of a training.
int WorkGain(const CParamBlock& params, int variant);
int TrainingGain(const CParamBlock& params, int variant);

class CWorkAction : public CBellAction {
 public:
  static constexpr int kCost = 8;
  CWorkAction() : CBellAction(pd::kWorkStep, pd::kWorkVariant) {}
  // The variant: the special event when one is due for (6, 4), else together with a friend by
  // the friends' values and a roll, else alone.
  void Start() override;

 protected:
  void RunStep() override;
};

class CTrainingAction : public CBellAction {
 public:
  static constexpr int kCost = 5;
  CTrainingAction() : CBellAction(pd::kTrainingStep, pd::kTrainingVariant) {}
  void Start() override;

 protected:
  void RunStep() override;
};

class CFriendTimeAction : public CBellAction {
 public:
  static constexpr int kCost = 6;
  static constexpr int kKindZeroPrice = 25;
  CFriendTimeAction() : CBellAction(pd::kFriendTimeStep, -1) {}

 protected:
  void RunStep() override;
};

class CHelpVisitAction : public CBellAction {
 public:
  static constexpr int kCost = 6;
  CHelpVisitAction() : CBellAction(pd::kHelpVisitStep, -1) {}

 protected:
  void RunStep() override;
};

class CPartTimeJobAction : public CBellAction {
 public:
  static constexpr int kCost = 10;
  CPartTimeJobAction() : CBellAction(pd::kPartTimeJobStep, -1) {}

 protected:
  void RunStep() override;
};

class CMealAction : public CBellAction {
 public:
  struct Meal {
    int price;
    int restored;
  };
  static constexpr std::array<Meal, 3> kMeals{{{40, 10}, {120, 20}, {300, 30}}};
  CMealAction() : CBellAction(pd::kMealStep, -1) {}

 protected:
  void RunStep() override;
};

class CSendLetterAction : public CBellAction {
 public:
  static constexpr int kCost = 2;
  static constexpr int kPrice = 5;
  CSendLetterAction() : CBellAction(pd::kSendLetterStep, -1) {}

 protected:
  void RunStep() override;
};

// Play-data ints of the hub's numbers.
namespace bell {
// The weekly flags: a letter was sent (first byte), a meal was taken (second byte).
constexpr int kLetterFlagShift = 0, kMealFlagShift = 8;
}  // namespace bell
