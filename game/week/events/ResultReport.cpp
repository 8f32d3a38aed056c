/*
 * Builds the Japanese text that tells the player what an event changed. CurrentResultReport finds
 * the play data through the game's screen, and BuildResultReport hands it to a short-lived Report
 * object whose Build picks a branch by category and number. The branches append to the shared
 * m_Text, so the order of the calls is the order of the lines. Since pending changes are not yet
 * in the stored values, the helpers work out each new value themselves, adding the change and
 * mostly capping the sum.
 */
#include "game/week/events/ResultReport.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/foundation/PathUtil.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/week/events/EventRunner.h"
#include "game/week/events/EventTable.h"

namespace {

// Indexed by friend, 0 to 3, the same index that is added to per-friend keys such as
// pd::kFriendRating.
const char* const kFriendNames[4] = {"サフィラ", "ロミカ", "ティエル", "ヨルネ"};
const char* const kGradeWords[8] = {"知人", "友人", "親友", "大親友", "尊敬", "恋心", "恋愛", "溺愛"};
const char* const kAbilityWords[5] = {"読書", "運動", "芸術", "音楽", "家事"};
// Entry 0 is blank because the lettered levels start at 1.
const char* const kWorkLetters[5] = {"", "Ｃ", "Ｂ", "Ａ", "Ｓ"};
// Kinds 5, 7 and 8 are visitors like the poverty god of kind 6.
const char* const kHappeningNames[9] = {"", "豊作", "不作", "疫病", "風邪", "盗賊", "貧乏神", "疫病神", "怠け神"};
// The order is shared with kAbilityWords, with the offsets from pd::kPendingAbilityGains and with
// set-flag indices 3 to 7 less 3, so all of them must change together.
enum Ability { kReading, kSport, kArt, kMusic, kHousework };

// Values come from saves and may be anything: sums are taken in 64 bits and shown saturated.
int Show(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int64_t Clamp(int64_t v, int64_t low, int64_t high) { return std::clamp(v, low, high); }
// Drops the fraction toward zero. The limits are applied before the cast because converting a
// double outside the int range is undefined.
int Truncate(double value) {
  // True only for NaN, which std::clamp would let through to the cast.
  if (!(value == value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

class Report {
 public:
  Report(const CPlayData& playData, const EventRecord* running)
      : m_Data(playData), m_Params(playData.params), m_Running(running) {}

  std::string Build(const std::string& scriptPath);

 private:
  int64_t Pd(int k) const { return m_Data.GetInt(k); }
  // The play data keeps these floats as raw bits in an integer slot, so the bits are
  // reinterpreted, not converted: 0x3F800000 reads as 1.0.
  float PdFloat(int k) const { return std::bit_cast<float>(m_Data.GetInt(k)); }
  // Appends without a separator, so the caller's string must carry any line break it needs.
  void Add(const std::string& s) { m_Text += s; }
  // "\n" in front unless the text is still empty.
  void AddLine(const std::string& s) { m_Text += (m_Text.empty() ? "" : "\n") + s; }

  float Score(int ability) const;
  std::string PersonalityWord() const;
  void PersonalityLine();
  void AbilityLine(int ability);
  void GrowthLine();
  void GradeLineIfChanged(int f, int64_t level, int64_t rating);
  // Starts with a line break, so it must follow a line already written.
  void LevelLine(int f, int64_t level) {
    Add(FormatString("\n%sとの交流レベルが %d になりました。", kFriendNames[f], Show(level)));
  }
  void WorkAbilityLine(int64_t value);
  void FeeLine();
  void LetterLines();
  void SetFlagLines();
  void ChangeLine(int f, const char* what, int64_t shown, int64_t change);

  // The references and the pointer are borrowed from the caller and must outlive the report;
  // m_Params is the params member of this same play data.
  const CPlayData& m_Data;
  const CParamBlock& m_Params;
  const EventRecord* m_Running;
  std::string m_Text;
};

float Report::Score(int ability) const {
  switch (ability) {
    case kReading:
      return m_Params.GetReadingScore();
    case kSport:
      return m_Params.GetSportScore();
    case kArt:
      return m_Params.GetArtScore();
    case kMusic:
      return m_Params.GetMusicScore();
    default:
      return m_Params.GetHouseworkScore();
  }
}

// Judges the personality as it will be after the pending change: a stored 48 with a pending 2
// makes 50, the first value called 活発的.
std::string Report::PersonalityWord() const {
  return Clamp(Pd(pd::kPendingResult) + Pd(pd::kPersonality), 0, 100) > 49 ? "活発的" : "大人しい";
}

// The word and the direction are independent: a stored 80 with a change of -3 still reads 活発的,
// followed by 大人しい+3. A change of 0 takes the first branch.
void Report::PersonalityLine() {
  const int64_t change = Pd(pd::kPendingResult);
  if (change < 1)
    Add(FormatString("ミオナの性格が %s (大人しい+%d) になりました。", PersonalityWord().c_str(), Show(-change)));
  else
    Add(FormatString("ミオナの性格が %s (活発的+%d) になりました。", PersonalityWord().c_str(), Show(change)));
}

// Compares whole numbers, so a gain that stays within the fraction gives no line: 12.3 plus 0.5 is
// still 12. The change shown is the one left after the cap, so 998.6 plus 5 reads 999 (+1).
void Report::AbilityLine(int ability) {
  const float score = Score(ability);
  const int64_t before = Truncate(score);
  const int64_t after = Clamp(Truncate(static_cast<double>(score + PdFloat(pd::kPendingAbilityGains + ability))), 0, 999);
  if (after == before) return;
  // A negative number prints its own minus sign, so only the rising form has a plus in its format.
  const char* format = after - before < 1 ? "\nミオナの%s能力値が %d (%d) になりました。" : "\nミオナの%s能力値が %d (+%d) になりました。";
  Add(FormatString(format, kAbilityWords[ability], Show(after), Show(after - before)));
}

void Report::GrowthLine() {
  Add(FormatString("\nミオナの成長が %d (+1) になりました。", Show(std::min<int64_t>(Pd(pd::kGrowth) + 1, 200))));
}

// Takes the projected level and rating, and writes a line only when their grade differs from the
// friend's present one. The grade indexes kGradeWords directly, so it must lie in 0 to 7.
void Report::GradeLineIfChanged(int f, int64_t level, int64_t rating) {
  const int grade = m_Params.GetReportGrade(f, Show(level), Show(rating));
  if (grade != m_Params.GetGradeOfKind(f))
    Add(FormatString("\n%sとの親密度が%sになりました。", kFriendNames[f], kGradeWords[grade]));
}

// value is the part of the job value below 100 plus the gain, so reaching 100 means a new hundred
// was entered: a stored 340 with a gain of 65 gives 105.
void Report::WorkAbilityLine(int64_t value) {
  const int level = m_Params.GetLevel400();
  // A negative ability gives a level below 1, which has no letter.
  if (value >= 100 && level >= 1 && level <= 4)
    Add(FormatString("\nネリクの仕事能力が %s になりました。", kWorkLetters[level]));
}

// The fee depends on the money held. For happening 3, 80 pays 75 and 74 pays half, 37; for
// happening 4, 49 pays 35 percent, cut to 17. With no money, or for other happenings, the fee is 0
// and no line is written.
void Report::FeeLine() {
  const int64_t money = Pd(pd::kMoney);
  int64_t fee = 0;
  switch (Pd(pd::kHappening)) {
    case 3:
      fee = money >= 75 ? 75 : (money >= 2 ? money / 2 : (money == 1 ? 1 : 0));
      break;
    case 4:
      fee = money >= 50 ? 50 : (money >= 2 ? Truncate(static_cast<double>(money) * 0.35) : (money == 1 ? 1 : 0));
      break;
    default:
      break;
  }
  if (fee > 0) Add(FormatString("\n今回の診察費 %d を支払いました。", Show(fee)));
}

void Report::LetterLines() {
  // The group and level live on the event record, so without one there is nothing to tell, even
  // for the pair (23, 1).
  if (m_Running == nullptr || Pd(pd::kEventCategory) != 23 || Pd(pd::kEventNumber) != 1) return;
  const int group = m_Running->letterGroup;
  const int64_t level = m_Running->letterLevel;
  if (group == 0) return;
  if (group != 2 && group != 3) {
    Add("今回、自給自足は変化しませんでした。");
    return;
  }
  // A level of 0 or less is a failure; happenings 5 to 8, the visitors, get a text that blames the
  // seasonal event.
  if (level <= 0) {
    const int64_t kind = Pd(pd::kHappening);
    Add(kind >= 5 && kind <= 8 ? "季節イベントの影響で、ミオナの仕事は失敗し、自給自足は変化しませんでした。"
                               : "ミオナの仕事は失敗し、自給自足は変化しませんでした。");
    return;
  }
  Add(Pd(pd::kLetterFavourite) != 0 ? "ミオナの得意な仕事だったので、自給自足が 2 上昇しました。"
                                  : "ミオナの仕事が成功し、自給自足が 1 上昇しました。");
  if (Pd(pd::kLetterHelp) != 0)
    Add(Pd(pd::kLetterTopic) == 3 ? "\nみんなの協力のおかげで、さらに効率が上がり、自給自足が 2 上昇しました。"
                                : "\n友達の協力のおかげで、さらに効率が上がり、自給自足が 1 上昇しました。");
  // The total is taken from the record's level, not added up from the lines above, and is capped
  // at 200: a stored 199 with level 3 reads 200 (+3).
  if (level >= 2)
    Add(FormatString("\n合計で自給自足 %d (+%d) になりました。", Show(std::min<int64_t>(level + m_Params.GetClamped200(), 200)),
                     Show(level)));
}

// The value and the change are passed separately because experience shows only its last two digits
// beside the full change.
void Report::ChangeLine(int f, const char* what, int64_t shown, int64_t change) {
  const char* format = change < 1 ? "%sの%sが %d (%d) になりました。" : "%sの%sが %d (+%d) になりました。";
  AddLine(FormatString(format, kFriendNames[f], what, Show(shown), Show(change)));
}

// Foretells the effect of the event's set-flags on abilities, self-sufficiency, friend ratings and
// friend experience; other targets are passed over. It uses AddLine because any of these lines may
// be the first.
void Report::SetFlagLines() {
  if (m_Running == nullptr) return;
  for (const EventSetFlag& s : m_Running->setFlags) {
    // Only a parameter on the left with a constant on the right can be reported; the constant is
    // then used as the amount to add.
    if (s.leftIsConstant != 0 || s.rightIsConstant == 0) continue;
    const int64_t c = s.right1;
    const int category = s.left1, index = s.left2;
    if (category == 100 && index >= 3 && index <= 7) {
      // For example, [100-5]+=4 gives ability 2, kArt.
      const int ability = index - 3;
      const float score = Score(ability);
      const int64_t before = Truncate(score);
      const int64_t after = Clamp(Truncate(static_cast<double>(score) + static_cast<double>(c)), 0, 999);
      if (after == before) continue;
      const char* format = after - before < 1 ? "ミオナの%s能力値が %d (%d) になりました。" : "ミオナの%s能力値が %d (+%d) になりました。";
      AddLine(FormatString(format, kAbilityWords[ability], Show(after), Show(after - before)));
    } else if (category == 100 && index == 12) {
      AddLine(FormatString("設備が完成し、自給自足が %d (+%d) になりました。",
                           Show(std::min<int64_t>(c + m_Params.GetClamped200(), 200)), Show(c)));
    } else if (category == 106 && index >= 12 && index <= 15) {
      const int f = index - 12;
      // The clamp comes before the comparison, so a rating of 98 with +5 reads 100 (+2), and one
      // already at 100 gives no line.
      const int64_t before = Pd(pd::kFriendRating + f), after = Clamp(before + c, 0, 100);
      if (after == before) continue;
      ChangeLine(f, "恩義", after, after - before);
      // Only the rating moves here, so the friend's present level is passed on.
      GradeLineIfChanged(f, m_Params.GetExperienceLevel(f), after);
    } else if (category == 106 && index >= 32 && index <= 35) {
      const int f = index - 32;
      // The hundreds of the experience are the level and the rest is the displayed value: 195 plus
      // 10 is 205, shown as 5 (+10), with level 2.
      const int64_t before = Pd(pd::kFriendExperience + f), after = Clamp(before + c, 0, 999);
      if (after == before) continue;
      ChangeLine(f, "交流値", after % 100, after - before);
      const int64_t level = (before + c) / 100;
      if (level != m_Params.GetExperienceLevel(f)) LevelLine(f, level);
      GradeLineIfChanged(f, level, Pd(pd::kFriendRating + f));
    }
  }
}

std::string Report::Build(const std::string& scriptPath) {
  // Tested before the category, so this script has its fixed text whatever event is named. The
  // path must use backslashes to match; letter case does not matter.
  if (ToLowerSjis(scriptPath) == "scr\\category_000\\sc_000_002.txt")
    return "ハノンの商店で“買い物”が出来るようになりました。\nヨルネとの“交流”が出来るようになりました。";
  const int64_t category = Pd(pd::kEventCategory), number = Pd(pd::kEventNumber);
  switch (category) {
    case 6: {
      // Only the total is capped, so a stored 9990 with a gain of 20 reads 9999 (+20).
      const int64_t gain = Pd(pd::kWorkGain), total = std::min<int64_t>(Pd(pd::kWorkAmount) + gain, 9999);
      if (number == 0 || number == 4)
        Add(FormatString("今月の仕事量が %d (+%d) になりました。", Show(total), Show(gain)));
      else if (number >= 1 && number <= 3)
        Add(FormatString("%sの協力のおかげで、\n今月の仕事量が %d (+%d) になりました。",
                         kFriendNames[number - 1], Show(total), Show(gain)));
      break;
    }
    case 7: {
      // Number 0 is friend 3, as the modulo wraps round.
      const int f = static_cast<int>(((number - 1) % 4 + 4) % 4);
      const int64_t gain = Pd(pd::kExperienceGain + f), sum = Pd(pd::kFriendExperience + f) + gain;
      Add(kFriendNames[f]);
      // Capped before the remainder is taken: a sum of 1004 shows 99, not 4.
      Add(FormatString("との交流値が %d (+%d) になりました。", Show(std::min<int64_t>(sum, 999) % 100), Show(gain)));
      const int64_t level = sum / 100;
      if (level != m_Params.GetExperienceLevel(f)) LevelLine(f, level);
      GradeLineIfChanged(f, level, Pd(pd::kFriendRating + f));
      break;
    }
    case 11: {
      // Must come before f is formed, since f indexes both the name table and the rating gains.
      if (number < 1 || number > 4) break;
      const int f = static_cast<int>(number - 1);
      const int64_t r = Pd(pd::kRatingGain + f);
      if (r == 0)
        Add("ネリクはまだ見習いなので、\n上手に手伝うことが出来ませんでした。");
      else if (r == 1 || r == 2)
        Add(std::string(kFriendNames[f]) + "はネリクに対し多少感謝している");
      else if (r == 3 || r == 4)
        Add(std::string(kFriendNames[f]) + "はネリクに対し感謝している");
      else if (r == 5)
        Add(std::string(kFriendNames[f]) + "はネリクに対し非常に感謝している");
      break;
    }
    case 15: {
      // The hundreds are dropped first, so value can pass 100, as 95 plus 10 does; WorkAbilityLine
      // relies on that.
      const int64_t gain = Pd(pd::kTrainingGain), value = Pd(pd::kJobValue) % 100 + gain;
      if (number == 0 || number == 5) {
        Add(FormatString("ネリクの能力値が %d (+%d) になりました。", Show(value), Show(gain)));
        WorkAbilityLine(value);
      } else if (number >= 1 && number <= 4) {
        Add(FormatString("%sの協力のおかげで、\nネリクの能力値が %d (+%d) になりました。", kFriendNames[number - 1],
                         Show(value), Show(gain)));
        WorkAbilityLine(value);
      }
      break;
    }
    case 17:
      if (number == 0) {
        Add(FormatString("今回のバイト代 %d を受け取りました。", Show(Pd(pd::kJobPay))));
        // The penalty is negated for display, so a stored -3 reads as a drop of 3.
        Add(FormatString("\n屋敷の仕事をサボった為、評価が %d 低下しました。", Show(-Pd(pd::kJobPenalty))));
      } else if (number == 1) {
        // Works out the pay with one more job counted, and announces it only when it differs from
        // the present pay.
        const int next = m_Params.GetReportPartTimePay(Show(Pd(pd::kPartTimeJobs) + 1));
        if (next != Pd(pd::kJobPay)) Add(FormatString("ネリクのバイト代が、次回から %d に上がります。", next));
      }
      break;
    case 18:
      Add(FormatString("今回の食事で体力が %d (%d) 回復しました。", Show(Pd(pd::kMealRestore)),
                       Show(std::min<int64_t>(Pd(pd::kMealRestore) + Pd(pd::kActionPoints), 300))));
      break;
    case 21:
      // The word follows the mood after the letter: 35 plus 5 makes 40, the first value that reads
      // 感謝.
      Add(FormatString("今回の手紙でミオナの心境が %d (%s) 安定しました。", Show(Pd(pd::kPendingMood)),
                       Pd(pd::kPendingMood) + Pd(pd::kMood) > 39 ? "感謝" : "不満"));
      break;
    case 26:
      Add(FormatString("ミオナの性格が %s (大人しい+2) になりました。", PersonalityWord().c_str()));
      AbilityLine(kHousework);
      GrowthLine();
      break;
    case 28:
      // Must be tested before the wider range below, which contains 6 to 9; these numbers leave
      // out the sport line.
      if (number >= 6 && number <= 9) {
        PersonalityLine();
        for (int a : {kArt, kMusic, kReading}) AbilityLine(a);
        GrowthLine();
      } else if (number >= 0 && number <= 17) {
        PersonalityLine();
        for (int a : {kSport, kArt, kMusic, kReading}) AbilityLine(a);
        GrowthLine();
      }
      break;
    case 41:
      PersonalityLine();
      for (int a : {kSport, kArt, kMusic, kReading}) AbilityLine(a);
      GrowthLine();
      break;
    case 46:
      PersonalityLine();
      // The limit here is 20, not the 40 used for category 21.
      Add(Pd(pd::kPendingMood) + Pd(pd::kMood) < 20 ? "\nミオナはあなたに不満の気持ちを抱いています。"
                                               : "\nミオナはあなたに感謝の気持ちを抱いています。");
      AbilityLine(kHousework);
      GrowthLine();
      break;
    case 48: {
      const int64_t kind = Pd(pd::kHappening);
      // A happening outside 0 to 8 leaves the name blank instead of reading past the table.
      Add(std::string("ミオナの") + (kind >= 0 && kind <= 8 ? kHappeningNames[kind] : "") + "が治りました。");
      FeeLine();
      break;
    }
    default:
      // The letter text goes first; the set-flag lines then put their own break before themselves
      // if it wrote anything.
      LetterLines();
      SetFlagLines();
      break;
  }
  return m_Text;
}

}  // namespace

// The Report is a temporary that lives for this one statement, so its borrowed references cannot
// outlast the arguments.
TalkRecord BuildResultReport(const CPlayData& playData, const EventRecord* running, const std::string& scriptPath) {
  TalkRecord record;
  record.text = Report(playData, running).Build(scriptPath);
  return record;
}

TalkRecord CurrentResultReport(CGameMain* game, const EventRecord* running, const std::string& scriptPath) {
  CMainGameScreen* screen = game != nullptr ? game->GetMainGameScreen() : nullptr;
  // Without a game or a main game screen the caller gets a default record. Past this point the
  // screen's play data is dereferenced unchecked, so a screen must always have some.
  if (screen == nullptr) return TalkRecord();
  return BuildResultReport(*screen->GetPlayData(), running, scriptPath);
}
