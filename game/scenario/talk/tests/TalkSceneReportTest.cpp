// The result report pager: pages of three lines over a dimmed stage with the looping sounds at
// half volume, the window left as it was, and no report in a replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/scenario/window/TalkWindow.h"
#include "tools/sample-data/lib/SampleTalkCommands.h"

namespace {

using talkscenetest::TalkSceneTest;

using talkscenetest::kSpace;

// The hook below captures nothing and reads this text when the scene asks for a report, so a test
// can change the report between two calls of StartMonthReport() without installing the hook again.
std::string g_Report;

class TalkSceneReportTest : public TalkSceneTest {
 protected:
  void SetUp() override {
    TalkSceneTest::SetUp();
    TalkSceneHooks hooks;
    hooks.resultReport = [](CGameMain*, const EventRecord*, const std::string&) {
      TalkRecord record;
      record.text = g_Report;
      return record;
    };
    CTalkScene::InstallHooks(hooks);
  }
  void TearDown() override {
    // Hooks are installed on the class, not on one scene, so they outlive scene_. Putting back an
    // empty set keeps this report out of later tests.
    CTalkScene::InstallHooks(TalkSceneHooks{});
    g_Report.clear();
    TalkSceneTest::TearDown();
  }
  CTalkWindow& Talk() { return *scene_->GetTalkWindow(); }
  CScriptState& State() { return scene_->GetState(); }

  // Plays the report to its end, answering every page once it is whole; answers the pages.
  std::vector<std::string> PlayReport() {
    std::vector<std::string> pages;
    scene_->StartMonthReport();
    // The limit of 2000 frames turns a report that does not end into a failure of the check after
    // the loop, not a hang.
    for (int frame = 0; frame < 2000 && State().reportActive != 0; ++frame) {
      const bool whole = Talk().IsTextShown() && !Talk().IsTextAppearing() && !Talk().IsTextDisappearing();
      // A page stays whole for more than one frame, so its text is compared with the last one
      // recorded to answer it once. This works because each page's text runs from its first line
      // to the end of the report, which makes neighbouring pages differ.
      if (whole && (pages.empty() || pages.back() != State().message.text)) {
        pages.push_back(State().message.text);
        EXPECT_TRUE(Frame({kSpace}));
      } else {
        EXPECT_TRUE(Frame()) << "the script waits while the report pages";
      }
    }
    EXPECT_EQ(State().reportActive, 0);
    return pages;
  }
};

TEST_F(TalkSceneReportTest, AReportIsPagedThreeLinesAPageStartingAtLinesOneFourAndSeven) {
  const std::vector<std::string> reports = sampledata::SampleReportTexts();
  const size_t expectedPages[] = {1, 2, 3};
  for (size_t r = 0; r < reports.size(); ++r) {
    SCOPED_TRACE(r);
    g_Report = reports[r];
    const std::vector<std::string> pages = PlayReport();
    ASSERT_EQ(pages.size(), expectedPages[r]);
    for (size_t p = 0; p < pages.size(); ++p)
      EXPECT_EQ(pages[p], g_Report.substr(CTalkScene::LineStart(g_Report, static_cast<int>(3 * p + 1))));
  }
  // All three reports play in one scene and its log adds up: 1 + 2 + 3 pages.
  EXPECT_EQ(Talk().GetLogCount(), 6) << "every page is logged as a line";
}

TEST_F(TalkSceneReportTest, TheWindowIsLeftAsItWasAndTheLoopingSoundsComeBackToTheirVolume) {
  scene_->SetSoundFile(0, 2, "bgm\\bgm01.ogg");
  // Half of 80 is the 40 the fade down must reach; the second fade goes back to 80. The effect
  // below would go from 90 to 45 if it were taken for a loop.
  scene_->SetSoundVolume(0, 2, 80);
  scene_->PlaySound(0, 2, 0, 0);
  scene_->SetSoundFile(1, 0, "se\\se01.ogg");
  scene_->SetSoundVolume(1, 0, 90);
  scene_->PlaySound(1, 0, 1, 0);  // played once: not a loop
  g_Report = sampledata::SampleReportTexts()[0];
  host_->Sounds().ClearCalls();
  PlayReport();
  EXPECT_TRUE(Called("SetVolumeFade 0 2 40 300"));
  EXPECT_TRUE(Called("SetVolumeFade 0 2 80 300"));
  EXPECT_FALSE(Called("SetVolumeFade 1 0 45 300"));
  Frames(30);
  EXPECT_FALSE(Talk().IsWindowShown()) << "hidden before the report, hidden after it";

  scene_->ShowMessageWindow();
  // Lets the window finish coming up, so that the second report starts from a shown one.
  Frames(25);
  PlayReport();
  Frames(30);
  EXPECT_TRUE(Talk().IsWindowShown()) << "shown before, shown after";
}

TEST_F(TalkSceneReportTest, NoReportInAReplayOrWhenTheTextIsEmpty) {
  g_Report = sampledata::SampleReportTexts()[1];
  scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, true);
  scene_->StartMonthReport();
  EXPECT_EQ(State().reportActive, 0);
  EXPECT_FALSE(scene_->StepReport());

  scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
  g_Report.clear();
  scene_->StartMonthReport();
  EXPECT_EQ(State().reportActive, 0);
  CTalkScene::InstallHooks(TalkSceneHooks{});
  scene_->StartMonthReport();
  EXPECT_EQ(State().reportActive, 0) << "no report without the week cycle's hook";
}

TEST_F(TalkSceneReportTest, AStepNoPageLeadsToEndsTheReportInsteadOfHoldingTheScript) {
  for (int step : {7, 8, 9, 14, -1}) {
    // The state is written directly, without StartMonthReport(), and a single frame has to clear
    // it.
    State().reportActive = 1;
    State().reportStep = step;
    Frame();
    EXPECT_EQ(State().reportActive, 0) << step;
  }
}

TEST(TalkSceneReportLines, ALineFeedStartsALineUnlessItEndsADoubleByteCharacter) {
  struct Case {
    std::string text;
    int lines;
    size_t fourth;
  } cases[] = {
      {"", 1, 0},
      {"a", 1, 1},
      {"a\nb\nc", 3, 5},
      {"a\nb\nc\nd", 4, 6},
      {"a\nb\nc\n", 4, 6},
      {"\x81\n\nb\nc\nd", 4, 7},  // the first line feed is the second byte of a character
      {"\x82\xa0\n\x82\xa2\n\x82\xa4\n\x82\xa6", 4, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CTalkScene::CountLines(c.text), c.lines) << c.text;
    EXPECT_EQ(CTalkScene::LineStart(c.text, 4), c.fourth) << c.text;
    EXPECT_EQ(CTalkScene::LineStart(c.text, 1), 0u);
  }
}

}  // namespace
