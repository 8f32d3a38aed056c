/*
 * Drives a hint window through opening, scrolling, sorting, filtering, clicking and closing, and
 * checks its line parser and drag arithmetic on their own. The window takes its tab, scroll row,
 * sort and filter from four ints of the config, so a test writes these first, then opens the
 * window and steps its animation with Update calls. Sort and filter changes are written back to
 * the same ints. The expected row counts belong to the hint lists of the test data: 20 on tab 0, 4
 * on tab 2 and 14 on tab 3.
 */
#include "game/week/home/HintWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/ConfigData.h"
#include "game/week/home/tests/HomeTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using hometest::HomeTest;

// The four settings lie next to each other in the config, in this order.
constexpr int kTab = CHintWindow::kFirstSettingInt, kRow = kTab + 1, kSort = kTab + 2, kFilter = kTab + 3;

class HintWindowTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    window_ = std::make_unique<CHintWindow>();
    window_->SetOwner(&screen_);
  }
  int32_t& Setting(int n) { return host_.Config().m_VariantMasks[static_cast<size_t>(n)]; }
  // The settings have to be in place before Open, which reads them.
  void OpenOn(int tab, int row, int sort = 0, int filter = 0) {
    Setting(kTab) = tab;
    Setting(kRow) = row;
    Setting(kSort) = sort;
    Setting(kFilter) = filter;
    window_->Open();
  }
  // One Update is one frame; kAnimationFrames of them finish an opening or a closing.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) window_->Update();
  }

  std::unique_ptr<CHintWindow> window_;
};

TEST_F(HintWindowTest, AStoredRowIsClampedSoThatSixRowsShow) {
  // With 20 rows and six visible, the last scroll row is 20 - 6 = 14, so 17 is cut to 14.
  OpenOn(0, 17);
  ASSERT_EQ(window_->GetRowCount(), 20);
  EXPECT_EQ(window_->GetScrollRow(), 14);
  EXPECT_EQ(Setting(kRow), 17) << "the stored row stays what it was";
  EXPECT_EQ(window_->GetState(), CHintWindow::kOpening);
  for (int r = 0; r < CHintWindow::kVisibleRows; ++r) EXPECT_TRUE(window_->GetRowPicture(r).IsCreated()) << r;
  Frames(CHintWindow::kAnimationFrames);
  EXPECT_EQ(window_->GetState(), CHintWindow::kOpen);
  EXPECT_TRUE(window_->GetScrollButton(1).IsDisabled()) << "at the last rows";
  EXPECT_FALSE(window_->GetScrollButton(0).IsDisabled());
}

TEST_F(HintWindowTest, AShortListStaysAtTheTopWithTheDownButtonDisabled) {
  // Four rows are fewer than the six places, so 4 - 6 would be negative and the scroll row is held
  // at 0.
  OpenOn(2, 3);
  ASSERT_EQ(window_->GetRowCount(), 4);
  EXPECT_EQ(window_->GetScrollRow(), 0);
  window_->SetScrollRow(2);
  EXPECT_EQ(window_->GetScrollRow(), 0);
  Frames(1);
  EXPECT_TRUE(window_->GetScrollButton(0).IsDisabled());
  EXPECT_TRUE(window_->GetScrollButton(1).IsDisabled());
  // Places count from 0, so 4 is the first one past the four rows.
  EXPECT_FALSE(window_->GetRowPicture(4).IsCreated());
}

TEST_F(HintWindowTest, SortingByKeyKeepsFileOrderAmongEqualKeys) {
  OpenOn(0, 0, 1);
  ASSERT_EQ(window_->GetSortMode(), 1);
  for (int k = 1; k < window_->GetRowCount(); ++k) {
    const HintEntry* before = window_->GetListedEntry(k - 1);
    const HintEntry* after = window_->GetListedEntry(k);
    ASSERT_LE(before->sortKey, after->sortKey);
    // Equal keys must keep ascending file indices; comparing neighbours is enough to prove the
    // whole order.
    if (before->sortKey == after->sortKey) {
      EXPECT_LT(before->index, after->index) << k;
    }
  }
  window_->SetSortMode(0, true);
  for (int k = 0; k < window_->GetRowCount(); ++k) EXPECT_EQ(window_->GetListedEntry(k)->index, k);
  EXPECT_EQ(Setting(kSort), 0);
}

TEST_F(HintWindowTest, GroupedEventsCountAsSeenTogetherAndTheFilterHidesSeenOnes) {
  Params().MarkEventSeen(440);
  Params().MarkEventSeen(9005);
  OpenOn(0, 19);
  const HintEntry* grouped = window_->GetListedEntry(3);
  ASSERT_EQ(grouped->eventId, 50441);
  EXPECT_TRUE(grouped->seen) << "50441 counts as seen when 440 was";
  EXPECT_FALSE(window_->GetListedEntry(4)->seen);

  window_->SetFilter(true);
  // Two of the 20 entries count as seen, which leaves 18 and a last scroll row of 18 - 6 = 12.
  EXPECT_EQ(window_->GetRowCount(), 18);
  EXPECT_EQ(window_->GetScrollRow(), 12) << "the row is clamped to the shorter list";
  EXPECT_EQ(Setting(kFilter), 1);
}

TEST_F(HintWindowTest, SettingsFromADamagedConfigFallBackToTheDefaults) {
  // An unchecked tab would read cfg\hint(t+1).txt for any t.
  OpenOn(57, -4, 9, 3);
  EXPECT_EQ(window_->GetTab(), 0);
  EXPECT_EQ(window_->GetSortMode(), 0);
  EXPECT_EQ(window_->GetScrollRow(), 0);
  EXPECT_TRUE(window_->IsFilterOn());
  EXPECT_EQ(Setting(kTab), 0);
  EXPECT_EQ(Setting(kSort), 0);
  EXPECT_EQ(Setting(kFilter), 1);
}

TEST_F(HintWindowTest, DraggingTheThumbMovesByRowsEvenWhenRowsOutnumberPixels) {
  // 500 rows over a 368-pixel track: h / n is 0, so the old division would fail.
  EXPECT_EQ(CHintWindow::DragRow(10, 0, 500, 368), 10);
  // Multiplying before dividing keeps the movement: 50000 / 368 gives 135 rows, so row 145.
  EXPECT_EQ(CHintWindow::DragRow(10, 100, 500, 368), 10 + 100 * 500 / 368);
  // -140 / 368 truncates to 0, so a short drag upwards leaves the row alone.
  EXPECT_EQ(CHintWindow::DragRow(10, -7, 20, 368), 10);
  // A track of height 0 must not be divided by; the starting row comes back.
  EXPECT_EQ(CHintWindow::DragRow(10, 50, 20, 0), 10);
}

TEST_F(HintWindowTest, ARowClickOpensTheHintPanelWithThatEntryAndCloses) {
  OpenOn(1, 2);
  Frames(CHintWindow::kAnimationFrames);
  // ClickRow counts from the top visible row, so the entry clicked is the scroll row plus one.
  const HintEntry* entry = window_->GetListedEntry(window_->GetScrollRow() + 1);
  ASSERT_NE(entry, nullptr);
  // Copied before the click, since closing releases the entries and the pointer would dangle.
  const std::string picture = entry->picturePath;
  const int eventId = entry->eventId;
  window_->ClickRow(1);
  EXPECT_EQ(window_->GetState(), CHintWindow::kClosing);
  CTalkScene* talk = screen_.GetTalkScene();
  EXPECT_EQ(talk->GetState().hintPicture, picture);
  EXPECT_EQ(talk->GetState().hintEventId, eventId);
  EXPECT_TRUE(talk->GetHintPanel().IsOpen());
  Frames(CHintWindow::kAnimationFrames);
  EXPECT_EQ(window_->GetState(), CHintWindow::kClosed);
  EXPECT_EQ(window_->GetEntryCount(), 0) << "closing releases the entries";
}

TEST_F(HintWindowTest, OpeningWhileClosingStartsAgainAndTheTalkSceneOpensItThroughItsHook) {
  CTalkScene* talk = screen_.GetTalkScene();
  talk->SetHintWindowOpener([this] { window_->Open(); });
  Setting(kTab) = 3;
  talk->OpenHintWindow();
  EXPECT_EQ(window_->GetState(), CHintWindow::kOpening);
  EXPECT_EQ(window_->GetRowCount(), 14);
  Frames(CHintWindow::kAnimationFrames);
  window_->Close();
  // Only part of the closing has run, so the next open interrupts it; the count of 14 shows the
  // list is neither doubled nor left empty.
  Frames(3);
  talk->OpenHintWindow();
  EXPECT_EQ(window_->GetState(), CHintWindow::kOpening);
  EXPECT_EQ(window_->GetRowCount(), 14);
}

// A tab's file far longer than any story's hints (damaged, or another game's) keeps its first
// kMaxHintLines rows, with one line saying the rest were not read.
TEST_F(HintWindowTest, ALongHintFileKeepsItsFirstRowsAndSaysSo) {
  std::filesystem::create_directories("cfg");
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "pic" + std::to_string(i) + "," + std::to_string(440 + i) + ",0\r\n";
  testsupport::WriteFileBytes("cfg/hint6.txt", text);
  LogCapture log;
  ASSERT_TRUE(window_->LoadHintFile("cfg\\hint6.txt"));
  window_->SetFilter(false);
  EXPECT_EQ(window_->GetRowCount(), static_cast<int>(kMaxHintLines));
  EXPECT_TRUE(log.Has("CHintWindow::LoadHintFile() 行が多すぎるため1001行目以降を読みません <cfg\\hint6.txt>"));
}

TEST(HintLines, KeptLinesNeedAPictureAndNumbersMayBeMissing) {
  // Of these lines the comment, the blank one and the one whose first field is empty are dropped;
  // a leading comma does not let 12 move up as the picture. Spaces, commas and tabs all separate
  // fields.
  const std::string text = "// c\r\npic1 440 3 cu_0001\r\n\r\n  ,12, 4\r\npic2\r\npic3\t7\t-2\tv\r\n";
  const std::vector<HintLine> lines = ParseHintLines(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].picture, "pic1");
  EXPECT_EQ(lines[0].eventId, 440);
  EXPECT_EQ(lines[0].sortKey, 3);
  EXPECT_EQ(lines[0].voice, "cu_0001");
  EXPECT_EQ(lines[1].picture, "pic2");
  EXPECT_EQ(lines[1].eventId, 0);
  EXPECT_EQ(lines[2].sortKey, -2);
}

}  // namespace
