// The result text shown after an action's event: what the action did to the simulation's
// numbers ("今月の仕事量が 120 (+10) になりました。"), chosen by the running event's category and
// number (PD[16], PD[17]) and read from the play data, whose pending changes the action has
// staged but not yet applied. It only reads.
#pragma once

#include <string>

#include "game/shell/data/SaveData.h"

class CGameMain;
struct EventRecord;

// running: the event being played (its letter group and level, its set-flags), or null.
// scriptPath: the talk scene's current script, as it was opened.
TalkRecord BuildResultReport(const CPlayData& playData, const EventRecord* running, const std::string& scriptPath);

// The report over the play data of the game's main game screen, for the event that screen runs
// or names (running, null: none), as the talk scene asks for it; empty without a main game
// screen.
TalkRecord CurrentResultReport(CGameMain* game, const EventRecord* running, const std::string& scriptPath);
