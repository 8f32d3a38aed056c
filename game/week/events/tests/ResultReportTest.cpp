/*
 * Checks, pair by pair, the text BuildResultReport makes once an event has ended. The fixture
 * holds one play data object; Event writes the category and number that select a report, Text
 * builds it, and each test compares the whole string, so the order of lines and the line breaks
 * count too. Values set earlier in a test stay set, and many later expectations depend on them.
 * The params fields hold the state before the gain, while the pd slots hold the gain, and the text
 * shows the sum.
 */
#include "game/week/events/ResultReport.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "game/shell/data/SaveData.h"
#include "game/week/events/EventTable.h"

namespace {

class ResultReport : public ::testing::Test {
 protected:
  void Event(int category, int number) {
    data.SetInt(pd::kEventCategory, category);
    data.SetInt(pd::kEventNumber, number);
  }
  // The default path is one that no report treats specially, so the text depends on the pair, the
  // play data and the running event. Only .text is returned; a test that needs the name or voice
  // calls BuildResultReport itself.
  std::string Text(const EventRecord* running = nullptr, const std::string& script = "scr\\x\\y.txt") {
    return BuildResultReport(data, running, script).text;
  }
  CPlayData data;
};

// The same pair (6, 0) gives the work line in WorkAndTraining, so here the script path picks the
// text. The path is passed in mixed case.
TEST_F(ResultReport, TheShopOpeningScriptHasItsOwnText) {
  Event(6, 0);
  const TalkRecord r = BuildResultReport(data, nullptr, "SCR\\Category_000\\sc_000_002.txt");
  EXPECT_EQ(r.text, "ハノンの商店で“買い物”が出来るようになりました。\nヨルネとの“交流”が出来るようになりました。");
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.voice, "");
}

// Work is capped: 9990 + 20 would be 10010, but 9999 is shown while the gain stays +20. For
// training the expected number is the old value's remainder by 100 plus the gain, so 190 leaves 90
// and prints 110. Reaching 100 also adds the letter line, which 150 does not: 50 + 20 is 70.
TEST_F(ResultReport, WorkAndTraining) {
  data.SetInt(pd::kWorkAmount, 9990);
  data.SetInt(pd::kWorkGain, 20);
  Event(6, 0);
  EXPECT_EQ(Text(), "今月の仕事量が 9999 (+20) になりました。");
  Event(6, 2);
  EXPECT_EQ(Text(), "ロミカの協力のおかげで、\n今月の仕事量が 9999 (+20) になりました。");
  Event(6, 5);
  EXPECT_EQ(Text(), "");

  data.params.m_JobValue = 190;  // PD 2346
  data.SetInt(pd::kTrainingGain, 20);
  Event(15, 0);
  EXPECT_EQ(Text(), "ネリクの能力値が 110 (+20) になりました。\nネリクの仕事能力が Ｂ になりました。");
  Event(15, 4);
  EXPECT_EQ(Text(), "ヨルネの協力のおかげで、\nネリクの能力値が 110 (+20) になりました。\nネリクの仕事能力が Ｂ になりました。");
  data.params.m_JobValue = 150;
  Event(15, 5);
  EXPECT_EQ(Text(), "ネリクの能力値が 70 (+20) になりました。");
  data.params.m_JobValue = 490;  // level 5 has no letter
  Event(15, 0);
  EXPECT_EQ(Text(), "ネリクの能力値が 110 (+20) になりました。");
  // The remainder of -1000 by 100 is 0, so a gain of 200 prints 200. The event is still (15, 0)
  // from above.
  data.params.m_JobValue = -1000;  // no lower bound: a level below 1 has no letter either
  data.SetInt(pd::kTrainingGain, 200);
  EXPECT_EQ(Text(), "ネリクの能力値が 200 (+200) になりました。");
  Event(15, 6);
  EXPECT_EQ(Text(), "");
}

// The friend index behind these cases is (number + 3) % 4: number 2 gives 1, 0 gives 3 and 5 gives
// 0. Each 100 points make a level and only the rest is shown, so 95 + 10 prints 5 with level 1,
// while 10 + 5 stays below 100 and gets no level line.
TEST_F(ResultReport, TimeWithAFriend) {
  data.params.m_Experience[1] = 95;
  data.SetInt(pd::kExperienceGain + 1, 10);
  Event(7, 2);
  EXPECT_EQ(Text(), "ロミカとの交流値が 5 (+10) になりました。\nロミカとの交流レベルが 1 になりました。"
                    "\nロミカとの親密度が友人になりました。");
  // Number 0 wraps round to friend 3 rather than reading before the table.
  data.params.m_Experience[3] = 10;
  data.SetInt(pd::kExperienceGain + 3, 5);
  Event(7, 0);
  EXPECT_EQ(Text(), "ヨルネとの交流値が 15 (+5) になりました。");
  // A new level that also changes the grade: level 2 with a rank below 3 is 2 (親友).
  data.params.m_Experience[0] = 190;
  data.SetInt(pd::kExperienceGain, 15);
  Event(7, 5);
  EXPECT_EQ(Text(), "サフィラとの交流値が 5 (+15) になりました。\nサフィラとの交流レベルが 2 になりました。\nサフィラとの親密度が親友になりました。");
}

// Visit number 3 reads the rating gain at offset 2, and number 0 has no text. The slots set in one
// block are left in place for the next, which is harmless because each pair reads its own.
TEST_F(ResultReport, VisitsJobsMealsAndLetters) {
  Event(11, 3);
  struct Case {
    int result;
    const char* text;
  };
  // The slot holds a result that selects a sentence, not an amount to print. Result 6 checks that
  // a value beyond the last sentence gives an empty text.
  const Case cases[] = {{0, "ネリクはまだ見習いなので、\n上手に手伝うことが出来ませんでした。"},
                        {2, "ティエルはネリクに対し多少感謝している"},
                        {3, "ティエルはネリクに対し感謝している"},
                        {5, "ティエルはネリクに対し非常に感謝している"},
                        {6, ""}};
  for (const Case& c : cases) {
    data.SetInt(pd::kRatingGain + 2, c.result);
    EXPECT_EQ(Text(), c.text) << c.result;
  }
  Event(11, 0);
  EXPECT_EQ(Text(), "");

  data.SetInt(pd::kJobPay, 90);
  // The penalty is stored as a negative number and printed without its sign.
  data.SetInt(pd::kJobPenalty, -6);
  Event(17, 0);
  EXPECT_EQ(Text(), "今回のバイト代 90 を受け取りました。\n屋敷の仕事をサボった為、評価が 6 低下しました。");
  Event(17, 1);
  data.params.m_PartTimeJobs = 18;  // the 20th job pays 120
  EXPECT_EQ(Text(), "");
  // The notice comes one job ahead of the raise: with 19 jobs done the next is the 20th, while
  // with 18 done nothing is announced.
  data.params.m_PartTimeJobs = 19;
  EXPECT_EQ(Text(), "ネリクのバイト代が、次回から 120 に上がります。");

  data.SetInt(pd::kMealRestore, 30);
  // 290 + 30 would be 320, but the text expects 300 in the brackets and still names the full 30
  // restored.
  data.params.m_ActionPoints = 290;
  Event(18, 2);
  EXPECT_EQ(Text(), "今回の食事で体力が 30 (300) 回復しました。");

  data.params.m_Mood = 30;
  data.SetInt(pd::kPendingMood, 10);
  Event(21, 0);
  EXPECT_EQ(Text(), "今回の手紙でミオナの心境が 10 (感謝) 安定しました。");
  // Probes the edge between two moods: 30 + 10 is 40 and reads 感謝, 30 + 9 is 39 and still reads
  // 不満.
  data.SetInt(pd::kPendingMood, 9);
  EXPECT_EQ(Text(), "今回の手紙でミオナの心境が 9 (不満) 安定しました。");
}

// Ability gains are floats kept bit for bit in integer slots, hence the bit_cast; a plain
// conversion would store another pattern. The text shows whole steps only: 2.5 prints as +2, and
// 0.2 gives no line. Growth stops at 200 but its line still says +1.
TEST_F(ResultReport, HomeActionsShowTraitsAbilitiesAndGrowth) {
  data.params.m_Personality = 48;
  data.SetInt(pd::kPendingResult, 3);                               // towards active: 51
  data.SetInt(pd::kPendingAbilityGains + 1, std::bit_cast<int32_t>(2.5f));  // sport
  data.SetInt(pd::kPendingAbilityGains + 2, std::bit_cast<int32_t>(0.2f));  // art: no whole step
  data.SetInt(pd::kPendingAbilityGains + 0, std::bit_cast<int32_t>(-1.0f)); // reading
  data.params.m_ReadingBase = 10.0f;
  data.params.m_Growth = 200;
  Event(41, 0);
  EXPECT_EQ(Text(),
            "ミオナの性格が 活発的 (活発的+3) になりました。\nミオナの運動能力値が 2 (+2) になりました。"
            "\nミオナの読書能力値が 9 (-1) になりました。\nミオナの成長が 200 (+1) になりました。");
  Event(28, 7);  // no sport line
  EXPECT_EQ(Text(),
            "ミオナの性格が 活発的 (活発的+3) になりました。\nミオナの読書能力値が 9 (-1) になりました。"
            "\nミオナの成長が 200 (+1) になりました。");
  Event(28, 18);
  EXPECT_EQ(Text(), "");
  // The sport and reading gains from above are still set, yet (26, 0) prints just the housework
  // line, so the pair also decides which abilities are shown. Personality is now 48 - 2 = 46, on
  // the quiet side, and its change is printed without a sign.
  data.SetInt(pd::kPendingResult, -2);
  data.SetInt(pd::kPendingAbilityGains + 4, std::bit_cast<int32_t>(1.0f));
  data.params.m_Growth = 10;
  Event(26, 0);
  EXPECT_EQ(Text(), "ミオナの性格が 大人しい (大人しい+2) になりました。\nミオナの家事能力値が 1 (+1) になりました。"
                    "\nミオナの成長が 11 (+1) になりました。");
  data.params.m_Mood = 15;
  data.SetInt(pd::kPendingMood, 4);
  Event(46, 0);
  EXPECT_EQ(Text(), "ミオナの性格が 大人しい (大人しい+2) になりました。\nミオナはあなたに不満の気持ちを抱いています。"
                    "\nミオナの家事能力値が 1 (+1) になりました。\nミオナの成長が 11 (+1) になりました。");
}

// With enough money the expected fee is 75 for kind 3 and 10 for kind 4. With less, 9 gives 4,
// which is half rounded down, and 1 still gives 1; with 0 the fee line is dropped. Kind 1 has a
// name but no fee, and kind 12 leaves the name blank.
TEST_F(ResultReport, NursingNamesTheIllnessAndTheFee) {
  struct Case {
    int kind, money;
    const char* text;
  };
  const Case cases[] = {
      {3, 100, "ミオナの疫病が治りました。\n今回の診察費 75 を支払いました。"},
      {3, 9, "ミオナの疫病が治りました。\n今回の診察費 4 を支払いました。"},
      {4, 30, "ミオナの風邪が治りました。\n今回の診察費 10 を支払いました。"},
      {4, 1, "ミオナの風邪が治りました。\n今回の診察費 1 を支払いました。"},
      {4, 0, "ミオナの風邪が治りました。"},
      {1, 500, "ミオナの豊作が治りました。"},
      {12, 500, "ミオナのが治りました。"},
  };
  Event(48, 0);
  for (const Case& c : cases) {
    data.params.m_HappeningKind = c.kind;
    data.params.m_Money = c.money;
    EXPECT_EQ(Text(), c.text) << c.kind << " " << c.money;
  }
}

TEST_F(ResultReport, LetterLinesThenSetFlagLines) {
  EventRecord letter;
  letter.category = 23;
  letter.number = 1;
  letter.letterGroup = 2;
  letter.letterLevel = 3;
  Event(23, 1);
  data.SetInt(pd::kLetterFavourite, 1);
  data.SetInt(pd::kLetterHelp, 1);
  data.SetInt(pd::kLetterTopic, 3);
  // Chosen next to the upper limit: 199 + 3 would be 202 and prints 200, with the gain still +3.
  data.params.m_SelfSufficiency = 199;
  EXPECT_EQ(Text(&letter),
            "ミオナの得意な仕事だったので、自給自足が 2 上昇しました。"
            "\nみんなの協力のおかげで、さらに効率が上がり、自給自足が 2 上昇しました。"
            "\n合計で自給自足 200 (+3) になりました。");
  letter.letterLevel = 0;
  data.params.m_HappeningKind = 6;
  EXPECT_EQ(Text(&letter), "季節イベントの影響で、ミオナの仕事は失敗し、自給自足は変化しませんでした。");
  // The first four flags each give a report line, in the order of the list. The last three must
  // stay silent: one adds zero, one adds to [1-0], and one assigns instead of adding.
  letter.letterGroup = 1;
  letter.setFlags = {CEventTable::_SetEventSetFlag("[100-12]+=5"), CEventTable::_SetEventSetFlag("[106-14]+=30"),
                     CEventTable::_SetEventSetFlag("[106-33]+=10"), CEventTable::_SetEventSetFlag("[100-4]+=3"),
                     CEventTable::_SetEventSetFlag("[106-12]+=0"), CEventTable::_SetEventSetFlag("[1-0]+=5"),
                     CEventTable::_SetEventSetFlag("[100-5]=[1-0]")};
  // The rating line shows the gain that was really applied: 80 + 30 stops at 100, so it prints
  // +20. The self-sufficiency line differs: it goes from 199 to 200 but prints the full +5.
  data.params.m_Rating[2] = 80;
  data.params.m_Experience[1] = 95;
  EXPECT_EQ(Text(&letter),
            "今回、自給自足は変化しませんでした。\n設備が完成し、自給自足が 200 (+5) になりました。"
            "\nティエルの恩義が 100 (+20) になりました。\nロミカの交流値が 5 (+10) になりました。"
            "\nロミカとの交流レベルが 1 になりました。\nロミカとの親密度が友人になりました。"
            "\nミオナの運動能力値が 3 (+3) になりました。");
  letter.letterGroup = 0;  // the set-flag lines start the text
  EXPECT_EQ(Text(&letter).rfind("設備が完成し、", 0), 0u);
  // Another pair reads no letter lines, and no running event gives no text.
  Event(30, 0);
  EXPECT_EQ(Text(&letter).rfind("設備が完成し、", 0), 0u);
  EXPECT_EQ(Text(nullptr), "");
}

}  // namespace
