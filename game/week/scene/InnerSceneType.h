// The main game screen's inner scenes by type number, as its factory makes them and PD[1] names
// the current one. 0 is no scene: the weekly flow runs.
#pragma once

#include <cstdint>

enum class InnerSceneType : int32_t {
  kNone = 0,
  kBlank = 1,             // black, hands back to the flow once the fade that brought it ends
  kScriptPlayback = 2,    // the talk scene while an event chain plays
  kChoiceMenu = 3,
  kDateCard = 4,
  kReport = 5,            // the monthly report
  kHappening = 6,         // the month's happening
  kOpeningEvent = 7,      // the week's opening event (4, 0)
  kWeeklyEvent = 8,       // event runner of category 5
  kMonthEndEvent24 = 9,   // the month-end event runners, by category
  kMonthEndEvent25 = 10,
  kMonthEndEvent49 = 11,
  kMonthEndEvent50 = 12,
  kLetter = 13,
  kStaffRoll = 14,
  kFood = 15,             // food sending
  kWorkHub = 16,
  kHome = 17,
  kClickCard = 18,
  kMovie = 19,
};

constexpr int kInnerSceneTypeLast = 19;

// The inner scene manager's number for a type.
constexpr int ToSceneId(InnerSceneType type) { return static_cast<int>(type); }
