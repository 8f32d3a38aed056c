// The clock of a play-through: the state machine the main game screen runs in every frame in
// which no inner scene is current. It plays the prologue and the opening movie of a new game,
// opens every month (calendar card, report, happening, food, the settlement), runs three
// working weeks and the fourth week at home, and leads to an ending or a game over. Its state is
// the play data's PD[2], so a save resumes it; each state does its work in one call (usually one
// event or one inner scene) and names its successor, which runs once that scene has handed back.
// The viewer, script-tool and replay screens run their own short loops instead.
#pragma once

#include <cstdint>
#include <span>

class CPlayData;
class CParamBlock;
class IMainGameScreen;

class CWeeklyFlow {
 public:
  enum State : int32_t {
    kIdle = -1,  // after a game over: waits for a new game or a load
    kNewGame = 0,
    kFirstCalendar = 1,
    kMonthStart = 10,
    kDateCard = 11,
    kAfterDateCard = 12,
    kBeforeReport = 13,
    kReportDue = 20,
    kReport = 21,
    kHappening = 30,
    kHappeningEvent = 35,
    kFood = 40,
    kFoodEvent = 41,
    kSettlement = 42,
    kWeekStart = 50,
    kWeeklyEvent = 60,
    kWorkHub = 70,
    kWeekEndEvent = 80,
    kLetter = 90,
    kNextWeek = 95,
    kMonthEnd24 = 100,
    kMonthEnd25 = 110,
    kHome = 120,
    kAfterHome = 125,
    kMonthEnd49 = 130,
    kMonthEnd50 = 140,
    kEndingCheck = 145,
    kEnding = 150,
    kEndingGoesOn = 152,
    kStaffRoll = 154,
    kAfterStaffRoll = 155,
    kStopMusic = 156,
    kGameOver = 160,
    kBackToTitle = 161,
    kEndScreen = 170,
    kEnded = 171,
    kPrologueWait = 10003,
    kMovie = 10004,
    kAfterMovie = 10005,
    kSecondPrologue = 10006,
    kSecondPrologueWait = 10007,
  };

  // What one call of a state sees; next starts as the row's successor and a state may change it.
  struct Step {
    IMainGameScreen& screen;
    CPlayData& data;
    CParamBlock& params;
    int32_t next;
  };
  // false: the state waits and stays.
  using Work = bool (*)(Step&);
  struct StateRow {
    int32_t state;
    Work work;
    int32_t next;
    // While no inner scene is current the screen shows the talk scene in these states, black
    // in the others.
    bool showsTalkScene;
  };

  // One call: the viewer, script-tool or replay loop when the screen is in one of those modes,
  // else the state in PD[2]. A state no row knows (only a damaged save holds one) goes back to
  // the month start with a log line.
  void Update(IMainGameScreen& screen);

  static std::span<const StateRow> Rows();
  static const StateRow* FindState(int32_t state);
  static bool ShowsTalkScene(int32_t state);

  // The monthly settlement of state 42 on its own: the next state (160 when the food sent was
  // below 10 %, else 50) and the month's consequences.
  static int32_t Settle(CPlayData& data, CParamBlock& params);

 private:
  // Each true when the screen is in that mode (the call is then the mode's).
  static bool _UpdateViewer(IMainGameScreen& screen);
  static bool _UpdateScriptTool(IMainGameScreen& screen);
  static bool _UpdateReplay(IMainGameScreen& screen);
};
