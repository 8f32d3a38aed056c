/*
 * Plays one hub action from its story event to the changed numbers, at most one step per update.
 * For work and training, Start first picks a variant with the chance functions. RunStep then
 * starts the event, parks the gains in play-data ints, applies and zeroes them once the event is
 * over, settles what is left of costs and counts, and returns to the hub. Later steps read the
 * parked ints instead of computing the gain again, so step, variant and ints must stay in
 * agreement. Step 4 has no case in any RunStep, so a further update changes nothing.
 */
#include "game/week/hub/BellActions.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/RandomMT.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/EventTable.h"

using namespace bell;

namespace {

// The clamp keeps the result a valid index for the eight-entry tables below.
int Grade(const CParamBlock& params, int f) { return std::clamp(params.GetGradeOfKind(f), 0, 7); }

// Every routine that rolls owns its generator for the run.
CRandomMT& WorkRandom() {
  static CRandomMT random;
  return random;
}

CRandomMT& TrainingRandom() {
  static CRandomMT random;
  return random;
}

}  // namespace

// Drawing again on a tie leaves 100 equally likely outcomes out of 101. With chance 30, the draws
// 0..29 win and 31..100 lose, exactly 30 to 70. Chance 0 can never win and chance 100 can never
// lose.
bool PercentRoll(CRandomMT& random, int chance) {
  for (;;) {
    const int r = static_cast<int>(random.NextBelow(101));
    if (r < chance) return true;
    if (r > chance) return false;
  }
}

// Integer division makes steps of ten: 20..29 gives 2, 57 gives (5 - 1) * 2 = 8, 89 gives 14.
// Negative ratings fall under the 20 test and give 0.
int RatingBonus(int rating) {
  if (rating >= 90) return 16;
  if (rating < 20) return 0;
  return (rating / 10 - 1) * 2;
}

// At grade 0 the rating does not count and the chance stays 6. Friend 1 at grade 4 with rating 57
// gets 14 + 8 = 22. The table is not monotonic: grade 5 drops back to 12.
int WorkChance(const CParamBlock& params, int f) {
  if (f < 0 || f > 2) return 0;
  static const int kByGrade[8] = {6, 8, 10, 12, 14, 12, 14, 16};
  const int g = Grade(params, f);
  return kByGrade[g] + (g > 0 ? RatingBonus(params.m_Rating[f]) : 0);
}

// A table entry of 0 rules the friend out whatever the rating. At grade 1 with rating 45, friend 0
// gets 0, while friend 1 gets 8 + 6 = 14.
int TrainingChance(const CParamBlock& params, int f) {
  if (f < 0 || f > 2) return 0;
  static const int kFriendZero[8] = {0, 0, 10, 12, 14, 12, 14, 16};
  static const int kFriendsOneTwo[8] = {0, 8, 10, 12, 14, 12, 14, 16};
  const int g = Grade(params, f);
  const int base = f == 0 ? kFriendZero[g] : kFriendsOneTwo[g];
  return base == 0 ? 0 : base + RatingBonus(params.m_Rating[f]);
}

// The base is 8..12 for levels 1..5, and variants 3 to 5 earn just that. Level 3 with friend 0 at
// grade 4 gives 10 + 9 = 19.
int WorkGain(const CParamBlock& params, int variant) {
  const int level = std::clamp(params.GetLevel400(), 1, 5);
  const int base = 7 + level;
  if (variant < 0 || variant > 2) return base;
  static const int kBonus[3][8] = {{0, 4, 6, 7, 9, 5, 6, 8}, {2, 3, 5, 6, 8, 4, 5, 7}, {1, 2, 4, 5, 7, 3, 4, 6}};
  return base + kBonus[variant][Grade(params, variant)];
}

int TrainingGain(const CParamBlock& params, int variant) {
  const int base = params.GetGainByLevel400();
  if (variant < 0 || variant > 2) return base;
  static const int kFriendZero[8] = {0, 1, 4, 5, 6, 3, 4, 5};
  static const int kFriendsOneTwo[8] = {0, 1, 3, 4, 5, 2, 3, 4};
  const int g = Grade(params, variant);
  return base + (variant == 0 ? kFriendZero[g] : kFriendsOneTwo[g]);
}

CBellAction::CBellAction(int stepInt, int variantInt) : m_StepInt(stepInt), m_VariantInt(variantInt) {}

// The tests come in this order so that the script moves on first and RunStep sees its state after
// this frame. An event started by a step holds back the next step until the event has finished.
void CBellAction::Update() {
  if (IsContainerBusy() || Screen()->IsSceneChanging()) return;
  Talk()->UpdateFrame();
  if (!Talk()->IsScriptEnded() || Screen()->IsEventRunning()) return;
  RunStep();
}

void CBellAction::Draw() { Talk()->Draw(); }

void CBellAction::Restore() { Talk()->Restore(); }

void CBellAction::Refresh() {
  Talk()->DrawLayersSmall();
  Talk()->DrawTalkWindow();
}

void CBellAction::SaveState(CPlayData* data) {
  data->SetInt(m_StepInt, m_Step);
  if (m_VariantInt >= 0) data->SetInt(m_VariantInt, m_Variant);
}

void CBellAction::LoadState(CPlayData* data) {
  m_Step = data->GetInt(m_StepInt);
  if (m_VariantInt >= 0) m_Variant = data->GetInt(m_VariantInt);
}

void CBellAction::ReturnToHub() { m_Bell->ReturnToHub(0, 0); }

void CBellAction::AddToInt(int n, int amount) { Data().SetInt(n, Data().GetInt(n) + amount); }

// The result is added to play-data indexes and event numbers, so a bad saved value must not get
// through and reach another int.
int CBellAction::ChosenFriend(int n, const char* method) const {
  const int f = Data().GetInt(n);
  if (f >= 0 && f < CParamBlock::kFriendCount) return f;
  DebugPrintf("%s chosen friend %d outside 0..3, friend 0 taken", method, f);
  return 0;
}

// A defined special event wins before any friend is considered, and no number is drawn. Friend 3
// is never offered for work. Should the pick be outside 0..2, WorkChance returns 0 and the work is
// done alone.
void CWorkAction::Start() {
  if (Screen()->IsEventDefined(6, 4)) {
    m_Variant = kSpecialVariant;
    return;
  }
  const CParamBlock& params = Params();
  const std::array<bool, 4> flags = {params.GetExperienceLevel(0) >= 2 && params.m_Rating[0] >= 20,
                                     params.m_Rating[1] >= 0, params.m_Rating[2] >= 0, false};
  const int f = PickLeadingFriend(params, flags);
  const int chance = WorkChance(params, f);
  m_Variant = chance > 0 && PercentRoll(WorkRandom(), chance) ? f : kAloneVariant;
}

void CWorkAction::RunStep() {
  switch (m_Step) {
    case 0: {
      // Variants 0..2 play events 1..3, variants 3 and 4 play event 0, and the special variant
      // plays event 4, the one Start asked for. The clamp guards the index against a loaded
      // variant out of range.
      static const int kNumbers[6] = {1, 2, 3, 0, 0, 4};
      Screen()->StartEvent(6, kNumbers[std::clamp(m_Variant, 0, 5)]);
      m_Step = 1;
      Data().SetInt(pd::kWorkGain, WorkGain(Params(), m_Variant));
      break;
    }
    case 1:
      m_Step = 2;
      break;
    // The amount goes into two totals. Zeroing it and moving to step 3 in the same call keeps a
    // saved game from applying it twice.
    case 2:
      Params().AddClamped9999(Data().GetInt(pd::kWorkGain));
      Params().AddSigned9999(Data().GetInt(pd::kWorkGain));
      Data().SetInt(pd::kWorkGain, 0);
      m_Step = 3;
      break;
    case 3:
      Params().AddClamped300(-kCost);
      // The counts hold variants 0..4: the special event has no count of its own.
      if (m_Variant >= 0 && m_Variant <= kAloneVariant) AddToInt(pd::kWorkCounts + m_Variant, 1);
      ReturnToHub();
      m_Step = 4;
      break;
    default:
      break;
  }
}

// Friend 3 can be flagged here, unlike for work, but TrainingChance gives 0 for that index, so
// picking friend 3 leads to training alone.
void CTrainingAction::Start() {
  if (Screen()->IsEventDefined(15, 5)) {
    m_Variant = kSpecialVariant;
    return;
  }
  const CParamBlock& params = Params();
  auto close = [&](int f) { return params.GetExperienceLevel(f) >= 2 && params.m_Rating[f] >= 20; };
  const std::array<bool, 4> flags = {close(0), params.GetExperienceLevel(1) >= 1 && params.m_Rating[1] >= 0,
                                     params.GetExperienceLevel(2) >= 1 && params.m_Rating[2] >= 0, close(3)};
  const int f = PickLeadingFriend(params, flags);
  const int chance = TrainingChance(params, f);
  m_Variant = chance > 0 && PercentRoll(TrainingRandom(), chance) ? f : kAloneVariant;
}

void CTrainingAction::RunStep() {
  switch (m_Step) {
    case 0: {
      // The gain and the resulting total are stored before the event starts; m_JobValue itself
      // changes only in step 2.
      const int gain = TrainingGain(Params(), m_Variant);
      Data().SetInt(pd::kTrainingGain, gain);
      Params().Set(pkey::kTrainingJobValue, Params().m_JobValue + gain);
      // Variants 0..2 play events 1..3 and the special variant plays 5; the rest play 0.
      const int number = m_Variant >= 0 && m_Variant <= 2 ? m_Variant + 1 : m_Variant == kSpecialVariant ? 5 : 0;
      Screen()->StartEvent(15, number);
      m_Step = 1;
      break;
    }
    case 1:
      m_Step = 2;
      break;
    case 2:
      Params().AddCapped400(Data().GetInt(pd::kTrainingGain));
      Data().SetInt(pd::kTrainingGain, 0);
      m_Step = 3;
      break;
    case 3:
      Params().AddClamped300(-kCost);
      // As for work: variant 5 is not counted (its slot would be the part-time jobs' count).
      if (m_Variant >= 0 && m_Variant <= kAloneVariant) AddToInt(pd::kTrainingCounts + m_Variant, 1);
      ReturnToHub();
      m_Step = 4;
      break;
    default:
      break;
  }
}

void CFriendTimeAction::RunStep() {
  // The friend is read again at every step, so the chosen-friend int must not change until the
  // action has returned to the hub.
  const int f = ChosenFriend(pd::kChosenFriend, "CFriendTimeAction::RunStep()");
  const int kind = Data().GetInt(pd::kChosenKind) == 1 ? 1 : 0;
  switch (m_Step) {
    case 0:
      // Kind 0 uses events 1..4 and kind 1 uses 5..8: friend 2 with kind 1 plays 2 + 1 + 4 = 7.
      Screen()->StartEvent(7, f + 1 + 4 * kind);
      m_Step = 1;
      Data().SetInt(pd::kExperienceGain + f, Params().GetExperienceGain(f, kind == 1));
      break;
    case 1:
      m_Step = 2;
      break;
    case 2:
      Params().AddExperience(f, Data().GetInt(pd::kExperienceGain + f));
      Data().SetInt(pd::kExperienceGain + f, 0);
      // Only kind 0 costs money; both kinds pay kCost in the next step.
      if (kind == 0) Params().AddMoney(-kKindZeroPrice);
      m_Step = 3;
      break;
    case 3:
      Params().AddClamped300(-kCost);
      AddToInt((kind == 0 ? pd::kFriendTimeCounts : pd::kFriendTimeKindOneCounts) + f, 1);
      ReturnToHub();
      m_Step = 4;
      break;
    default:
      break;
  }
}

void CHelpVisitAction::RunStep() {
  const int f = ChosenFriend(pd::kVisitFriend, "CHelpVisitAction::RunStep()");
  switch (m_Step) {
    case 0: {
      Screen()->StartEvent(11, f + 1);
      m_Step = 1;
      const int rank = Params().GetRank();
      // The rating gain equals the rank, so rank 3 gives 3. Any other rank writes nothing to the
      // friend's slot, which step 2 zeroes after use.
      if (rank >= 1 && rank <= 5) Data().SetInt(pd::kRatingGain + f, rank);
      break;
    }
    case 1:
      m_Step = 2;
      break;
    case 2:
      Params().AddKindRating(f, Data().GetInt(pd::kRatingGain + f));
      Data().SetInt(pd::kRatingGain + f, 0);
      m_Step = 3;
      break;
    case 3:
      Params().AddClamped300(-kCost);
      AddToInt(pd::kVisitCounts + f, 1);
      ReturnToHub();
      m_Step = 4;
      break;
    default:
      break;
  }
}

void CPartTimeJobAction::RunStep() {
  switch (m_Step) {
    case 0:
      Screen()->StartEvent(17, 0);
      m_Step = 1;
      Data().SetInt(pd::kJobPay, Params().GetPartTimePay());
      // Stored negative, so that step 2 can simply add it.
      Data().SetInt(pd::kJobPenalty, -Params().GetPartTimePenalty());
      break;
    case 1:
      m_Step = 2;
      break;
    case 2: {
      // The pay rate is read before the job count goes up and compared with the rate afterwards.
      // If it rose, the steps run 2, 5, 6, 3 and a second event plays; otherwise 2 goes straight
      // to 3. The money for this job is still the amount parked in step 0.
      const int pay = Params().GetPartTimePay();
      AddToInt(pd::kPartTimeJobs, 1);
      Params().AddMoney(Data().GetInt(pd::kJobPay));
      Params().AddSigned9999(Data().GetInt(pd::kJobPenalty));
      Data().SetInt(pd::kJobPay, 0);
      Data().SetInt(pd::kJobPenalty, 0);
      m_Step = pay < Params().GetPartTimePay() ? 5 : 3;
      break;
    }
    case 3:
      Params().AddClamped300(-kCost);
      ReturnToHub();
      m_Step = 4;
      break;
    case 5:
      Screen()->StartEvent(17, 1);
      m_Step = 6;
      break;
    case 6:
      m_Step = 3;
      break;
    default:
      break;
  }
}

void CMealAction::RunStep() {
  int kind = Data().GetInt(pd::kChosenMeal);
  if (kind < 0 || kind >= static_cast<int>(kMeals.size())) {
    DebugPrintf("CMealAction::RunStep() meal %d outside 0..2, meal 0 taken", kind);
    kind = 0;
  }
  const Meal& meal = kMeals[static_cast<size_t>(kind)];
  switch (m_Step) {
    case 0:
      // The price is taken at the start, not with the effect, and step 1 is set in the same call
      // so that a resumed game does not pay again.
      Params().AddMoney(-meal.price);
      // Event 0 has precedence; the meal's own event, 1..3, is started only when that one could
      // not be.
      if (!Screen()->StartEvent(18, 0)) Screen()->StartEvent(18, kind + 1);
      m_Step = 1;
      Data().SetInt(pd::kMealRestore, meal.restored);
      break;
    case 1:
      m_Step = 2;
      break;
    case 2:
      Params().AddClamped300(Data().GetInt(pd::kMealRestore));
      Data().SetInt(pd::kMealRestore, 0);
      m_Step = 3;
      break;
    case 3:
      AddToInt(pd::kMealCounts + kind, 1);
      // Keeps the letter's low byte and replaces the meal's byte with its flag: 0x0001 becomes
      // 0x0101.
      Data().SetInt(pd::kWeeklyFlags, (Data().GetInt(pd::kWeeklyFlags) & 0xFF) | (1 << kMealFlagShift));
      ReturnToHub();
      m_Step = 4;
      break;
    default:
      break;
  }
}

void CSendLetterAction::RunStep() {
  switch (m_Step) {
    case 0:
      Params().AddMoney(-kPrice);
      Screen()->StartEvent(21, 0);
      m_Step = 1;
      Data().SetInt(pd::kPendingMood, 5);
      break;
    case 1:
      m_Step = 2;
      break;
    case 2:
      Params().AddPercentStat(Data().GetInt(pd::kPendingMood));
      Data().SetInt(pd::kPendingMood, 0);
      m_Step = 3;
      break;
    case 3:
      Params().AddClamped300(-kCost);
      AddToInt(pd::kLettersSent, 1);
      // The reverse mask of the meal's: the high byte is kept and the low byte becomes 1.
      Data().SetInt(pd::kWeeklyFlags, (Data().GetInt(pd::kWeeklyFlags) & 0xFF00) | (1 << kLetterFlagShift));
      ReturnToHub();
      m_Step = 4;
      break;
    default:
      break;
  }
}
