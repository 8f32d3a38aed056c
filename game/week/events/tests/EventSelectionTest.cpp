#include <gtest/gtest.h>
#include "game/shell/data/PlayDataKeys.h"

#include <map>
#include <set>
#include <string>

#include "game/shell/data/ParamBlock.h"
#include "game/week/events/EventTable.h"
#include "game/week/events/tests/EventTestSupport.h"

namespace {

// The key the tests' table cells name as [1-0].
constexpr ParamKey kSelectionCellKey1_0{1, 0};

// Ids the pair yields over many asks, recording each as started last the way event running does.
std::map<int, int> Picks(CEventTable& table, CParamBlock& params, int category, int number, int times = 200) {
  std::map<int, int> seen;
  for (int i = 0; i < times; ++i) {
    EventRecord* r = table.FindEvent(params, category, number);
    if (r == nullptr) {
      ++seen[-1];
      continue;
    }
    ++seen[r->id];
    params.SetLastEvent(category, number, r->id);
  }
  return seen;
}

class EventSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    table.SeedRandom(7);
    SeedLeadingFriendRandom(7);
  }
  void Load(const std::string& csv) { ASSERT_TRUE(LoadTable(table, csv)); }
  int Pick(int category, int number) {
    EventRecord* r = table.FindEvent(params, category, number);
    return r != nullptr ? r->id : -1;
  }

  CEventTable table;
  CParamBlock params;
};

TEST_F(EventSelection, OnlyTheLowestPriorityWhoseConditionsHoldIsChosen) {
  Load("a,1,5,0,0,f,a,,5\n"
       "b,2,5,0,0,f,b,,3\n"
       "c,3,5,0,0,f,c,,1,[1-0]==1\n"  // lower still, but its condition fails
       "d,4,5,1,0,f,d,,0\n");          // another pair
  EXPECT_EQ(Picks(table, params, 5, 0), (std::map<int, int>{{2, 200}}));
  params.Set(kSelectionCellKey1_0, 1);
  EXPECT_EQ(Pick(5, 0), 3);
  EXPECT_EQ(Pick(5, 9), -1);
}

TEST_F(EventSelection, TwoEqualCandidatesAlternate) {
  Load("a,1,5,0,0,f,a\n"
       "b,2,5,0,0,f,b\n");
  int previous = 0;
  for (int i = 0; i < 50; ++i) {
    EventRecord* r = table.FindEvent(params, 5, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->id, previous);
    previous = r->id;
    params.SetLastEvent(5, 0, r->id);
  }
}

TEST_F(EventSelection, AOneShotEventStaysChoosableUntilSeen) {
  Load("a,1,5,0,0,f,a,1\n");
  EXPECT_EQ(Pick(5, 0), 1);
  EXPECT_EQ(Pick(5, 0), 1);
  params.MarkEventSeen(1);
  EXPECT_EQ(Pick(5, 0), -1);
  // Seen, but not one-shot: still chosen.
  CEventTable again;
  ASSERT_TRUE(LoadTable(again, "a,1,5,0,0,f,a,2\n"));
  EXPECT_NE(again.FindEvent(params, 5, 0), nullptr);
}

TEST_F(EventSelection, TheKindCascadeTakesTheFirstStageWithCandidates) {
  struct Case {
    const char* kinds;  // one record per kind, ids 1, 2, ... in this order
    std::set<int> winners;
  };
  const Case cases[] = {
      {"7 20", {1}}, {"20", {1}}, {"0 1", {2}},    {"6 7 8 9", {1}},  {"9 8", {2}},
      {"10 0", {1}}, {"0 11", {2}}, {"12 10", {2}}, {"20 9", {2}}, {"0 6", {1}},
  };
  for (const Case& c : cases) {
    CEventTable t;
    t.SeedRandom(3);
    std::string csv;
    int id = 1;
    for (size_t p = 0; p < std::string(c.kinds).size();) {
      size_t end = std::string(c.kinds).find(' ', p);
      if (end == std::string::npos) end = std::string(c.kinds).size();
      csv += "e," + std::to_string(id++) + ",5,0," + std::string(c.kinds).substr(p, end - p) + ",f,s\n";
      p = end + 1;
    }
    ASSERT_TRUE(LoadTable(t, csv));
    for (int i = 0; i < 20; ++i) {
      EventRecord* r = t.FindEvent(params, 5, 0);
      ASSERT_NE(r, nullptr) << c.kinds;
      EXPECT_TRUE(c.winners.count(r->id)) << c.kinds << " gave " << r->id;
    }
  }
}

TEST_F(EventSelection, FriendEventsGoToTheLeadingFriend) {
  // Kinds 2 and 4: friends 0 and 2.
  Load("s,1,5,0,2,f,s\n"
       "t,2,5,0,4,f,t\n");
  params.SetInt(pd::ParamInt(pd::kFriendValue) + 0, 3);  // first values
  params.SetInt(pd::ParamInt(pd::kFriendValue) + 2, 4);
  EXPECT_EQ(Picks(table, params, 5, 0, 20), (std::map<int, int>{{2, 20}}));
  params.SetInt(pd::ParamInt(pd::kFriendValue) + 0, 4);  // tie: relation decides
  params.SetInt(pd::ParamInt(pd::kFriendExperience) + 0, 10);
  EXPECT_EQ(Picks(table, params, 5, 0, 20), (std::map<int, int>{{1, 20}}));
  params.SetInt(pd::ParamInt(pd::kFriendExperience) + 2, 10);  // tie again: rating decides
  params.SetInt(pd::ParamInt(pd::kFriendRating) + 2, 1);
  EXPECT_EQ(Picks(table, params, 5, 0, 20), (std::map<int, int>{{2, 20}}));
  params.SetInt(pd::ParamInt(pd::kFriendRating) + 0, 1);  // all equal: at random
  const std::map<int, int> both = Picks(table, params, 5, 0, 200);
  EXPECT_EQ(both.size(), 2u);
}

TEST_F(EventSelection, CompanionEventsGoToTheStrictlyLargestCompanion) {
  Load("a,1,5,0,11,f,a\n"
       "b,2,5,0,12,f,b\n"
       "c,3,5,0,13,f,c\n");
  params.SetInt(pd::ParamInt(pd::kCompanionOutings + 1), 9);
  EXPECT_EQ(Picks(table, params, 5, 0, 20), (std::map<int, int>{{2, 20}}));
  params.SetInt(pd::ParamInt(pd::kCompanionOutings), 9);  // a tie for the top: all three kinds stay
  EXPECT_EQ(Picks(table, params, 5, 0, 300).size(), 3u);
}

TEST(PickLeadingFriend, FlagsAndTies) {
  CParamBlock params;
  SeedLeadingFriendRandom(1);
  EXPECT_EQ(PickLeadingFriend(params, {false, false, false, false}), -1);
  EXPECT_EQ(PickLeadingFriend(params, {false, false, true, false}), 2);
  params.SetInt(pd::ParamInt(pd::kFriendValue) + 3, 1);
  EXPECT_EQ(PickLeadingFriend(params, {true, false, false, true}), 3);
  EXPECT_EQ(PickLeadingFriend(params, {true, true, false, false}) >= 0, true);
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) seen.insert(PickLeadingFriend(params, {true, true, false, false}));
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST(PickRandom, NeverTheRememberedIdWhileAnotherIsPossibleAndEndsWhenNoneIs) {
  CEventTable table;
  table.SeedRandom(5);
  ASSERT_TRUE(LoadTable(table, "a,1,5,0,0,f,a\nb,2,5,0,0,f,b\nc,1,5,0,0,f,c\n"));
  std::vector<EventRecord*> list;
  for (size_t i = 0; i < table.GetCount(); ++i) list.push_back(const_cast<EventRecord*>(table.GetRecord(i)));
  CParamBlock params;
  EXPECT_EQ(table.PickRandom({}, params, 5, 0), nullptr);
  EXPECT_EQ(table.PickRandom({list[0]}, params, 5, 0), list[0]);
  params.SetLastEvent(5, 0, 1);
  EXPECT_EQ(table.PickRandom({list[0], list[1]}, params, 5, 0), list[1]);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(table.PickRandom(list, params, 5, 0)->id, 2);
  // Duplicate ids that all match the remembered one: any of them, rather than drawing forever.
  EventRecord* r = table.PickRandom({list[0], list[2]}, params, 5, 0);
  EXPECT_TRUE(r == list[0] || r == list[2]);
}

// The letter of the week (23, 1).
class LetterSelection : public EventSelection {
 protected:
  // Heroine values that make every roll succeed (or fail).
  void Succeed() {
    params.SetInt(pd::ParamInt(pd::kFullness), 400);
    params.SetInt(pd::ParamInt(pd::kSecondTrait), 100);
    params.SetInt(pd::ParamInt(pd::kMood), 100);
  }
  void Fail() {
    params.SetInt(pd::ParamInt(pd::kFullness), 0);
    params.SetInt(pd::ParamInt(pd::kSecondTrait), 0);
    params.SetInt(pd::ParamInt(pd::kMood), 0);
  }
  // success, active, level, help, topic, favourite
  int Outcome(int k) { return params.GetInt(pd::ParamInt(pd::kLetterOutcome) + k); }
};

TEST_F(LetterSelection, AFixedLetterWinsUnlessTheSecondLetterFlagIsSet) {
  Load("fixed,1,23,1,0,l,fixed,,,,,,,,0\n"
       "ok,2,23,1,0,l,ok,,,,,,,,2\n"
       "ok3,3,23,1,0,l,ok3,,,,,,,,3\n"
       "fail,4,23,1,0,l,fail,,,,,,,,1\n"
       "fail4,5,23,1,0,l,fail4,,,,,,,,4\n");
  Succeed();
  params.SetInt(pd::ParamInt(pd::kLetterOutcome) + 2, 77);  // the outcome is not written on this path
  EXPECT_EQ(Pick(23, 1), 1);
  EXPECT_EQ(Outcome(2), 77);
  params.SetInt(pd::ParamInt(pd::kSecondLetter), 1);
  for (int i = 0; i < 30; ++i) {
    const int id = Pick(23, 1);
    EXPECT_NE(id, 1);
    EXPECT_EQ(Outcome(0), 1);
    EXPECT_EQ(id, Outcome(2) > 0 ? 2 : 3);
    EXPECT_EQ(table.FindById(id)->letterLevel, Outcome(2));
  }
}

TEST_F(LetterSelection, WithoutCompanionsTopicIsFourAndOnlyTopicsZeroAndFivePass) {
  Load("t0,1,23,1,0,l,a,,,,,,,,2,0,0\n"
       "t5,2,23,1,0,l,b,,,,,,,,2,0,5\n"
       "t1,3,23,1,0,l,c,,,,,,,,2,0,1\n"
       "t4,4,23,1,0,l,d,,,,,,,,2,0,4\n");
  params.SetInt(pd::ParamInt(pd::kSecondLetter), 1);
  Succeed();
  std::set<int> ids;
  for (int i = 0; i < 60; ++i) {
    const int id = Pick(23, 1);
    EXPECT_EQ(Outcome(3), 0);  // no help
    EXPECT_EQ(Outcome(4), 4);  // no companion value counts
    ASSERT_GT(Outcome(2), 0);
    ids.insert(id);
  }
  EXPECT_EQ(ids, (std::set<int>{1, 2}));
}

TEST_F(LetterSelection, AFailedLetterTakesGroupOneOrFourOrTheFallback) {
  Load("g1,1,23,1,0,l,a,,,,,,,,1,0,0\n"
       "g4,2,23,1,0,l,b,,,,,,,,4,2,3\n"
       "g3,3,23,1,0,l,c,,,,,,,,3,0,5\n"
       "g2,4,23,1,0,l,d,,,,,,,,2\n");
  params.SetInt(pd::ParamInt(pd::kSecondLetter), 1);
  Fail();
  std::set<int> ids;
  for (int i = 0; i < 60; ++i) {
    ids.insert(Pick(23, 1));
    EXPECT_EQ(Outcome(0), 0);
  }
  // (int 8 + mood) / 2 is 0: the roll takes group 1 only when it draws 0.
  EXPECT_TRUE(ids.count(2));
  EXPECT_FALSE(ids.count(3));
  EXPECT_FALSE(ids.count(4));

  CEventTable fallback;
  fallback.SeedRandom(2);
  ASSERT_TRUE(LoadTable(fallback, "g3,3,23,1,0,l,c,,,,,,,,3,0,5\ng2,4,23,1,0,l,d,,,,,,,,2\n"));
  EventRecord* r = fallback.FindEvent(params, 23, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->id, 3);
  EXPECT_EQ(r->letterLevel, 0);
}

TEST_F(LetterSelection, ThreeCompanionsHelpAndTheirTopicLeads) {
  Load("all,1,23,1,0,l,a,,,,,,,,2,0,4\n"
       "none,2,23,1,0,l,b,,,,,,,,2,0,5\n"
       "first,3,23,1,0,l,c,,,,,,,,2,0,1\n");
  params.SetInt(pd::ParamInt(pd::kSecondLetter), 1);
  Succeed();
  for (int i = 0; i < 3; ++i) params.Set(pkey::kCompanionJoins.At(i), 1);
  // Companion values far above the draws: J (their mean) is never the top, companion 0 always is
  // when it leads by more than a draw's range.
  params.SetInt(pd::ParamInt(pd::kCompanionOutings), 300);
  params.SetInt(pd::ParamInt(pd::kCompanionOutings + 1), 100);
  params.SetInt(pd::ParamInt(pd::kCompanionOutings + 2), 100);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(Pick(23, 1), 3);  // with help the topic must be 0 or S + 1
    EXPECT_EQ(Outcome(3), 1);   // t is far above 100
    EXPECT_EQ(Outcome(4), 0);
    EXPECT_EQ(Outcome(2), Outcome(1) ? 2 : 1);  // the help bonus for companion 0's topic needs active work
  }
}

}  // namespace
