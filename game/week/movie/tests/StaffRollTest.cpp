// The staff roll on the headless host: the intro picture's shrink, the credits music, the pages'
// timing, the lines one after another, the fade at the end, cancelling and loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/movie/StaffRoll.h"
#include "game/week/movie/tests/TestOwner.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleMovie.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace {

using testsupport::kVkEscape;

class StaffRollTest : public ::testing::Test {
 protected:
  // The roll is already constructed when this runs, but the files only have to exist by the time a
  // test calls Start.
  void SetUp() override {
    sampledata::SampleDataWriter writer(dir_.Path());
    sampledata::AddStaffRollSamples(writer);
    writer.AddPlain("ev\\end.bmp", sampledata::MakeBmp24(640, 480, [](int x, int) { return x < 320 ? 0x804020u : 0x204080u; }));
    ASSERT_TRUE(writer.Write());
    // TestOwner hands this path out for layer key 100, the ending's last picture.
    owner_.layer100 = "ev\\end.bmp";
  }

  // One frame: the game's input, then the roll.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host_.Step();
      roll_.Update();
    }
  }

  // Compares whole strings, so counting "StopGroup 0 500" does not pick up the "StopGroup 0 3000"
  // that Start makes.
  int CountCalls(const std::string& call) {
    const auto& calls = host_.SoundCalls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  testsupport::TempDir dir_;
  // The order of these members matters: the owner takes the host's game and the roll takes the
  // owner, so each must be constructed after the one it uses and destroyed before it.
  CHeadlessGame host_;
  TestOwner owner_{&host_.Game()};
  CStaffRoll roll_{&owner_};
};

TEST_F(StaffRollTest, StartStopsEverySoundAndPlaysTheCreditsMusic) {
  roll_.Start();
  EXPECT_TRUE(owner_.hintSuppressed);
  for (int group = 0; group < 3; ++group) EXPECT_EQ(CountCalls("StopGroup " + std::to_string(group) + " 3000"), 1);
  EXPECT_EQ(CountCalls("OpenFile 0 11 bgm\\bgm_018.ogg"), 1);
  EXPECT_EQ(CountCalls("Play 0 11 0 4500 0"), 1) << "looping, faded in";
  // The table has ten entries: -1 for no page yet, the eight pages of the drawn order, and page 24
  // last.
  EXPECT_EQ(roll_.GetPageTable(0), -1);
  EXPECT_EQ(roll_.GetPageTable(9), 24);
  int drawn[8];
  for (int i = 0; i < 8; ++i) drawn[i] = roll_.GetPageTable(i + 1);
  bool known = false;
  // The order is drawn at random, so the test accepts whichever of the three it finds in entries 1
  // to 8.
  for (const auto& order : CStaffRoll::kPageOrders) known = known || std::equal(order, order + 8, drawn);
  EXPECT_TRUE(known) << "one of the three page orders";
}

TEST_F(StaffRollTest, TheEndingPictureShrinksToHalfItsWidthAtTheFrameOnceTheTransitionIsOver) {
  owner_.changing = true;
  roll_.Start();
  Frame(5);
  EXPECT_EQ(roll_.GetIntroStep(), 1) << "waits for the change into the roll";
  owner_.changing = false;
  Frame();
  EXPECT_EQ(roll_.GetIntroStep(), 2);
  Frame(160);
  EXPECT_EQ(roll_.GetIntroStep(), 3);
  // The scale counts 1024 as whole, so 512 makes the 640-pixel picture 320 wide.
  EXPECT_EQ(roll_.GetIntroScale(), 512);
  EXPECT_EQ(roll_.GetIntroX(), 40);
  EXPECT_EQ(roll_.GetIntroY(), 80);
  Frame();
  EXPECT_EQ(roll_.GetFrameState(), 1) << "the frame fades in over 60 updates, this one the first";
  // With the update before it this makes 59, still fading; the next one is the 60th and completes
  // the frame.
  Frame(58);
  EXPECT_EQ(roll_.GetFrameState(), 1);
  Frame();
  EXPECT_EQ(roll_.GetFrameState(), 2);
  Frame();
  EXPECT_EQ(roll_.GetLineState(), 100) << "the lines start once the frame is there";
  roll_.Draw();
}

TEST_F(StaffRollTest, WithoutAnEndingPictureTheScaleStaysWhole) {
  for (const char* path : {"", "ev\\missing.bmp"}) {
    owner_.layer100 = path;
    // A new roll for each path, one empty and one naming a file that does not exist, so that
    // neither case starts from the other's state.
    CStaffRoll roll(&owner_);
    roll.Start();
    // Longer than the shrink takes in the test above, so a scale that was going to change would
    // have done so.
    for (int i = 0; i < 170; ++i) roll.Update();
    EXPECT_EQ(roll.GetIntroScale(), 1024) << "'" << path << "'";
    roll.Draw();
  }
}

TEST_F(StaffRollTest, TheFirstPageShowsAtUpdate701AndEachNext551Later) {
  roll_.Start();
  Frame(700);
  EXPECT_EQ(roll_.GetPageIndex(), 0);
  EXPECT_EQ(roll_.GetPageState(0) + roll_.GetPageState(1), 0);
  Frame();
  EXPECT_EQ(roll_.GetPageIndex(), 1);
  EXPECT_EQ(roll_.GetPageState(roll_.GetCurrentPageSlot()), 1) << "fading in";
  Frame(120);
  EXPECT_EQ(roll_.GetPageState(roll_.GetCurrentPageSlot()), 2);
  // 120 + 430 = 550 updates since the first page came, so the second is due on the next one,
  // update 701 + 551 = 1252.
  Frame(430);
  EXPECT_EQ(roll_.GetPageIndex(), 1);
  Frame();
  EXPECT_EQ(roll_.GetPageIndex(), 2);
  roll_.Draw();
}

TEST_F(StaffRollTest, LinesFollowOneAnotherAndTheLastWaitsForTheSixteenthToLeave) {
  roll_.Start();
  bool lastStartedAlone = false;
  int frames = 0;
  // The limit of 8000 frames ends the test with a failure, not a hang, if the roll never reaches
  // state 155.
  for (; frames < 8000 && roll_.GetLineState() < 155; ++frames) {
    const int before = roll_.GetLineState();
    Frame();
    // Lines count from 0, so 17 is the last. State 151 can last for many frames and each
    // overwrites the flag; what remains is the frame that left 151.
    if (before == 151) lastStartedAlone = !roll_.IsLineActive(16) && roll_.IsLineActive(17);
    // Draws now and then, with the lines and pages at different stages, to exercise Draw; nothing
    // is checked about the picture.
    if (frames % 500 == 0) roll_.Draw();
  }
  EXPECT_EQ(roll_.GetLineState(), 155);
  EXPECT_TRUE(lastStartedAlone);
  EXPECT_EQ(owner_.fades, 1) << "one fade to the blank scene at the end";
  EXPECT_GT(frames, 3000);
}

TEST_F(StaffRollTest, CancelFadesTheMusicOutAndTheSceneToBlack) {
  roll_.Start();
  Frame(30);
  host_.Press(kVkEscape);
  Frame();
  EXPECT_EQ(CountCalls("StopGroup 0 500"), 1);
  EXPECT_EQ(owner_.fades, 1);
}

TEST_F(StaffRollTest, AGameLoadedDuringTheRollEndsIt) {
  roll_.Start();
  Frame(10);
  // Null will do here, as LoadState ignores its argument and only sets the state to 154; the next
  // update then starts the fade and moves on to 155.
  roll_.LoadState(nullptr);
  EXPECT_EQ(roll_.GetLineState(), 154);
  Frame();
  EXPECT_EQ(owner_.fades, 1);
  EXPECT_EQ(roll_.GetLineState(), 155);
}

}  // namespace
