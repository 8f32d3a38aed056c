// The play data's numbered ints and the parameter block's (category, index) keys that the game
// reads and writes by number, each named once. The play-data numbering (CPlayData::GetInt)
// follows CPlayData's fields and then the parameter block's; ParamInt turns a number of the
// block's part into the block's own numbering (CParamBlock::GetInt).
#pragma once

// A (category, index) key of CParamBlock::Get and Set; At(i) is the i-th key of a run.
struct ParamKey {
  int category;
  int index;
  constexpr ParamKey At(int i) const { return {category, index + i}; }
};

namespace pd {

// The scenes and the week cycle's flow values (CPlayData's own fields).
constexpr int kInnerScene = 1;
constexpr int kFlowState = 2;
constexpr int kEventId = 3;
constexpr int kChoiceOpen = 4;
constexpr int kChoiceCount = 12;
constexpr int kChoiceResult = 13;
constexpr int kEventRunning = 14;
constexpr int kEventPhase = 15;
constexpr int kEventCategory = 16;
constexpr int kEventNumber = 17;
constexpr int kReportPhase = 18;
constexpr int kHappeningStep = 19;
constexpr int kHappeningSavedKind = 20;
constexpr int kHappeningFollowUp = 21;
constexpr int kHappeningEventStep = 22;
constexpr int kHappeningEventPending = 23;
// The event runners' steps and chosen numbers.
constexpr int kWeeklyEventStep = 24;
constexpr int kMonthEnd24Step = 25, kMonthEnd24Number = 26, kMonthEnd25Step = 27, kMonthEnd49Step = 28;
constexpr int kMonthEnd50Step = 29, kMonthEnd50Number = 30;
constexpr int kLetterStep = 31;
constexpr int kLetterId = 32;
constexpr int kHubSubScene = 33;
// The hub's and the home's actions: their steps (and the training's variant).
constexpr int kWorkStep = 34, kWorkVariant = 35, kFriendTimeStep = 36, kHelpVisitStep = 39;
constexpr int kTrainingStep = 41, kTrainingVariant = 42, kPartTimeJobStep = 43, kMealStep = 44, kSendLetterStep = 46;
constexpr int kHouseworkStep = 50, kOutingStep = 52, kRoomPlayStep = 54, kRelaxStep = 56, kNursingStep = 58;
constexpr int kChosenFriend = 37;
constexpr int kChosenKind = 38;
constexpr int kVisitFriend = 40;
constexpr int kChosenMeal = 45;
constexpr int kShopStep = 47;
constexpr int kShopVisited = 48;
constexpr int kHomeSubScene = 49;
constexpr int kHouseworkChoice = 51;
constexpr int kDestination = 53;
constexpr int kRoomPlayChoice = 55;
constexpr int kRelaxChoice = 57;

// The parameter block from here on.
constexpr int kParamBlockFirst = 59;
constexpr int ParamInt(int slot) { return slot - kParamBlockFirst; }

// General values.
constexpr int kSecondLetter = 60;
constexpr int kLetterOutcome = 61;  // 61..66: success, active, level, help, topic, favourite
constexpr int kLetterHelp = 64, kLetterTopic = 65, kLetterFavourite = 66;
constexpr int kFullness = 67;
constexpr int kLetterCounter1 = 68, kLetterCounter2 = 69;
constexpr int kPovertyHelped = 70;
constexpr int kHintPanel = 71;  // no key reaches it

// Calendar.
constexpr int kYear = 169, kMonth = 170, kWeek = 171;

// Stored counts of the work rank's counters: keys (112, 0), (112, 1) and (118, 3).
constexpr int kRankCounter4 = 429, kRankCounter3 = 430, kRankCounter2 = 445;

// Traits and abilities (the five bases are floats).
constexpr int kPersonality = 2172, kSecondTrait = 2173, kMood = 2174;
constexpr int kReadingBase = 2175, kSportBase = 2176, kArtBase = 2177, kMusicBase = 2178, kHouseworkBase = 2179;
constexpr int kStamina = 2180, kGrowth = 2181, kPercentBase = 2182, kSelfSufficiency = 2183;

// The home screen's actions (20 each); outings 10..12 are those with each companion.
constexpr int kHouseworkCounts = 2184, kOutingCounts = 2204, kRoomPlayCounts = 2224, kRelaxCounts = 2244;
constexpr int kCompanionOutings = 2214;
// The on/off flags: + n is key (102, n).
constexpr int kFlags = 2264;
// The changes an action stages before its event: personality, second trait, mood, then the
// five ability gains (floats).
constexpr int kPendingResult = 2298, kPendingMood = 2300, kPendingAbilityGains = 2301;

// The work hub's counts.
constexpr int kWorkCounts = 2306, kFriendTimeCounts = 2311, kFriendTimeKindOneCounts = 2316;
constexpr int kVisitCounts = 2321, kTrainingCounts = 2326;
constexpr int kPartTimeJobs = 2331, kMealCounts = 2332, kLettersSent = 2335;
constexpr int kWeeklyFlags = 2336;  // two bytes: letter sent, meal taken

// Money, work and rank.
constexpr int kMoney = 2337, kFoodSent = 2338, kActionPoints = 2339, kWorkAmount = 2340;
constexpr int kPendingPoints = 2341, kLastWorkAmount = 2342, kLastPoints = 2343, kRankPoints = 2344;
constexpr int kReportCount = 2345, kJobValue = 2346, kWorkGain = 2347;
constexpr int kExperienceGain = 2348, kRatingGain = 2352;  // + friend
constexpr int kTrainingGain = 2356, kJobPay = 2357, kJobPenalty = 2358, kMealRestore = 2359;

// The friends 0..3: + friend.
constexpr int kFriendValue = 2361, kFriendExperience = 2365, kFriendRating = 2369;

// The month's happening: its kind, whether resolved, the money and stamina it took (given back
// when it is resolved), last month's kind and resolution, and the months without one.
constexpr int kHappening = 2373, kHappeningResolved = 2374;
constexpr int kHappeningStolenMoney = 2375, kHappeningStolenStamina = 2376;
constexpr int kLastHappening = 2377, kLastHappeningResolved = 2378, kMonthsWithoutHappening = 2379;

}  // namespace pd

namespace pkey {

// Story parameters.
constexpr ParamKey kStoryOpened{0, 0};
constexpr ParamKey kStoryFlag10{10, 0};
constexpr ParamKey kStoryFlag15{15, 0};  // + flag number
constexpr ParamKey kStoryAnswer{138, 1};
constexpr ParamKey kPoorFoodMonths{126, 4};
constexpr ParamKey kHappenedThisMonth{126, 20};
constexpr ParamKey kHappeningCuredThisMonth{126, 21};
constexpr ParamKey kHomeActionsThisMonth{126, 22};
constexpr ParamKey kYearEndStoryCount{127, 4};
constexpr ParamKey kEndingGoesOn{130, 0};
constexpr ParamKey kCompanionJoins{132, 25};  // 25..27
// The second follow-up's mark, and the week indexes after which the follow-ups are due.
constexpr ParamKey kSecondFollowUpOpen{132, 1};
constexpr ParamKey kFollowUpAfterWeek{132, 31}, kSecondFollowUpAfterWeek{132, 32};
constexpr ParamKey kYearStoryCounters{134, 0};   // 0..15
constexpr ParamKey kYearStoryCounters2{136, 4};  // 4..7
constexpr ParamKey kTrainingJobValue{140, 1};
constexpr ParamKey kShopTutorialSeen{143, 0};
// The story parameter that opens the home's later actions (outings, the heroine's own room
// play and relaxing, the higher lessons).
constexpr ParamKey kLaterHomeActions{1, 8};
// Whether each companion has been met: the outings with them open.
constexpr ParamKey kCompanionMet[3] = {{11, 0}, {12, 0}, {13, 0}};
// The story parameters that open relaxing's second item and room play's last.
constexpr ParamKey kRelaxSecondOpen{14, 67};
constexpr ParamKey kRoomPlayLastOpen{14, 68};
// The on/off flags (102, n).
constexpr ParamKey kFlag{102, 0};
// The friend flags of friends 0..3, and the fifth flag read beside them.
constexpr ParamKey kFriendFlag[4] = {{2, 6}, {3, 4}, {4, 4}, {5, 4}};
constexpr ParamKey kFifthFriendFlag{1, 4};
// The game flags the layered backdrop's parts and the talk scene's ambient loops read.
constexpr ParamKey kHouseFlag37{14, 37}, kHouseFlag40{14, 40}, kHouseFlag41{14, 41};
constexpr ParamKey kHouseFlag50{14, 50}, kHouseFlag57{14, 57};

// Traits, abilities, stamina.
constexpr ParamKey kMood{100, 2};
constexpr ParamKey kFullness{100, 8};
constexpr ParamKey kStamina{100, 9};
constexpr ParamKey kHouseworkScore{100, 7};
constexpr ParamKey kSelfSufficiency{100, 12};  // reads 0..200
// How many home actions have been taken in all.
constexpr ParamKey kHomeActionsTotal{101, 0};
// The hub's counts: the meals, and friend time with each friend of both kinds (+ friend).
constexpr ParamKey kMealsTaken{103, 5};
constexpr ParamKey kFriendTimeBothKinds{103, 12};

// Money and rank.
constexpr ParamKey kMoney{104, 0};
constexpr ParamKey kRankPoints{104, 4};
constexpr ParamKey kPayRate{104, 5};  // by the rank level: 2, 3, 4, 6, 8, 10

// The happening and the calendar.
constexpr ParamKey kHappening{107, 0};
constexpr ParamKey kYear{109, 0}, kMonth{109, 1}, kWeek{109, 2};
constexpr ParamKey kMonthIndex{109, 3}, kWeekIndex{109, 4};
constexpr ParamKey kGoodMood{110, 0};  // mood at least 20
constexpr ParamKey kHardHappening{110, 1};  // a happening of kind 2, 3, 4, 6, 7 or 8

// The work rank's counters: (112, 0) and (112, 1) read whether their stored counts passed 3 and
// 1, (118, 3) reads its own.
constexpr ParamKey kRankCounter4{112, 0}, kRankCounter3{112, 1}, kRankCounter2{118, 3};

}  // namespace pkey

// The once-only flags CParamBlock::RaiseFlagParam raises by index: index i is key (102, i),
// play-data int pd::kFlags + i; 34 is pd::kPovertyHelped.
namespace onceflag {

constexpr int kColdResolved = 32, kEpidemicResolved = 33;
constexpr int kPovertyHelped = 34;

}  // namespace onceflag
