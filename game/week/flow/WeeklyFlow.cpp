/*
 * Runs a play-through as a table of small steps: Update looks up the state number kept in the play
 * data, calls that row's function and stores the successor found in Step::next. A function that
 * returns false keeps its state and is called again on the next update; one that returns true has
 * often started a scene or an event first. Most successors come straight from the table, while the
 * settlement, the week change and the two ending checks choose their own. The viewer, script-tool
 * and replay modes are tried first, in that order, and take the whole call when they apply.
 */
#include "game/week/flow/WeeklyFlow.h"

#include "engine/foundation/DebugLog.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/SaveData.h"
#include "game/week/scene/GameScene.h"
#include "game/week/scene/InnerSceneType.h"
#include "platform/dshow/dshow.h"
#include "platform/kernel/Debug.h"

namespace {

using Flow = CWeeklyFlow;
using Step = CWeeklyFlow::Step;
using T = InnerSceneType;

constexpr int kMusicGroup = 0;
constexpr int kSoundGroups = 3;
constexpr int kReplayFadeMs = 500;
constexpr int kGameOverFadeMs = 900;
constexpr int kEndingMusicFadeMs = 800;
constexpr int kFade = 1;

// The counters the work rank raises, each at most 10: {rank needed, parameter-block int}. They
// are the stored counts of (112, 0), (112, 1) and (118, 3); the first two keys read back only
// whether the count has passed 3 or 1, so the count itself is kept here by its int.
struct RankCounter {
  int rank, paramInt;
};
constexpr RankCounter kRankCounters[] = {{4, pd::ParamInt(pd::kRankCounter4)},
                                        {3, pd::ParamInt(pd::kRankCounter3)},
                                        {2, pd::ParamInt(pd::kRankCounter2)}};
constexpr int kRankCounterLimit = 10;

// Adds up in 64 bits and wraps to 32, so a counter at 2147483647 goes on to -2147483648 instead of
// overflowing a signed int.
int32_t Wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

void Scene(Step& s, T type, int transition = 0, int frames = 0) { s.screen.ChangeScene(ToSceneId(type), transition, frames); }

// The event the pair yields now, played by the script-playback scene (which leaves at once when
// there is none).
void Event(Step& s, int category, int number) {
  s.screen.StartEvent(category, number);
  Scene(s, T::kScriptPlayback);
}

// For states that only lead on: their successor runs on the next update, since no scene was
// started.
bool Nothing(Step&) { return true; }
// For end states: returning false means the row's successor is never stored, so only something
// outside the table's steps can leave them.
bool Stay(Step&) { return false; }
bool WhileEventRuns(Step& s) { return !s.screen.IsEventRunning(); }

CTalkScene* Talk(Step& s) { return s.screen.GetTalkScene(); }

// While the outer scene is busy this returns false before touching anything, so being called again
// each frame has no effect until the change is over.
bool NewGame(Step& s) {
  if (s.screen.GetGameMain()->IsSceneBusy()) return false;
  // The opening movie follows the prologue: its decoders load meanwhile, off this thread.
  platform::PreloadMovieDecoders();
  // The prologue's first transition fades in from black.
  if (CTalkScene* talk = Talk(s)) talk->SetColorLayer(CTalkScene::kBlackKey, CTalkScene::kBlack);
  Event(s, 0, 0);
  return true;
}

// The talk scene is emptied and then updated once, so that the reset has taken hold before the
// movie scene takes over.
bool Movie(Step& s) {
  if (CTalkScene* talk = Talk(s)) {
    talk->Reset();
    talk->UpdateFrame();
  }
  Scene(s, T::kMovie);
  return true;
}

bool SecondPrologue(Step& s) {
  Event(s, 0, 1);
  return true;
}

// These are the same three values WeeklyEvent tests for to recognise the game's first week.
bool FirstCalendar(Step& s) {
  s.params.Set(pkey::kYear, 1);
  s.params.Set(pkey::kMonth, 4);
  s.params.Set(pkey::kWeek, 1);
  return true;
}

// Closes the books on the past month's happening. It has to be read and copied into the "last"
// values before the loop clears it. With happening 8 stored, the last happening becomes 8 and the
// months-without count 0; with none stored, the count goes up by one. Settle later tests that
// count for 0.
bool MonthStart(Step& s) {
  CPlayData& d = s.data;
  const int32_t happening = d.GetInt(pd::kHappening);
  d.SetInt(pd::kMonthsWithoutHappening, happening != 0 ? 0 : Wrapped(int64_t{d.GetInt(pd::kMonthsWithoutHappening)} + 1));
  d.SetInt(pd::kLastHappening, happening);
  d.SetInt(pd::kLastHappeningResolved, d.GetInt(pd::kHappeningResolved));
  for (int k : {pd::kHappening, pd::kHappeningResolved, pd::kHappeningStolenMoney, pd::kHappeningStolenStamina})
    d.SetInt(k, 0);
  Scene(s, T::kBlank, kFade, 30);
  return true;
}

bool DateCard(Step& s) {
  Scene(s, T::kDateCard, kFade, 30);
  const int month = s.params.Get(pkey::kMonth);
  if (month == 1) {
    // A new calendar year clears the year's story counters.
    for (int i = 0; i <= 15; ++i) s.params.Set(pkey::kYearStoryCounters.At(i), 0);
    for (int i = 0; i <= 3; ++i) s.params.Set(pkey::kYearStoryCounters2.At(i), 0);
  }
  if (month == 1 || month == 12) s.params.Set(pkey::kYearEndStoryCount, 0);
  return true;
}

bool Report(Step& s) {
  Scene(s, T::kReport, kFade, 30);
  return true;
}

// A template rather than a parameter, because the table holds plain function pointers: each scene
// type gets a function of its own.
template <T type>
bool SceneOnly(Step& s) {
  Scene(s, type);
  return true;
}

template <int category, int number>
bool EventOnly(Step& s) {
  Event(s, category, number);
  return true;
}

// Settle's usual answer is the row's own successor, kWeekStart; only too little food turns it into
// kGameOver.
bool Settlement(Step& s) {
  s.next = Flow::Settle(s.data, s.params);
  return true;
}

bool WeeklyEvent(Step& s) {
  // The very first week of a game has had the prologue instead.
  const bool firstWeek = s.params.Get(pkey::kYear) == 1 && s.params.Get(pkey::kMonth) == 4 && s.params.Get(pkey::kWeek) == 1;
  // When the scene is left out, nothing becomes current and the work hub's state follows on the
  // next update.
  if (!firstWeek) Scene(s, T::kWeeklyEvent);
  return true;
}

// The action points are added on entry, once for each pass through this state. While the hub runs,
// the stored state is already kWeekEndEvent, so they are not added again when it hands back.
bool WorkHub(Step& s) {
  s.params.AddClamped300(ActionPointsForRank(s.data.GetInt(pd::kRankPoints)));
  Scene(s, T::kWorkHub);
  return true;
}

bool WeekEndEvent(Step& s) {
  if (CTalkScene* talk = Talk(s)) talk->Reset();
  Event(s, 22, 0);
  return true;
}

bool Letter(Step& s) {
  if (CTalkScene* talk = Talk(s)) talk->Reset();
  Scene(s, T::kLetter);
  return true;
}

// The week is read before the calendar moves on, so the test is about the week just finished:
// after weeks 1 and 2 another working week starts, after week 3 the month-end states begin. The
// weekly flags are cleared here only for another working week; Settle clears them for a month's
// first one.
bool NextWeek(Step& s) {
  const int week = s.params.Get(pkey::kWeek);
  s.params.AdvanceWeek();
  if (week == 3 || week == 4) {
    s.next = Flow::kMonthEnd24;
  } else {
    s.next = Flow::kWeekStart;
    s.data.SetInt(pd::kWeeklyFlags, 0);
  }
  return true;
}

// The music fades out only if the event exists. Event is called either way, since the playback
// scene leaves at once when there is nothing to play.
bool AfterHome(Step& s) {
  if (s.screen.IsEventDefined(53, 0)) {
    if (CTalkScene* talk = Talk(s)) talk->StopSoundKind(kMusicGroup, kEndingMusicFadeMs);
  }
  Event(s, 53, 0);
  return true;
}

// Only asks whether the ending event is defined; the kEnding state plays it. Without one, the
// calendar has to be advanced here, because NextWeek is not passed again before the next month
// starts.
bool EndingCheck(Step& s) {
  if (s.screen.IsEventDefined(51, 0)) {
    s.next = Flow::kEnding;
  } else {
    s.params.AdvanceWeek();
    s.next = Flow::kMonthStart;
  }
  return true;
}

// Settle sets this key to 0 every month it completes, so a 1 here was set after that settlement.
// The game then goes on into the next month just as EndingCheck does without an ending; otherwise
// a second event plays and the row leads to the staff roll.
bool EndingGoesOn(Step& s) {
  if (s.params.Get(pkey::kEndingGoesOn) == 1) {
    s.params.AdvanceWeek();
    s.next = Flow::kMonthStart;
  } else {
    Event(s, 51, 1);
  }
  return true;
}

bool StaffRoll(Step& s) {
  Scene(s, T::kStaffRoll, kFade, 150);
  return true;
}

bool StopMusic(Step& s) {
  if (CSoundChannels* channels = s.screen.GetGameMain()->GetSoundChannels()) channels->StopGroup(kMusicGroup, 0);
  return true;
}

// The outer scene change is asked for once: the row then moves to kEnded, which does nothing on
// later updates.
bool EndScreen(Step& s) {
  s.screen.GetGameMain()->ChangeScene(OuterSceneType::kEnd, kNoTransition);
  return true;
}

// The order matters: the scene stack is cleared before the new outer scene is asked for, and the
// main screen is reset before its state is stored, so that what is stored is the reset screen and
// not the lost game. Update writes kIdle only after this returns.
bool BackToTitle(Step& s) {
  CGameMain* game = s.screen.GetGameMain();
  if (CSoundChannels* channels = game->GetSoundChannels())
    for (int group = 0; group < kSoundGroups; ++group) channels->StopGroup(group, kGameOverFadeMs);
  game->GetSceneManager()->ClearStack();
  game->ChangeScene(OuterSceneType::kPause, kFade60);
  s.screen.Reset();
  game->StoreMainScreenState();
  if (CSaveData* save = game->GetSaveData()) save->Reset();
  return true;
}

// Readable names for the table's last column, showsTalkScene.
constexpr bool kTalk = true, kBlack = false;

// Rows are found by their state number, so their order carries no meaning, but every state that
// can be stored needs a row. The third column is only the default: Settlement, NextWeek,
// EndingCheck and EndingGoesOn may replace it, and kMonthEnd24, kEnding and kGameOver are reached
// only in that way.
const Flow::StateRow kStates[] = {
    {Flow::kNewGame, NewGame, Flow::kPrologueWait, kBlack},
    {Flow::kPrologueWait, WhileEventRuns, Flow::kMovie, kTalk},
    {Flow::kMovie, Movie, Flow::kAfterMovie, kTalk},
    {Flow::kAfterMovie, Nothing, Flow::kSecondPrologue, kTalk},
    {Flow::kSecondPrologue, SecondPrologue, Flow::kSecondPrologueWait, kTalk},
    {Flow::kSecondPrologueWait, WhileEventRuns, Flow::kFirstCalendar, kTalk},
    {Flow::kFirstCalendar, FirstCalendar, Flow::kMonthStart, kBlack},
    {Flow::kMonthStart, MonthStart, Flow::kDateCard, kTalk},
    {Flow::kDateCard, DateCard, Flow::kAfterDateCard, kBlack},
    {Flow::kAfterDateCard, Nothing, Flow::kBeforeReport, kBlack},
    {Flow::kBeforeReport, Nothing, Flow::kReportDue, kBlack},
    {Flow::kReportDue, Nothing, Flow::kReport, kBlack},
    {Flow::kReport, Report, Flow::kHappening, kBlack},
    {Flow::kHappening, SceneOnly<T::kHappening>, Flow::kHappeningEvent, kTalk},
    {Flow::kHappeningEvent, EventOnly<60, 0>, Flow::kFood, kTalk},
    {Flow::kFood, SceneOnly<T::kFood>, Flow::kFoodEvent, kTalk},
    {Flow::kFoodEvent, EventOnly<3, 0>, Flow::kSettlement, kTalk},
    {Flow::kSettlement, Settlement, Flow::kWeekStart, kTalk},
    {Flow::kWeekStart, SceneOnly<T::kOpeningEvent>, Flow::kWeeklyEvent, kTalk},
    {Flow::kWeeklyEvent, WeeklyEvent, Flow::kWorkHub, kTalk},
    {Flow::kWorkHub, WorkHub, Flow::kWeekEndEvent, kTalk},
    {Flow::kWeekEndEvent, WeekEndEvent, Flow::kLetter, kTalk},
    {Flow::kLetter, Letter, Flow::kNextWeek, kTalk},
    {Flow::kNextWeek, NextWeek, Flow::kWeekStart, kBlack},
    {Flow::kMonthEnd24, SceneOnly<T::kMonthEndEvent24>, Flow::kMonthEnd25, kTalk},
    {Flow::kMonthEnd25, SceneOnly<T::kMonthEndEvent25>, Flow::kHome, kTalk},
    {Flow::kHome, SceneOnly<T::kHome>, Flow::kAfterHome, kTalk},
    {Flow::kAfterHome, AfterHome, Flow::kMonthEnd49, kBlack},
    {Flow::kMonthEnd49, SceneOnly<T::kMonthEndEvent49>, Flow::kMonthEnd50, kTalk},
    {Flow::kMonthEnd50, SceneOnly<T::kMonthEndEvent50>, Flow::kEndingCheck, kTalk},
    {Flow::kEndingCheck, EndingCheck, Flow::kMonthStart, kBlack},
    {Flow::kEnding, EventOnly<51, 0>, Flow::kEndingGoesOn, kTalk},
    {Flow::kEndingGoesOn, EndingGoesOn, Flow::kStaffRoll, kTalk},
    {Flow::kStaffRoll, StaffRoll, Flow::kAfterStaffRoll, kTalk},
    {Flow::kAfterStaffRoll, Nothing, Flow::kStopMusic, kBlack},
    {Flow::kStopMusic, StopMusic, Flow::kEndScreen, kBlack},
    {Flow::kEndScreen, EndScreen, Flow::kEnded, kBlack},
    {Flow::kEnded, Stay, Flow::kEnded, kBlack},
    {Flow::kGameOver, EventOnly<52, 0>, Flow::kBackToTitle, kTalk},
    {Flow::kBackToTitle, BackToTitle, Flow::kIdle, kTalk},
    {Flow::kIdle, Stay, Flow::kIdle, kBlack},
};

}  // namespace

std::span<const CWeeklyFlow::StateRow> CWeeklyFlow::Rows() { return kStates; }

// Returns a pointer into the static table, or null for a number no row has; callers must test for
// null.
const CWeeklyFlow::StateRow* CWeeklyFlow::FindState(int32_t state) {
  for (const StateRow& row : kStates)
    if (row.state == state) return &row;
  return nullptr;
}

// An unknown state counts as black; Update sends it back to the month start on its next call.
bool CWeeklyFlow::ShowsTalkScene(int32_t state) {
  const StateRow* row = FindState(state);
  return row != nullptr && row->showsTalkScene;
}

// Works on the play data and parameters alone, so it needs no screen. With food below 10 it
// returns before changing anything, and the game over finds the month's values as they were.
int32_t CWeeklyFlow::Settle(CPlayData& data, CParamBlock& params) {
  const int food = params.Get(pkey::kFullness);
  if (food < 10) return kGameOver;

  const int rank = params.GetRank();
  // Each row is tested on its own: rank 4 or more raises all three counters, rank 3 the last two,
  // rank 2 only the last. A counter already at 10 stays there.
  for (const RankCounter& c : kRankCounters)
    if (rank >= c.rank && params.GetInt(c.paramInt) < kRankCounterLimit)
      params.SetInt(c.paramInt, params.GetInt(c.paramInt) + 1);

  params.Set(pkey::kEndingGoesOn, 0);
  params.Set(pkey::kHappenedThisMonth, data.GetInt(pd::kMonthsWithoutHappening) == 0 ? 1 : 0);
  params.Set(pkey::kHappeningCuredThisMonth, 0);
  params.Set(pkey::kHomeActionsThisMonth, 0);
  // Months in a row of poor food.
  params.Set(pkey::kPoorFoodMonths, food < 41 ? Wrapped(int64_t{params.Get(pkey::kPoorFoodMonths)} + 1) : 0);
  // Food 30 gives -2 here, 0 on the next line and one more poor month; 45 gives +1 and 0; 85 gives
  // +1 and +2; 100 gives +1 and +3.
  params.AddPercentStat(food >= 41 ? 1 : -2);
  params.AddPercentBase(food >= 100 ? 3 : food >= 80 ? 2 : food >= 50 ? 1 : 0);
  params.SetClamped100(food);
  data.SetInt(pd::kWeeklyFlags, 0);

  if (data.GetInt(pd::kHappening) == 8) {
    // The stamina this happening takes; it never leaves less than 10.
    const int stamina = params.Get(pkey::kStamina);
    // Stamina 60 loses 50, 35 loses 25 and keeps 10, and 10 or less loses nothing. The amount is
    // stored even when it is 0, and MonthStart clears it again.
    int taken = 0;
    if (stamina >= 50) {
      taken = 50;
    } else if (stamina - 10 > 0) {
      taken = stamina - 10;
    }
    params.AddStamina(-taken);
    data.SetInt(pd::kHappeningStolenStamina, taken);
  }
  return kWeekStart;
}

// The counter is raised before use, so from -1 the first script, 0, runs. With two scripts the
// calls run 0 and 1, and the third quits the game.
bool CWeeklyFlow::_UpdateViewer(IMainGameScreen& screen) {
  CGameMain* game = screen.GetGameMain();
  if (!game->IsViewerMode()) return false;
  const int counter = screen.GetScriptCounter() + 1;
  screen.SetScriptCounter(counter);
  if (counter < 0 || counter >= static_cast<int>(game->m_ViewerScripts.size())) {
    game->Quit();
    return true;
  }
  screen.RunScript(game->m_ViewerScripts[static_cast<size_t>(counter)]);
  screen.ChangeScene(ToSceneId(T::kScriptPlayback), 0, 0);
  return true;
}

// Checks the next index before storing it: the counter moves only when an argument is there to
// run. With two arguments, -1 leads to 0, 0 to 1, and at 1 the game quits, as it does when there
// are no arguments at all.
bool CWeeklyFlow::_UpdateScriptTool(IMainGameScreen& screen) {
  CGameMain* game = screen.GetGameMain();
  if (!game->IsToolMode()) return false;
  const CScriptToolLink& link = GetScriptToolLink();
  const int counter = screen.GetScriptCounter();
  if (link.HasScriptArguments() && counter >= -1 && counter + 1 < link.CountScriptArguments()) {
    screen.SetScriptCounter(counter + 1);
    screen.RunScript(link.GetScriptArgument(counter + 1));
    screen.ChangeSceneAndUpdate(ToSceneId(T::kScriptPlayback));
  } else {
    game->Quit();
  }
  return true;
}

// In a replay the stored state is only a mark: 0 means the chain is over, any other value means
// wait. The 0 is never taken for kNewGame, because this returns true and the table is not
// consulted.
bool CWeeklyFlow::_UpdateReplay(IMainGameScreen& screen) {
  if (!screen.IsReplay()) return false;
  CPlayData& data = *screen.GetPlayData();
  if (data.GetInt(pd::kFlowState) != 0) return true;
  // The replayed chain has ended.
  CGameMain* game = screen.GetGameMain();
  // Needs a game in progress; without one, or without save data to restore from, the replay's
  // sounds are faded out instead.
  CTalkScene* underneath = game->IsGameInProgress() ? screen.GetPersistentTalkScene() : nullptr;
  if (underneath != nullptr && game->GetSaveData() != nullptr) {
    // The game running underneath gets its music and pictures back.
    underneath->RestoreState(*game->GetSaveData()->GetScriptState());
  } else if (CSoundChannels* channels = game->GetSoundChannels()) {
    for (int group = 0; group < kSoundGroups; ++group) channels->StopGroup(group, kReplayFadeMs);
  }
  game->EndReplay();
  game->PopScene(kFade15);
  // Takes the mark off 0, so updates that still come while the screen is being popped do not end
  // the replay a second time.
  data.SetInt(pd::kFlowState, 1);
  return true;
}

// Runs one state per call. The successor is stored only after the work has returned true, so a
// waiting state stays in the play data unchanged.
void CWeeklyFlow::Update(IMainGameScreen& screen) {
  if (_UpdateViewer(screen) || _UpdateScriptTool(screen) || _UpdateReplay(screen)) return;
  CPlayData& data = *screen.GetPlayData();
  const int32_t state = data.GetInt(pd::kFlowState);
  const StateRow* row = FindState(state);
  if (row == nullptr) {
    DebugPrintf("CMainGameScreen::UpdateFlow() 不明な状態 %d: 月の始めに戻ります", state);
    data.SetInt(pd::kFlowState, kMonthStart);
    return;
  }
  // The successor starts as the row's own, so a work function sets it only when it wants to go
  // elsewhere.
  Step step{screen, data, data.params, row->next};
  if (!row->work(step)) return;
  if (step.next != state) platform::TestTrace("flow state %d", static_cast<int>(step.next));
  data.SetInt(pd::kFlowState, step.next);
}
