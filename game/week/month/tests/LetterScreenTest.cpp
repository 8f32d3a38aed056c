/*
 * Drives a CLetterScreen frame by frame over the sample events and letter table, and checks the
 * steps it passes, the scripts it asks its owner to play and the play data it leaves. A test marks
 * a letter read or swaps the events before Start, because the letter and its first step are
 * settled there. Space presses page the screen on until step 21, where Answer splits the path: 0
 * replays the scene, 1 applies the results alone.
 */
#include "game/week/month/LetterScreen.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/scenario/talk/TalkScene.h"
#include "game/week/events/ResultReport.h"
#include "game/week/month/LetterTable.h"
#include "game/week/month/tests/MonthTestSupport.h"
#include "tools/sample-data/lib/SampleEvents.h"

namespace {

// The sample's letters: 2300 is the fixed first letter (group 0, so a second one follows);
// its picture and voice come from the sample letter table.
constexpr char kFirstPicture[] = "obj\\letter\\l000_000.bmp";
// The key [1-1] the sample's first letter asks for and sets.
constexpr ParamKey kFirstLetterKey{1, 1};

class LetterTest : public monthtest::MonthTest {
 protected:
  // The fixed seed keeps random draws the same from run to run. A failed ASSERT here makes gtest
  // skip the test body, so no test runs on a half-loaded letter table.
  void SetUp() override {
    MonthTest::SetUp();
    Events(sampledata::SampleEventCsv());
    table_.SeedRandom(7);
    const std::string csv = sampledata::SampleLetterCsv();
    ASSERT_TRUE(letters_.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size())));
  }
  // Owner and table go in before Start, which already chooses the letter and its first step: 0
  // when the table has a picture for it, 100 when it has none.
  std::unique_ptr<CLetterScreen> Started() {
    auto letter = std::make_unique<CLetterScreen>();
    letter->SetOwner(screen_.get());
    letter->SetLetterTable(&letters_);
    letter->Start();
    return letter;
  }
  // Presses space on frames 0, 3, 6 and so on, and looks at the step after each frame. It returns
  // true at once when the letter already stands there, and false after limit frames instead of
  // hanging; the default 600 gives 200 presses.
  bool RunToStep(CLetterScreen& letter, int step, int limit = 600) {
    for (int i = 0; i < limit && letter.GetStep() != step; ++i) {
      if (i % 3 == 0) host_.Press(0x20);
      Frames(letter, 1);
    }
    return letter.GetStep() == step;
  }
  // Cuts the folder off each recorded script: scr\category_023\sc_023_000.txt becomes
  // sc_023_000.txt. Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole
  // path is kept.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const std::string& path : screen_->scripts) names.push_back(path.substr(path.rfind('\\') + 1));
    return names;
  }
  bool SoundCallHas(const std::string& text) const {
    for (const std::string& call : host_.SoundCalls())
      if (call.find(text) != std::string::npos) return true;
    return false;
  }

  // Every step the screen passes through, in order, until it rests on last; at the question it
  // gives answer.
  std::vector<int> StepsTo(CLetterScreen& letter, int last, int answer) {
    std::vector<int> steps{letter.GetStep()};
    for (int i = 0; i < 3000 && letter.GetStep() != last; ++i) {
      if (i % 3 == 0) host_.Press(0x20);
      Frames(letter, 1);
      if (letter.GetStep() != steps.back()) steps.push_back(letter.GetStep());
      if (letter.GetStep() == 21) {
        // Answer changes the step at once, outside a frame. Noting it here keeps 22 or 23 in the
        // list even if the next frame moves on, and makes steps.back() current so the check above
        // does not add it twice.
        letter.Answer(answer);
        steps.push_back(letter.GetStep());
      }
    }
    return steps;
  }

  CLetterTable letters_;
};

TEST_F(LetterTest, AnUnreadLetterIsShownReadAloudPlayedAndFollowedByASecondPick) {
  auto letter = Started();
  EXPECT_EQ(letter->GetLetterId(), 2300);
  EXPECT_EQ(letter->GetPicture(), kFirstPicture);
  EXPECT_EQ(letter->GetVoices(), (std::vector<std::string>{"voice\\lt_000.ogg"}));
  EXPECT_EQ(letter->GetStep(), 0);
  ASSERT_TRUE(RunToStep(*letter, 6));
  EXPECT_TRUE(SoundCallHas("lt_000")) << "the voice list is handed to the voice channel";
  pressEvery_ = 3;
  ASSERT_TRUE(RunToFlow(*letter));
  EXPECT_EQ(letter->GetStep(), 53);
  ASSERT_GE(Played().size(), 1u);
  EXPECT_EQ(Played()[0], "sc_023_000.txt");
  EXPECT_TRUE(Params().IsLetterRead(kFirstPicture));
  EXPECT_EQ(Data().GetInt(pd::kSecondLetter), 0) << "cleared when the screen leaves";
  // The second pick asked for the letter pair again, with the fixed letter left out.
  EXPECT_EQ(Data().GetInt(pd::kEventCategory), 23);
  EXPECT_EQ(Data().GetInt(pd::kEventNumber), 1);
  for (size_t i = 1; i < Played().size(); ++i) EXPECT_NE(Played()[i], "sc_023_000.txt");
}

TEST_F(LetterTest, ALetterWithTwoVoicesReadsBothInTurn) {
  // The sample's two-voice letter as the week's fixed letter.
  Events("l,2301,23,1,0,category_023,sc_023_001,0,0,,,,,,0,0,0\r\n");
  auto letter = Started();
  ASSERT_EQ(letter->GetLetterId(), 2301);
  ASSERT_TRUE(RunToStep(*letter, 5));
  // The sound records lie in one flat array, kSoundChannels to a group, so this index is the first
  // channel of the voice group. Both voices share that one record, with a newline after each name,
  // the last included.
  const TalkSoundRecord& voice = Talk().GetState().sounds[CTalkScene::kVoiceGroup * CTalkScene::kSoundChannels];
  EXPECT_EQ(voice.isList, 1);
  EXPECT_EQ(voice.fileName, "voice\\lt_001a.ogg\nvoice\\lt_001b.ogg\n");
  EXPECT_TRUE(SoundCallHas("lt_001b")) << "both files are on the voice channel's list";
}

TEST_F(LetterTest, AReadLetterAsksAndButtonOneShowsOnlyItsResult) {
  Params().AddReadLetter(kFirstPicture);
  auto letter = Started();
  ASSERT_TRUE(RunToStep(*letter, 21));
  EXPECT_TRUE(letter->GetDialog().IsOpen());
  EXPECT_EQ(letter->GetDialog().GetKind(), CLetterScreen::kDialogKind);
  letter->Answer(1);
  EXPECT_EQ(letter->GetStep(), 23);
  ASSERT_TRUE(RunToFlow(*letter));
  EXPECT_TRUE(Played().empty()) << "no scene plays";
  EXPECT_EQ(Params().m_Strings, (std::vector<std::string>{kFirstPicture})) << "not added again";
  // The fixed letter's set-flag [1-1]=1 applied as the runner would after its script.
  EXPECT_EQ(Params().Get(kFirstLetterKey), 1);
  EXPECT_EQ(screen_->GetCurrentEvent(), nullptr);
  EXPECT_EQ(Data().GetInt(pd::kEventCategory), 0);
  EXPECT_EQ(Data().GetInt(pd::kEventNumber), 0);
}

TEST_F(LetterTest, AReadLettersResultsOnlyShowTheResultTextOfTheLetterItNames) {
  // The fixed letter raises the first friend's rating; nothing in the play data says an event
  // runs, so only the letter the screen names can give the text.
  Events("l,2300,23,1,0,category_023,sc_023_000,0,0,,[106-12]+=5,,,,0,0,0\r\n");
  TalkSceneHooks hooks;
  hooks.resultReport = CurrentResultReport;
  CTalkScene::InstallHooks(hooks);
  // The hooks are installed for the class, not for one scene, so they would outlast this test. The
  // destructor takes them out even when a failed ASSERT returns early.
  struct Uninstall {
    ~Uninstall() { CTalkScene::InstallHooks(TalkSceneHooks{}); }
  } uninstall;
  Params().AddReadLetter(kFirstPicture);
  auto letter = Started();
  ASSERT_TRUE(RunToStep(*letter, 21));
  letter->Answer(1);
  // As the screen's adapter runs it: the letter moves on only in frames the talk scene, paging
  // the report, did not take.
  const std::string before = Talk().GetState().message.text;
  std::string shown;
  for (int i = 0; i < 2000 && letter->GetStep() != 46; ++i) {
    if (i % 3 == 0) host_.Press(0x20);
    host_.Step();
    if (!Talk().UpdateFrame()) letter->Update();
    const CScriptState& state = Talk().GetState();
    // Comparing with the text from before the report keeps an old message from passing as the
    // result; the last new text shown while the report is active is what remains.
    if (state.reportActive != 0 && state.message.text != before) shown = state.message.text;
  }
  EXPECT_EQ(shown, "サフィラの恩義が 5 (+5) になりました。");
  pressEvery_ = 3;
  ASSERT_TRUE(RunToFlow(*letter));
  EXPECT_TRUE(Played().empty()) << "no scene plays";
  // The rating starts at 0, so one +=5 gives 5, as in the text's 5 (+5); a second application
  // would give 10.
  EXPECT_EQ(Data().GetInt(pd::kFriendRating), 5) << "the set-flag applied once, after its text";
  EXPECT_EQ(screen_->GetCurrentEvent(), nullptr);
}

TEST_F(LetterTest, AReadLetterReplayedPlaysItsSceneWithoutAddingItTwice) {
  Params().AddReadLetter(kFirstPicture);
  auto letter = Started();
  ASSERT_TRUE(RunToStep(*letter, 21));
  letter->Answer(0);
  EXPECT_EQ(letter->GetStep(), 22);
  pressEvery_ = 3;
  ASSERT_TRUE(RunToFlow(*letter));
  ASSERT_GE(Played().size(), 1u);
  EXPECT_EQ(Played()[0], "sc_023_000.txt");
  EXPECT_EQ(Params().m_Strings, (std::vector<std::string>{kFirstPicture}));
}

TEST_F(LetterTest, ALetterWithoutAPictureIsAPlainEvent) {
  // The event is still 2300; it is the table without rows that leaves it no picture.
  CLetterTable empty;
  auto letter = std::make_unique<CLetterScreen>();
  letter->SetOwner(screen_.get());
  letter->SetLetterTable(&empty);
  letter->Start();
  EXPECT_EQ(letter->GetStep(), 100);
  ASSERT_TRUE(RunToFlow(*letter));
  EXPECT_EQ(letter->GetStep(), 105);
  ASSERT_GE(Played().size(), 1u);
  EXPECT_EQ(Played()[0], "sc_023_000.txt");
  EXPECT_TRUE(Params().m_Strings.empty()) << "only a letter's picture is recorded as read";
  EXPECT_EQ(Data().GetInt(pd::kSecondLetter), 0);
}

TEST_F(LetterTest, WithoutALetterEventTheScreenLeavesAtOnce) {
  Events("");
  auto letter = Started();
  EXPECT_EQ(letter->GetStep(), -1);
  EXPECT_EQ(screen_->changes, (std::vector<CTestMainGameScreen::Change>{{0, 0, 0}}));
  Frames(*letter, 5);
  EXPECT_EQ(screen_->changes.size(), 1u);
}

TEST_F(LetterTest, ASaveInTheQuestionComesBackWithItOpenAndTheSavedLetter) {
  auto letter = Started();
  // The keys are written after Start, so LoadState has to replace the running letter 2300 with
  // 2308 and find the picture and voices again from that id.
  Data().SetInt(pd::kLetterStep, 21);
  Data().SetInt(pd::kLetterId, 2308);
  letter->LoadState(&Data());
  EXPECT_EQ(letter->GetStep(), 21);
  EXPECT_EQ(letter->GetDialog().GetState(), CConfirmDialog::kOpen);
  EXPECT_EQ(letter->GetLetterId(), 2308);
  EXPECT_EQ(letter->GetPicture(), "obj\\letter\\l000_008.bmp");
  EXPECT_EQ(letter->GetVoices(), (std::vector<std::string>{"voice\\lt_008a.ogg", "voice\\lt_008b.ogg"}));
  CPlayData saved;
  letter->SaveState(&saved);
  EXPECT_EQ(saved.GetInt(pd::kLetterStep), 21);
  EXPECT_EQ(saved.GetInt(pd::kLetterId), 2308);
}

TEST_F(LetterTest, ADamagedSaveRestartsTheLetterOrPlaysItAsAnEvent) {
  const struct {
    int step, id, resumed;
  } cases[] = {
      {8, 2308, 0},      // no such step: the letter from its start
      {-5, 2312, 100},   // no such step, a letter without a picture
      {5, 999, 100},     // no such letter: nothing to show
      {50, 999, 50},     // the fade to black needs no letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.id);
    auto letter = Started();
    Data().SetInt(pd::kLetterStep, c.step);
    Data().SetInt(pd::kLetterId, c.id);
    letter->LoadState(&Data());
    EXPECT_EQ(letter->GetStep(), c.resumed);
  }
  // Three cases resume at another step than the saved one (8 to 0, -5 to 100, 5 to 100), which
  // matches the three log lines; step 50 is resumed as saved.
  EXPECT_EQ(log_.CountFrom("CLetterScreen"), 3u);
}

// Each path through the letter, step by step, on a fresh game.
struct LetterPath {
  // Becomes part of the test's name through the lambda below, so it must be unique and hold only
  // letters, digits or underscores.
  const char* name;
  bool read, withTable;
  int answer;
  // The last entry is also where StepsTo stops, so it must not occur earlier in the path.
  std::vector<int> steps;
  friend void PrintTo(const LetterPath& path, std::ostream* os) { *os << path.name; }
};

class LetterPathTest : public LetterTest, public testing::WithParamInterface<LetterPath> {};

TEST_P(LetterPathTest, PassesItsStepsInOrder) {
  const LetterPath& path = GetParam();
  if (path.read) Params().AddReadLetter(kFirstPicture);
  CLetterTable empty;
  auto letter = std::make_unique<CLetterScreen>();
  letter->SetOwner(screen_.get());
  letter->SetLetterTable(path.withTable ? &letters_ : &empty);
  letter->Start();
  EXPECT_EQ(StepsTo(*letter, path.steps.back(), path.answer), path.steps);
}

// After step 7 an unread letter goes on to 30 and a read one to 20 and 21. Answer 0 then joins the
// unread path at 30, answer 1 takes 40 to 46, and both meet again at 50. Without a picture none of
// these steps occur.
INSTANTIATE_TEST_SUITE_P(
    Paths, LetterPathTest,
    testing::Values(
        LetterPath{"NewLetter", false, true, 0, {0, 1, 200, 201, 2, 3, 4, 5, 6, 7, 30, 31, 32, 33, 34, 50, 51, 52, 53}},
        LetterPath{"ReadLetterReplayed", true, true, 0,
                   {0, 1, 200, 201, 2, 3, 4, 5, 6, 7, 20, 21, 22, 30, 31, 32, 33, 34, 50, 51, 52, 53}},
        LetterPath{"ReadLetterResultsOnly", true, true, 1,
                   {0, 1, 200, 201, 2, 3, 4, 5, 6, 7, 20, 21, 23, 40, 41, 42, 43, 46, 50, 51, 52, 53}},
        LetterPath{"WithoutAPicture", false, false, 0, {100, 101, 102, 103, 104, 105}}),
    [](const testing::TestParamInfo<LetterPath>& info) { return std::string(info.param.name); });

}  // namespace
