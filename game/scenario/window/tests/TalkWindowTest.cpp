/*
 * Drives CTalkWindow frame by frame without a screen and checks the order in which window, text,
 * balloons and message log give way to one another. Requests are recorded at once and worked off
 * by later Update calls: the window comes in before its text and leaves after it. Script lines for
 * the window or a balloon also enter the log, which takes the place of the other texts while it is
 * open. Further tests cover refused balloon numbers, menu mode, rebuilding the parts and running
 * with no pictures at all. Many expected numbers are counts of Update calls, so a change in slide
 * or dim length shows up here.
 */
#include "game/scenario/window/TalkWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "game/scenario/window/tests/TalkTestSupport.h"

namespace {

using talktest::Line;
using talktest::PlainTalkTest;

class TalkWindowTest : public PlainTalkTest {
 protected:
  CTextSprite& Text() { return talk_->GetMessageText()->GetTextSprite(); }
  int WindowState() { return talk_->GetMessageWindow()->GetShownState(); }
  // The window up with a line shown whole.
  void ShowLine(const std::string& text) {
    // The window goes up first and the text is forced out whole, so a test can start from a
    // settled state with neither a slide nor a reveal running.
    talk_->ShowWindowNow();
    talk_->ShowMessage(Line("A", text));
    talk_->ShowTextNow();
    talk_->Update();
  }

  void SetUp() override {
    PlainTalkTest::SetUp();
    // Needs the base SetUp to have run, since the pictures must be in the current folder by then.
    talk_ = std::make_unique<CTalkWindow>(&host_, false);
    // Drops whatever setting up has logged, so tests count only the lines they cause themselves.
    log_.lines.clear();
  }

  // Holds a pointer to host_, which is a base class member and so is destroyed after this one.
  std::unique_ptr<CTalkWindow> talk_;
};

TEST_F(TalkWindowTest, AskingForTextSlidesTheWindowInFirstAndRevealsInTheFrameAfter) {
  talk_->ShowMessage(Line("A", "あいう"));
  talk_->RequestShowText();
  // These four already answer for the pending request: no Update has run, yet window and text
  // count as shown and on their way.
  EXPECT_TRUE(talk_->IsWindowShown());
  EXPECT_TRUE(talk_->IsWindowSliding());
  EXPECT_TRUE(talk_->IsTextShown());
  EXPECT_TRUE(talk_->IsTextAppearing());
  // The slide takes 20 updates and the text must stay hidden through all of them; the 21st starts
  // the reveal and uses up the request.
  for (int frame = 1; frame <= 20; ++frame) {
    talk_->Update();
    EXPECT_FALSE(Text().IsVisible()) << frame;
  }
  EXPECT_EQ(WindowState(), CMessageWindow::kShown);
  talk_->Update();
  EXPECT_TRUE(Text().IsAppearing());
  EXPECT_EQ(talk_->GetTextRequest(), CTalkWindow::kTextNone);
}

TEST_F(TalkWindowTest, HidingTheWindowTakesTheTextAwayFirst) {
  ShowLine("あいう");
  ASSERT_TRUE(Text().IsVisible());
  talk_->RequestHideWindow();
  EXPECT_EQ(talk_->GetTextRequest(), CTalkWindow::kTextVanish);
  EXPECT_TRUE(talk_->IsTextDisappearing());
  // The window looks at the text as it stands in this frame. It is still visible here, so the
  // slide starts only with the second Update.
  talk_->Update();
  EXPECT_EQ(WindowState(), CMessageWindow::kShown) << "the text was still on screen";
  talk_->Update();
  EXPECT_FALSE(Text().IsVisible());
  EXPECT_EQ(WindowState(), CMessageWindow::kDisappearing);
  // The Update that started the slide was its first step; these 19 complete the 20.
  for (int i = 0; i < 19; ++i) talk_->Update();
  EXPECT_FALSE(talk_->IsWindowShown());
}

TEST_F(TalkWindowTest, ASlideInAskedWhileSlidingOutWaitsUntilTheWindowIsGone) {
  ShowLine("あ");
  // With the text gone beforehand, the window starts sliding out on the very next Update instead
  // of the one after.
  talk_->HideTextNow();
  talk_->RequestHideWindow();
  talk_->Update();
  ASSERT_EQ(WindowState(), CMessageWindow::kDisappearing);
  talk_->RequestShowText();
  int frames = 0;
  // The limit turns a reveal that never comes into a failed count instead of an endless loop.
  while (!Text().IsAppearing() && frames < 100) {
    talk_->Update();
    ++frames;
  }
  // One of the 20 steps out was already taken above, which leaves 19. The full 20 in and one
  // update for the reveal make 40.
  EXPECT_EQ(frames, 19 + 20 + 1) << "out, in again, then the reveal";
}

TEST_F(TalkWindowTest, ABalloonHidesTheWindowTextAndDimsTheWindowUntilTheNextLine) {
  ShowLine("あいう");
  talk_->SetBalloonMessage(0, Line("B", "ふきだし"), 0);
  talk_->ShowBalloon(0);
  EXPECT_EQ(talk_->GetTextRequest(), CTalkWindow::kTextHideNow);
  EXPECT_TRUE(talk_->IsBalloonVisible(0));
  talk_->Update();
  EXPECT_FALSE(Text().IsVisible());
  // Together with the Update above this makes ten, over which the brightness falls from 100 to 50.
  for (int i = 1; i < 10; ++i) talk_->Update();
  EXPECT_EQ(talk_->GetMessageWindow()->GetDim(), 50);
  EXPECT_EQ(talk_->GetMessageWindow()->GetDimState(), CMessageWindow::kDimmed);

  talk_->ShowMessage(Line("A", "つぎ"));
  talk_->RequestShowText();
  talk_->Update();
  // Asking for the window's text turns the dimming round, and ten updates again cover the way back
  // to 100.
  EXPECT_EQ(talk_->GetMessageWindow()->GetDimState(), CMessageWindow::kBrightening);
  for (int i = 1; i < 10; ++i) talk_->Update();
  EXPECT_EQ(talk_->GetMessageWindow()->GetDim(), 100);
}

TEST(TalkWindowLines, BalloonLinesAreBracketedInTheLogUnlessTheyBringTheirOwn) {
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"abc", "「abc」"},
      {"一行目\n二行目", "「一行目\n　二行目」"},
      {"（心の声）", "（心の声）"},
      {"「もう」", "「もう」"},
      {"『題』", "『題』"},
      {"【強調】です", "【強調】です"},
      {"a", "「a」"},
      {"", "「」"},
      {"\n", "「\n　」"},
  };
  // The first character decides: a text opening with one of these brackets is kept as it is, even
  // if it does not end with one. Others are wrapped, and each line after the first gets a
  // full-width space so that it lines up behind the opening bracket. An empty text still gets its
  // pair.
  for (const auto& c : cases) EXPECT_EQ(CTalkWindow::BalloonLogText(c.text), c.logged) << c.text;
}

TEST(TalkWindowLines, NamesLoseTheirLenticularBracketsCharacterByCharacter) {
  const struct {
    const char* name;
    const char* cleaned;
  } cases[] = {
      {"【A】", "A"},
      {"A【B", "AB"},
      {"【】", ""},
      {"\x83\x81\x79", "\x83\x81\x79"},  // the bracket's bytes straddling two characters
      {"名\x81", "名\x81"},                // a lead byte cut off at the end stays
  };
  // Brackets go one by one, paired or not. The walk must step by whole characters: in Shift_JIS
  // 0x83 0x81 is one character, so the 0x81 0x79 found across its end is no bracket, though a
  // plain byte search would cut it out.
  for (const auto& c : cases) EXPECT_EQ(CTalkWindow::CleanName(c.name), c.cleaned) << c.name;
}

TEST_F(TalkWindowTest, ScriptLinesAreLoggedWithCleanNamesAndScreenLinesAreNot) {
  talk_->ShowMessage(Line("【A】", "本文"));
  EXPECT_EQ(talk_->GetMessageRecord().name, "A");
  ASSERT_EQ(talk_->GetLogCount(), 1);
  // Record 0 is the newest line, so the same index gives B after the next message.
  EXPECT_EQ(talk_->GetLogRecord(0)->name, "A");
  EXPECT_EQ(talk_->GetLogRecord(0)->text, "本文");

  talk_->SetBalloonMessage(3, Line("【B】", "【強調】の声"), 2);
  EXPECT_EQ(talk_->GetLogCount(), 2);
  EXPECT_EQ(talk_->GetLogRecord(0)->name, "B");
  EXPECT_EQ(talk_->GetBalloonRecord(3)->text, "【強調】の声");
  EXPECT_EQ(talk_->GetBalloon(3)->GetTextSprite().GetText(), "【強調】の声") << "brackets inside a text stay";
  EXPECT_EQ(talk_->GetBalloon(3)->GetFrameIndex(), 2);

  talk_->SetBalloonMessage(4, Line("C", "こんにちは"), 0);
  // Only the logged form has the added brackets; the sprite gets the text as it came.
  EXPECT_EQ(talk_->GetLogRecord(0)->text, "「こんにちは」");
  EXPECT_EQ(talk_->GetBalloon(4)->GetTextSprite().GetText(), "こんにちは") << "the balloon shows it bare";

  // These two setters put a line in place without logging it or cleaning its name, so the count
  // stays at the three lines shown before.
  talk_->SetMessage(Line("【D】", "画面から"));
  talk_->SetBalloonRecord(5, Line("【E】", "記録"), 1);
  EXPECT_EQ(talk_->GetLogCount(), 3);
  EXPECT_EQ(talk_->GetMessageRecord().name, "【D】");
  EXPECT_EQ(talk_->GetBalloonRecord(5)->name, "【E】");
  EXPECT_EQ(talk_->GetBalloonCount(), 11);
}

TEST_F(TalkWindowTest, TheLogOpensOverAShownWindowAndPagesWithinItsLines) {
  talk_->OpenLog();
  EXPECT_FALSE(talk_->IsLogOpen()) << "empty";
  for (const char* text : {"一", "二", "三"}) talk_->ShowMessage(Line("A", text));
  EXPECT_TRUE(talk_->HasOlderLogRecord());
  talk_->OpenLog();
  EXPECT_FALSE(talk_->IsLogOpen()) << "no window and no balloon";
  talk_->RequestShowWindow();
  talk_->OpenLog();
  EXPECT_FALSE(talk_->IsLogOpen()) << "the window is about to slide";
  // 20 updates finish the slide and one more goes past it; the log stays shut while a slide is
  // pending.
  for (int i = 0; i < 21; ++i) talk_->Update();
  talk_->OpenLog();
  ASSERT_TRUE(talk_->IsLogOpen());
  // The open log switches off the window's text and the parts under keys 0 and 10, but the window
  // itself stays on behind it.
  EXPECT_FALSE(talk_->GetPartList().IsEnabled(CTalkWindow::kTextKey));
  EXPECT_FALSE(talk_->GetPartList().IsEnabled(0));
  EXPECT_FALSE(talk_->GetPartList().IsEnabled(10));
  EXPECT_TRUE(talk_->GetPartList().IsEnabled(CTalkWindow::kWindowKey));
  EXPECT_EQ(talk_->GetShownLogRecord()->text, "三");
  EXPECT_TRUE(talk_->GetMessageLog()->GetTextSprite().IsVisible()) << "shown at once";

  // Opening starts at the newest line, so there is nothing newer to go to and the line shown
  // stays.
  talk_->LogNewer();
  EXPECT_EQ(talk_->GetShownLogRecord()->text, "三");
  EXPECT_FALSE(talk_->CanLogGoNewer());
  // Five steps over three lines: two of them move, the other three stop at the oldest.
  for (int i = 0; i < 5; ++i) talk_->LogOlder();
  EXPECT_EQ(talk_->GetShownLogRecord()->text, "一") << "stays on the oldest";
  EXPECT_FALSE(talk_->HasOlderLogRecord());
  EXPECT_TRUE(talk_->CanLogGoNewer());

  talk_->CloseLog();
  EXPECT_FALSE(talk_->IsLogOpen());
  EXPECT_EQ(talk_->GetShownLogRecord(), nullptr);
  EXPECT_TRUE(talk_->GetPartList().IsEnabled(CTalkWindow::kTextKey));
  EXPECT_TRUE(talk_->GetPartList().IsEnabled(4));
  EXPECT_FALSE(talk_->GetMessageLog()->GetNameImage().IsCreated());
  // Paging works only in an open log; it must not open a closed one.
  talk_->LogOlder();
  EXPECT_FALSE(talk_->IsLogOpen());
}

TEST_F(TalkWindowTest, ABalloonIndexFromOutsideTheElevenIsIgnoredWithOneLogLine) {
  // Valid numbers run from 0 to 10, so -1 and 11 are the nearest misses.
  for (int index : {-1, 11, 31, 32, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(index);
    const std::string suffix = "() 吹き出し番号が範囲外です[" + std::to_string(index) + "]";
    log_.lines.clear();
    talk_->SetBalloonMessage(index, Line("A", "x"), 0);
    talk_->ShowBalloon(index);
    EXPECT_FALSE(talk_->IsBalloonVisible(index));
    talk_->SetBalloonPosition(index, 1, 2);
    talk_->SetBalloonShowEffect(index, 3, 10);
    EXPECT_EQ(log_.Count("CTalkWindow::SetBalloonMessage" + suffix), 1u);
    EXPECT_EQ(log_.Count("CTalkWindow::ShowBalloon" + suffix), 1u);
    // One line for each of the five calls above, IsBalloonVisible included. The total also shows
    // that no call reports twice.
    EXPECT_EQ(log_.lines.size(), 5u);
    // The refusal comes before any side effect: nothing is logged as a message and the window's
    // text is not asked to hide.
    EXPECT_EQ(talk_->GetLogCount(), 0);
    EXPECT_EQ(talk_->GetTextRequest(), CTalkWindow::kTextNone);
    EXPECT_EQ(talk_->GetBalloonRecord(index), nullptr);
    EXPECT_EQ(talk_->GetBalloon(index), nullptr);
  }
  EXPECT_EQ(talk_->GetButton(17), nullptr);
  EXPECT_EQ(talk_->GetButton(-1), nullptr);
}

TEST_F(TalkWindowTest, ABalloonFrameOutsideTheStripIgnoresTheLineWithOneLogLine) {
  talk_->SetBalloonMessage(0, Line("A", "前"), 3);
  for (int frame : {-2, 9, 100, INT_MIN}) {
    SCOPED_TRACE(frame);
    log_.lines.clear();
    // A bad frame number refuses the whole line, not just the frame. The checks below still find
    // the first message's record, frame 3 and a single entry in the log.
    talk_->SetBalloonMessage(0, Line("B", "後"), frame);
    EXPECT_EQ(log_.Count("CTalkWindow::SetBalloonMessage() 吹き出しのコマ番号が範囲外です[" + std::to_string(frame) + "]"),
              1u);
    EXPECT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(talk_->GetLogCount(), 1);
    // The balloon's record keeps the bracketed form that went to the log, unlike its text sprite.
    EXPECT_EQ(talk_->GetBalloonRecord(0)->text, "「前」");
    EXPECT_EQ(talk_->GetBalloon(0)->GetFrameIndex(), 3);
  }
  // -1 is the one negative number accepted: the line is taken and logged, and the balloon is shown
  // without a frame.
  talk_->SetBalloonMessage(0, Line("B", "枠なし"), -1);
  EXPECT_FALSE(talk_->GetBalloon(0)->HasFrame());
  EXPECT_EQ(talk_->GetLogCount(), 2);
}

TEST_F(TalkWindowTest, MenuModeDarkensTheScreenAndHoldsTheBarUp) {
  talk_->SetMenuMode(true);
  EXPECT_TRUE(talk_->IsMenuMode());
  // The bar is up as soon as the mode is set, before any Update; the overlay is checked only after
  // one.
  EXPECT_EQ(talk_->GetMessageWindow()->GetBarValue(), 256);
  talk_->Update();
  EXPECT_TRUE(talk_->GetOverlay().IsVisible());
  // The sprite itself is fully opaque, so how dark the veil looks comes from its picture.
  EXPECT_EQ(talk_->GetOverlay().GetAlpha(), 255);
  ASSERT_NE(talk_->GetOverlay().GetImage(), nullptr);
  EXPECT_EQ(talk_->GetOverlay().GetImage()->GetSize(), (std::pair{16, 16}));
  talk_->SetMenuMode(false);
  EXPECT_FALSE(talk_->IsMenuMode());
  EXPECT_EQ(talk_->GetOverlay().GetImage(), nullptr);
}

TEST_F(TalkWindowTest, RebuildingStartsEveryLineAndTheLogAfresh) {
  ShowLine("あ");
  talk_->SetBalloonMessage(0, Line("B", "い"), 0);
  talk_->ShowBalloonNow(0);
  talk_->RebuildParts();
  EXPECT_EQ(talk_->GetLogCount(), 0);
  EXPECT_FALSE(talk_->IsWindowShown());
  EXPECT_FALSE(talk_->IsBalloonVisible(0));
  // The new balloon already has its strip, so a frame can be chosen without loading anything
  // again.
  EXPECT_TRUE(talk_->GetBalloon(0)->GetFrameCount() == 9);
  talk_->Update();
  talk_->Draw();
}

// Every pixel of a balloon's frame, row by row.
std::vector<D3DCOLOR> FramePixels(CTalkBalloon& balloon) {
  CImage& frame = balloon.GetFramePicture();
  const auto [width, height] = frame.GetSize();
  std::vector<D3DCOLOR> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(frame.GetPixel(x, y));
  return pixels;
}

TEST_F(TalkWindowTest, ARebuiltBalloonTakesItsOldFrameBackForTheSameIndexOnly) {
  CImage strip;
  ASSERT_TRUE(strip.LoadFile("obj\\f000_000.bmp", false, true));
  // Cuts the same frame with a separate balloon as a reference. The pixels are copied out before
  // that balloon goes.
  auto freshCut = [&](int frame) {
    CTalkBalloon balloon;
    balloon.SetFrameStrip(&strip, 9);
    EXPECT_TRUE(balloon.SetFrame(frame));
    return FramePixels(balloon);
  };
  // Balloons 0, 1 and 2 get frames 3, 4 and 5, which are the ones held for them after the rebuild.
  for (int i : {0, 1, 2}) talk_->SetBalloonMessage(i, Line("B", "い"), 3 + i);
  // Equal pixels could not tell the old picture from a new cut, so its address is kept, only to be
  // compared.
  IImage* const taken = talk_->GetBalloon(0)->GetFramePicture().GetImplementation();
  talk_->RebuildParts();
  for (int i : {0, 1, 2}) EXPECT_FALSE(talk_->GetBalloon(i)->HasFrame()) << "a rebuilt balloon starts without a frame";

  talk_->SetBalloonRecord(0, Line("B", "い"), 3);
  EXPECT_EQ(talk_->GetBalloon(0)->GetFramePicture().GetImplementation(), taken) << "the old frame, not a new cut";
  EXPECT_EQ(FramePixels(*talk_->GetBalloon(0)), freshCut(3));
  // The sprite must point at the rebuilt balloon's own picture, which has taken the old contents
  // over.
  EXPECT_EQ(talk_->GetBalloon(0)->GetShowSprite()->GetImage(), &talk_->GetBalloon(0)->GetFramePicture());
  // Another index is cut from the strip; so is the same index once the held frames are let go.
  talk_->SetBalloonRecord(1, Line("B", "い"), 7);
  EXPECT_EQ(FramePixels(*talk_->GetBalloon(1)), freshCut(7));
  talk_->DropHeldParts();
  // Frame 5 is the one balloon 2 had before, but the held picture has been dropped, so it must
  // come from the strip again.
  talk_->SetBalloonRecord(2, Line("B", "い"), 5);
  EXPECT_EQ(FramePixels(*talk_->GetBalloon(2)), freshCut(5));
  talk_->Update();
  talk_->Draw();
}

TEST(TalkWindowMissingPictures, TheWindowWorksWithoutItsPicturesAfterOneLineEach) {
  // Stands in the place of the sample folder, so the relative picture names find nothing.
  testsupport::TempDir empty;
  LogCapture log;
  talktest::FakeHost host;
  CTalkWindow talk(&host, false);
  EXPECT_EQ(log.CountFrom("CTalkWindow"), 2u);
  EXPECT_EQ(log.CountFrom("CMessageWindow"), 1u);
  // Beside the engine's one line for the first missing picture of the run.
  const size_t reported = log.lines.size();
  // Three lines come from the two classes. The engine's line appears only once per run and may
  // have been used up by an earlier test, hence an upper limit and not an exact count.
  EXPECT_LE(reported, 4u);
  talk.ShowMessage(Line("A", "あ"));
  talk.RequestShowText();
  // The same 20 updates of slide and one for the reveal as with pictures: the timing does not
  // depend on them.
  for (int i = 0; i < 21; ++i) talk.Update();
  EXPECT_TRUE(talk.GetMessageText()->GetTextSprite().IsAppearing());
  // Frame 4 is within range, so the line is accepted even though there is no strip to cut; the
  // balloon becomes visible with its text alone.
  talk.SetBalloonMessage(0, Line("B", "い"), 4);
  talk.ShowBalloon(0);
  talk.UpdateButtons(40, 580, true);
  talk.Update();
  EXPECT_TRUE(talk.IsBalloonVisible(0));
  EXPECT_FALSE(talk.GetBalloon(0)->HasFrame());
  talk.ShowWaitIcon();
  talk.ShowBalloonIcon(0);
  talk.Update();
  talk.Draw();
  // Covers all the updates and the draw since construction, so a missing picture must not be
  // reported again frame after frame.
  EXPECT_EQ(log.lines.size(), reported) << "nothing more is reported";
}

}  // namespace
