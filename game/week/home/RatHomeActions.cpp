/*
 * Turns the choice a player made on the home screen into stat changes, stamina costs and counters,
 * one numbered step at a time. The frame guard in CRatHomeAction::Update calls _RunStep only while
 * no script, event or scene change is running, so a step that starts an event holds back the next
 * one by itself. The four choice actions share one step sequence and differ only in the table
 * their EffectOf returns, while nursing has its own steps. EffectOf is worked out again in each
 * step from the choice kept in the play data, so a loaded game needs just the step number, the
 * choice and the staged values.
 */
#include "game/week/home/RatHomeActions.h"

#include <bit>

#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/ParamBlock.h"
#include "game/shell/data/SaveData.h"
#include "game/week/home/RatHomeScene.h"

namespace {
// Under this happening kind ChargeAction takes 2 more stamina; the home screen adds the same 2 to
// its thresholds and shown costs, so the two must change together.
constexpr int kHappeningCostly = 7;
constexpr int kFollowUpCategory = 53;

// Field k becomes bit k: kPersonality gives 1, kHousework (7) gives 128, and all eight together
// give kAllFields, 255.
constexpr unsigned Bit(PendingResult::Field field) { return 1u << field; }

// The play data holds integers only, so a float is stored as its 32-bit pattern. A numeric cast
// would turn -0.25 into 0. Integer 0 is also the pattern of 0.0f, which lets Apply clear every
// field with SetInt(…, 0).
float FloatAt(const CPlayData& data, int n) { return std::bit_cast<float>(data.GetInt(n)); }
void SetFloatAt(CPlayData& data, int n, float value) { data.SetInt(n, std::bit_cast<int32_t>(value)); }

// Costs and counts of a finished home action other than nursing.
void ChargeAction(CPlayData& data, int staminaCost, int counterInt) {
  CParamBlock& params = data.GetParams();
  int cost = staminaCost;
  // A 15 point action costs 17 under happening kind 7.
  if (data.GetInt(pd::kHappening) == kHappeningCostly) cost += 2;
  params.AddStamina(-cost);
  params.AddGrowth(1);
  // Counter number 0 means the choice is not counted; stamina, growth and the month's action count
  // still change.
  if (counterInt != 0) data.SetInt(counterInt, data.GetInt(counterInt) + 1);
  params.Set(pkey::kHomeActionsThisMonth, params.Get(pkey::kHomeActionsThisMonth) + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pending result

PendingResult PendingResult::Read(const CPlayData& data) {
  // Slot numbers are the base plus the Field value, so reordering the enum would change the
  // meaning of saved games. Write must use the same types per field.
  PendingResult result;
  result.personality = data.GetInt(pd::kPendingResult + kPersonality);
  result.value100_1 = data.GetInt(pd::kPendingResult + kValue100_1);
  result.mood = data.GetInt(pd::kPendingResult + kMood);
  result.reading = FloatAt(data, pd::kPendingResult + kReading);
  result.sport = FloatAt(data, pd::kPendingResult + kSport);
  result.art = FloatAt(data, pd::kPendingResult + kArt);
  result.music = FloatAt(data, pd::kPendingResult + kMusic);
  result.housework = FloatAt(data, pd::kPendingResult + kHousework);
  return result;
}

void PendingResult::Write(CPlayData& data) const {
  data.SetInt(pd::kPendingResult + kPersonality, personality);
  data.SetInt(pd::kPendingResult + kValue100_1, value100_1);
  data.SetInt(pd::kPendingResult + kMood, mood);
  SetFloatAt(data, pd::kPendingResult + kReading, reading);
  SetFloatAt(data, pd::kPendingResult + kSport, sport);
  SetFloatAt(data, pd::kPendingResult + kArt, art);
  SetFloatAt(data, pd::kPendingResult + kMusic, music);
  SetFloatAt(data, pd::kPendingResult + kHousework, housework);
}

void PendingResult::Apply(CPlayData& data, unsigned mask, unsigned cleared) {
  // The staged values are read before any slot is cleared. A field in cleared but not in mask is
  // dropped without being added, which is how an outing empties the whole record.
  const PendingResult pending = Read(data);
  CParamBlock& params = data.GetParams();
  if (mask & Bit(kPersonality)) params.AddPersonality(pending.personality);
  if (mask & Bit(kValue100_1)) params.AddSecondTrait(pending.value100_1);
  if (mask & Bit(kMood)) params.AddPercentStat(pending.mood);
  if (mask & Bit(kSport)) params.AddSportBase(pending.sport);
  if (mask & Bit(kHousework)) params.AddHouseworkBase(pending.housework);
  if (mask & Bit(kArt)) params.AddArtBase(pending.art);
  if (mask & Bit(kMusic)) params.AddMusicBase(pending.music);
  if (mask & Bit(kReading)) params.AddReadingBase(pending.reading);
  for (int field = 0; field < kFieldCount; ++field)
    if (cleared & (1u << field)) data.SetInt(pd::kPendingResult + field, 0);
}

// ---------------------------------------------------------------------------------------------
// The action frame

CPlayData& CRatHomeAction::_Data() { return *m_Owner->GetPlayData(); }

CParamBlock& CRatHomeAction::_Params() { return m_Owner->GetPlayData()->GetParams(); }

CTalkScene* CRatHomeAction::_Talk() { return m_Container->GetTalkScene(); }

void CRatHomeAction::Update() {
  CTalkScene* talk = _Talk();
  // While the scene manager is busy or the owner is changing scenes, neither the script nor the
  // step advances, so a step cannot run during a fade.
  if (talk == nullptr || m_Container->GetManager().IsBusy() || m_Owner->IsSceneChanging()) return;
  talk->UpdateFrame();
  // The script is updated first and then tested, so the step after an event runs only once its
  // script has ended.
  if (!talk->IsScriptEnded() || m_Owner->IsEventRunning()) return;
  // At most one step runs per frame. A step that returns false leaves the counter where it is,
  // which is how a finished action idles until its scene is replaced.
  if (_RunStep(m_Step)) ++m_Step;
}

void CRatHomeAction::Draw() {
  if (CTalkScene* talk = _Talk()) talk->Draw();
}

void CRatHomeAction::Restore() {
  if (CTalkScene* talk = _Talk()) talk->Restore();
}

// m_StepInt is a slot of its own for each action, given by the constructor of the derived class.
void CRatHomeAction::SaveState(CPlayData* data) { data->SetInt(m_StepInt, m_Step); }

void CRatHomeAction::LoadState(CPlayData* data) { m_Step = data->GetInt(m_StepInt); }

void CRatHomeAction::Refresh() {
  if (CTalkScene* talk = _Talk()) {
    talk->DrawLayersSmall();
    talk->DrawTalkWindow();
  }
}

bool CRatHomeChoiceAction::_RunStep(int step) {
  // The home screen stores the choice before it leaves for the action; the slot has to stay
  // unchanged until step 3 has read it.
  const int choice = _Data().GetInt(m_ChoiceInt);
  switch (step) {
    case 0: {
      const Effect effect = EffectOf(choice);
      if (effect.startsEvent) m_Owner->StartEvent(m_Category, choice);
      // The changes are staged in the same step that starts the event, so they are in place while
      // its script runs. An effect that applies nothing leaves the old staged values alone.
      if (effect.applied != 0) effect.pending.Write(_Data());
      return true;
    }
    case 2: {
      const Effect effect = EffectOf(choice);
      // A zero cleared mask means that just the applied fields are reset.
      PendingResult::Apply(_Data(), effect.applied, effect.cleared != 0 ? effect.cleared : effect.applied);
      return true;
    }
    case 3: {
      const Effect effect = EffectOf(choice);
      // Zero stamina cost skips the whole charge, so growth, the counter and the month's action
      // count stay untouched too.
      if (effect.staminaCost != 0) ChargeAction(_Data(), effect.staminaCost, effect.counterInt);
      return true;
    }
    case 4:
      // The music fades only when the follow-up event exists; otherwise it plays on into the home
      // screen.
      if (m_Owner->IsEventDefined(kFollowUpCategory, 0)) {
        if (CTalkScene* talk = _Talk()) talk->StopSoundKind(CRatHomeScene::kMusicGroup, CRatHomeScene::kMusicFadeMs);
      }
      m_Owner->StartEvent(kFollowUpCategory, 0);
      return true;
    case 6:
      m_Container->ReturnToHub(0, 0);
      return true;
    // Steps 1 and 5 do nothing themselves; the guard in Update lets them pass only after the event
    // started one step earlier has ended.
    case 1:
    case 5:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The choices

CRatHomeChoiceAction::Effect CHouseworkAction::EffectOf(int choice) const {
  Effect effect;
  // Only choices 0 to 2 have an event and a counter (2184 to 2186). Another value still gets the
  // stat changes and the cost of 15.
  const bool known = choice >= 0 && choice <= 2;
  effect.startsEvent = known;
  effect.pending.housework = 2.0f;
  effect.pending.personality = -2;
  effect.pending.value100_1 = 2;
  effect.applied = Bit(PendingResult::kHousework) | Bit(PendingResult::kPersonality) | Bit(PendingResult::kValue100_1);
  effect.staminaCost = 15;
  effect.counterInt = known ? 2184 + choice : 0;
  return effect;
}

CRatHomeChoiceAction::Effect COutingAction::EffectOf(int destination) const {
  Effect effect;
  const int b = destination;
  // A destination the home screen cannot store plays its event but changes and costs nothing.
  if (b < 0 || b > 17) return effect;
  PendingResult& p = effect.pending;
  // These four fields are applied for each valid destination; sport and housework join by range
  // further down.
  unsigned applied = Bit(PendingResult::kPersonality) | Bit(PendingResult::kArt) | Bit(PendingResult::kMusic) |
                     Bit(PendingResult::kReading);
  // Destination 13 leaves reading, art and music at 0; the others lower each by 0.25.
  const bool lowersStudies = b != 13;
  if (b <= 5 || b == 14 || b == 16) {
    p.personality = 1;
    p.sport = 2.0f;
  } else if (b <= 9) {
    p.personality = 3;
  } else if (b == 10 || b == 15 || b == 17) {
    p.personality = 2;
    p.sport = 3.0f;
  } else if (b == 11) {
    p.personality = 2;
    p.sport = 1.0f;
    p.housework = 2.0f;
  } else if (b == 12) {
    p.personality = 4;
    p.sport = 1.0f;
  } else {  // 13
    p.personality = 2;
    p.sport = 3.0f;
  }
  if (lowersStudies) p.reading = p.art = p.music = -0.25f;
  // Destinations 6 to 9 stage no sport change. Housework is applied for 10 to 13, though only 11
  // has a value other than 0 there.
  if (b < 6 || b > 9) applied |= Bit(PendingResult::kSport);
  if (b >= 10 && b <= 13) applied |= Bit(PendingResult::kHousework);
  effect.applied = applied;
  effect.cleared = PendingResult::kAllFields;
  if (b <= 5 || b == 14 || b == 16)
    effect.staminaCost = 15;
  else if (b <= 9)
    effect.staminaCost = 20;
  else if (b <= 13)
    effect.staminaCost = 25;
  else
    effect.staminaCost = 30;
  // Destination 15, for example, costs 30 stamina, gives 2 personality and 3 sport, and adds one
  // to counter 2219.
  effect.counterInt = 2204 + b;
  return effect;
}

CRatHomeChoiceAction::Effect CRoomPlayAction::EffectOf(int choice) const {
  Effect effect;
  PendingResult& p = effect.pending;
  p.personality = -2;
  p.sport = -0.5f;
  effect.applied = Bit(PendingResult::kPersonality) | Bit(PendingResult::kSport);
  // Choices 1, 2 and 3 raise reading, art or music by 1.75; the others keep only the shared loss
  // of personality and sport.
  if (choice == 1) {
    p.reading = 1.75f;
    effect.applied |= Bit(PendingResult::kReading);
  } else if (choice == 2) {
    p.art = 1.75f;
    effect.applied |= Bit(PendingResult::kArt);
  } else if (choice == 3) {
    p.music = 1.75f;
    effect.applied |= Bit(PendingResult::kMusic);
  }
  effect.staminaCost = 15;
  // Six choices use counters 2224 to 2229; anything else yields 0, which ChargeAction takes as no
  // counter.
  effect.counterInt = choice >= 0 && choice <= 5 ? 2224 + choice : 0;
  return effect;
}

CRatHomeChoiceAction::Effect CRelaxAction::EffectOf(int choice) const {
  Effect effect;
  PendingResult& p = effect.pending;
  p.mood = 1;
  p.personality = -1;
  p.value100_1 = -1;
  p.housework = -0.5f;
  effect.applied = Bit(PendingResult::kMood) | Bit(PendingResult::kPersonality) | Bit(PendingResult::kValue100_1) |
                   Bit(PendingResult::kHousework);
  effect.staminaCost = 10;
  // The two choices use counters 2244 and 2245, which the home screen's relaxing card reads.
  effect.counterInt = choice >= 0 && choice <= 1 ? 2244 + choice : 0;
  return effect;
}

// ---------------------------------------------------------------------------------------------
// Nursing

int CNursingAction::DoctorsFee(int kind, int money) {
  // Nothing is charged without money, and the fee never exceeds what the player has. For kind 3,
  // 80 pays 75 and 40 pays 20; for kind 4, 80 pays 50 and 40 pays 14, since the division drops the
  // fraction.
  if (money <= 0) return 0;
  if (kind == 3) {
    if (money >= 75) return 75;
    return money >= 2 ? money / 2 : 1;
  }
  if (kind == 4) {
    if (money >= 50) return 50;
    return money >= 2 ? money * 35 / 100 : 1;
  }
  return 0;
}

bool CNursingAction::_RunStep(int step) {
  CPlayData& data = _Data();
  switch (step) {
    case 0:
      m_Owner->StartEvent(48, 0);
      return true;
    case 1:
      return true;
    case 2:
      // The fee depends on the happening kind, so it must be taken before step 3 resets that kind
      // to 0.
      _Params().AddMoney(-DoctorsFee(data.GetInt(pd::kHappening), data.GetInt(pd::kMoney)));
      return true;
    case 3:
      data.SetInt(pd::kHappening, 0);
      _Params().Set(pkey::kHappenedThisMonth, 1);
      _Params().Set(pkey::kHappeningCuredThisMonth, 1);
      // Nursing uses up all stamina instead of a fixed cost, and no action counter is changed
      // here.
      data.SetInt(pd::kStamina, 0);
      m_Container->ReturnToHub(0, 0);
      return true;
    default:
      return false;
  }
}
