/*
 * Drives CEventRunner over small CSV tables, with a recording host in place of the screen. A test
 * loads rows, starts an event by pair or by id, then feeds script ends through Update, which
 * applies set-flags and follows the event's continuation. Results are read from the shared
 * CPlayData, where the runner keeps its running state, and from the script and menu requests the
 * host recorded. The later tests cover letters, the choice of a runner number, restoring a save
 * and a runner without a table.
 */
#include "game/week/events/EventRunner.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/tests/EventTestSupport.h"

namespace {

// Records what the runner asks of the screen.
// The keys the tests' table cells name as [1-0], [2-0] and [2-1].
constexpr ParamKey kRunnerCellKey1_0{1, 0}, kRunnerCellKey2_0{2, 0}, kRunnerCellKey2_1{2, 1};

class RecordingHost : public IEventHost {
 public:
  // Nothing is played: the path is only kept, and a test decides when the script ends by calling
  // EndScript.
  bool RunScript(const std::string& path) override {
    scripts.push_back(path);
    return true;
  }
  // Count and picture are joined into one string, so a menu for two answers reads "2
  // obj\selection\yes.bmp".
  void OpenChoiceMenu(int count, const std::string& picture) override {
    menus.push_back(std::to_string(count) + " " + picture);
  }
  std::vector<std::string> scripts;
  std::vector<std::string> menus;
};

class EventRunner : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves only Load, not the calling test. The fixed seed makes random picks
  // repeatable.
  void Load(const std::string& csv) {
    ASSERT_TRUE(LoadTable(table, csv));
    table.SeedRandom(1);
  }
  int Pd(int k) { return data.GetInt(k); }
  // The current script ends (and the menu, when open, has finished).
  void EndScript(bool choiceFinished = false) { runner.Update(true, choiceFinished); }

  CEventTable table;
  CPlayData data;
  RecordingHost host;
  // Declared last, so the three objects it points to are constructed before it and destroyed after
  // it.
  CEventRunner runner{&table, &data, &host};
};

TEST_F(EventRunner, StartRecordsTheEventAndPlaysItsScript) {
  Load("a,10,5,0,0,c5,s0\n");
  // The table holds (5, 0) only. The refused start still writes the requested pair to the play
  // data, but leaves no event running.
  EXPECT_FALSE(runner.StartEvent(5, 1));
  EXPECT_EQ(Pd(pd::kEventRunning), 0);
  EXPECT_EQ(runner.GetCurrent(), nullptr);
  EXPECT_EQ(Pd(pd::kEventCategory), 5);
  EXPECT_EQ(Pd(pd::kEventNumber), 1);
  ASSERT_TRUE(runner.StartEvent(5, 0));
  EXPECT_EQ(Pd(pd::kEventId), 10);
  EXPECT_EQ(Pd(pd::kEventRunning), 1);
  EXPECT_TRUE(data.IsEventSeen(10));
  int32_t last = 0;
  EXPECT_TRUE(data.params.GetLastEvent(5, 0, &last));
  EXPECT_EQ(last, 10);
  EXPECT_EQ(host.scripts, (std::vector<std::string>{"scr\\c5\\s0.txt"}));
  // Nothing happens while the script plays.
  runner.Update(false, false);
  EXPECT_NE(runner.GetCurrent(), nullptr);
  EndScript();
  EXPECT_EQ(runner.GetCurrent(), nullptr);
  EXPECT_EQ(Pd(pd::kEventRunning), 0);
}

TEST_F(EventRunner, MoreAsksForTheLastPairAgainAfterAJump) {
  // (5, 0) plays 1, which jumps to 2, which says "more": the pair (5, 0) is asked for again, and
  // event 1 is one-shot and seen, so 3 follows; 3's set-flag makes the pair yield nothing.
  Load("a,1,5,0,0,c,s1,1,,,,jump,,2\n"
       "b,2,9,9,0,c,s2,,,,,more\n"
       "c,3,5,0,0,c,s3,1,1,,[1-0]=1,more\n"
       ",,,,,,,,,[1-0]==0\n");
  ASSERT_TRUE(runner.StartEvent(5, 0));
  EndScript();
  EXPECT_EQ(Pd(pd::kEventId), 2);
  EXPECT_EQ(Pd(pd::kEventCategory), 5);  // the jump left the pair alone
  int32_t last = 0;
  // Event 2's own row says (9, 9), yet reaching it by a jump records no last event for that pair.
  EXPECT_FALSE(data.params.GetLastEvent(9, 9, &last));
  EndScript();
  EXPECT_EQ(Pd(pd::kEventId), 3);
  EndScript();  // its set-flag applies before the continuation asks again: nothing qualifies
  EXPECT_EQ(data.params.Get(kRunnerCellKey1_0), 1);
  EXPECT_EQ(runner.GetCurrent(), nullptr);
  EXPECT_EQ(Pd(pd::kEventRunning), 0);
  EXPECT_EQ(host.scripts, (std::vector<std::string>{"scr\\c\\s1.txt", "scr\\c\\s2.txt", "scr\\c\\s3.txt"}));
}

TEST_F(EventRunner, SetFlagsApplyOncePerScriptEndBeforeTheContinuation) {
  Load("a,1,5,0,0,c,s1,,,,[2-0]+=1,jump,,2\n"
       "b,2,5,1,0,c,s2,,,[2-0]==1,[2-1]=[2-0]\n");
  ASSERT_TRUE(runner.StartEvent(5, 0));
  EndScript();
  // One script end took [2-0] from 0 to 1. The next one copies that 1 into [2-1], so a flag
  // applied twice would show up as a 2.
  EXPECT_EQ(data.params.Get(kRunnerCellKey2_0), 1);
  EndScript();
  EXPECT_EQ(data.params.Get(kRunnerCellKey2_1), 1);
  EndScript();  // no event is current: nothing applies again
  EXPECT_EQ(data.params.Get(kRunnerCellKey2_0), 1);
}

TEST_F(EventRunner, ASelectOpensTheMenuAndStartsTheChosenAnswer) {
  Load("q,1,5,0,0,c,q,,,,,select,yes,2\n"
       ",,,,,,,,,,,,no,3\n"
       "y,2,9,0,0,c,y\n"
       "n,3,9,1,0,c,n\n");
  ASSERT_TRUE(runner.StartEvent(5, 0));
  EndScript();
  // The select event stays current when its script ends. The menu gets the number of answers and
  // the first answer's picture.
  EXPECT_EQ(host.menus, (std::vector<std::string>{"2 obj\\selection\\yes.bmp"}));
  EXPECT_EQ(Pd(pd::kEventPhase), 1);
  EXPECT_EQ(Pd(pd::kChoiceOpen), 1);
  EXPECT_EQ(Pd(pd::kChoiceCount), 2);
  EXPECT_EQ(data.choicePicture, "obj\\selection\\yes.bmp");
  EndScript(false);  // the menu is still open
  EXPECT_EQ(Pd(pd::kEventId), 1);
  // The result is a zero-based index and must be set before the update that reports the menu
  // finished: 1 takes the second answer, whose target is event 3.
  data.SetInt(pd::kChoiceResult, 1);
  EndScript(true);
  EXPECT_EQ(Pd(pd::kEventId), 3);
  EXPECT_EQ(Pd(pd::kEventPhase), 0);
  EXPECT_EQ(host.scripts.back(), "scr\\c\\n.txt");
}

TEST_F(EventRunner, AnAnswerOutsideTheListEndsTheEvent) {
  Load("q,1,5,0,0,c,q,,,,,select,yes,2\n"
       "y,2,9,0,0,c,y\n");
  // With one answer only index 0 is valid, so these are one past the end, negative and far too
  // large. The event is not one-shot, so it can be started again on each pass.
  for (int answer : {1, -1, 1 << 30}) {
    LogCapture log;
    ASSERT_TRUE(runner.StartEvent(5, 0));
    EndScript();
    data.SetInt(pd::kChoiceResult, answer);
    EndScript(true);
    EXPECT_EQ(runner.GetCurrent(), nullptr) << answer;
    EXPECT_EQ(Pd(pd::kEventRunning), 0);
    EXPECT_EQ(log.CountFrom("CEventRunner"), 1u);
  }
}

TEST_F(EventRunner, TheLetterAddsItsLevelAndMovesTheCounters) {
  // The last cell is the letter group, 2 for the first event and 4 for the second.
  Load("l,1,23,1,0,l,a,,,,,,,,2\n"
       "m,2,23,1,0,l,b,,,,,,,,4\n");
  data.params.m_SelfSufficiency = 199;
  data.params.SetInt(pd::ParamInt(pd::kLetterCounter1), 4);
  data.params.SetInt(pd::ParamInt(pd::kLetterCounter2), 6);
  ASSERT_TRUE(runner.StartEventInContext(1, 23, 1));
  // Starting by id skips the selection that would set a level, so the test writes it into the
  // record. It must be there before the script ends, when it is added.
  const_cast<EventRecord*>(runner.GetCurrent())->letterLevel = 3;
  EndScript();
  // 199 + 3 would be 202, but the value stops at 200.
  EXPECT_EQ(data.params.Get(pkey::kSelfSufficiency), 200);
  EXPECT_EQ(data.params.GetInt(pd::ParamInt(pd::kLetterCounter1)), 0);  // group 2 clears both counters
  EXPECT_EQ(data.params.GetInt(pd::ParamInt(pd::kLetterCounter2)), 0);
  ASSERT_TRUE(runner.StartEventInContext(2, 23, 1));
  EndScript();
  // Group 4 adds one to the second counter, which the group 2 letter had just cleared.
  EXPECT_EQ(data.params.GetInt(pd::ParamInt(pd::kLetterCounter2)), 1);
  int32_t last = 0;
  // Unlike a jump, a start in context records the event as the last one of the pair it was given.
  EXPECT_TRUE(data.params.GetLastEvent(23, 1, &last));
  EXPECT_EQ(last, 2);
  EXPECT_FALSE(runner.StartEventInContext(99, 23, 1));
}

TEST_F(EventRunner, ARunnerAsksForNumberFiveElseTheLeadingFriendElseFour) {
  Load("five,1,24,5,0,c,a,,,[1-0]==0\n");
  EXPECT_EQ(ChooseRunnerNumber(runner, data.params, 24), 5);
  // Event (24, 5) requires [1-0]==0, so this rules number 5 out and the fallbacks decide.
  data.params.Set(kRunnerCellKey1_0, 1);
  EXPECT_EQ(ChooseRunnerNumber(runner, data.params, 24), 4);  // no friend of grade above 0
  data.params.m_Experience[2] = 100;                            // friend 2 reaches grade 1
  EXPECT_EQ(ChooseRunnerNumber(runner, data.params, 24), 2);
  // Category 50 has no events in the table, so number 5 fails there too and the leading friend is
  // used.
  EXPECT_EQ(ChooseRunnerNumber(runner, data.params, 50), 2);
  EXPECT_FALSE(data.IsEventSeen(1));  // asking started nothing
}

TEST_F(EventRunner, RestoringASaveFindsTheEventAndChecksTheMenu) {
  Load("q,1,5,0,0,c,q,,,,,select,yes,2\n"
       ",,,,,,,,,,,,no,3\n"
       "p,4,5,1,0,c,p\n");
  // These five values stand for a save made while the two-answer menu of event 1 was open.
  data.SetInt(pd::kEventRunning, 1);
  data.SetInt(pd::kEventId, 1);
  data.SetInt(pd::kEventPhase, 1);
  data.SetInt(pd::kChoiceOpen, 1);
  data.SetInt(pd::kChoiceCount, 2);
  EXPECT_TRUE(runner.RestoreCurrent());
  EXPECT_EQ(runner.GetCurrent(), table.FindById(1));
  {
    LogCapture log;
    data.SetInt(pd::kChoiceCount, 9);  // a damaged count is brought back to the event's answers
    EXPECT_TRUE(runner.RestoreCurrent());
    EXPECT_EQ(Pd(pd::kChoiceCount), 2);
    EXPECT_EQ(log.CountFrom("CEventRunner"), 1u);
  }
  {
    LogCapture log;
    data.SetInt(pd::kEventId, 4);  // the menu open over an event without answers: it ends
    EXPECT_FALSE(runner.RestoreCurrent());
    EXPECT_EQ(runner.GetCurrent(), nullptr);
    EXPECT_EQ(Pd(pd::kEventRunning), 0);
    EXPECT_EQ(Pd(pd::kChoiceOpen), 0);
    EXPECT_EQ(log.CountFrom("CEventRunner"), 1u);
  }
  // The failed restore above cleared the running mark, so it is set again to make the unknown id
  // the thing under test.
  data.SetInt(pd::kEventRunning, 1);
  data.SetInt(pd::kEventId, 77);  // an id the table does not hold
  EXPECT_FALSE(runner.RestoreCurrent());
  EXPECT_EQ(runner.GetCurrent(), nullptr);
  EXPECT_EQ(Pd(pd::kEventRunning), 0);
}

TEST_F(EventRunner, ApplyFlagsByIdAndNoTable) {
  Load("l,1,23,1,0,l,a,,,,[2-0]+=2\n");
  // Applying flags by id also adds the letter level, though no event was started: the flag and the
  // level each bring their value to 2.
  const_cast<EventRecord*>(table.FindById(1))->letterLevel = 2;
  runner.ApplyEventFlagsById(1);
  EXPECT_EQ(data.params.Get(kRunnerCellKey2_0), 2);
  EXPECT_EQ(data.params.Get(pkey::kSelfSufficiency), 2);
  // Id 5 is not in the table, and the call leaves no event current.
  runner.ApplyEventFlagsById(5);
  EXPECT_EQ(runner.GetCurrent(), nullptr);
  // With a null table, both kinds of start and the lookup answer false.
  CEventRunner none(nullptr, &data, &host);
  EXPECT_FALSE(none.StartEvent(1, 1));
  EXPECT_FALSE(none.StartEventById(1));
  EXPECT_FALSE(none.IsEventDefined(23, 1));
}

}  // namespace
