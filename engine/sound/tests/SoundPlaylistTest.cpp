/*
 * Drives a playlist through opening, playing, pausing, shuffling, counted replays and fades. Two
 * clocks are moved by hand: StepAudio plays the sounds, and the fixture's timer runs the replays
 * and fades. The list moves to its next item only in Update, so a test steps the audio past an
 * item's end and then calls it. The last test uses real time instead, to run the timer's callbacks
 * against opening and closing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/sound/SoundPlaylistFade.h"
#include "engine/sound/tests/SoundFixture.h"

namespace {

class SoundPlaylistTest : public SoundFixture {
 protected:
  // The tests count on these lengths: a step is usually the item's length plus 10 ms, enough to
  // pass its end.
  void SetUp() override {
    SoundFixture::SetUp();
    WriteToneWave("a.wav", 500);
    WriteToneWave("b.wav", 700);
    WriteToneWave("c.wav", 300);
  }
};

TEST_F(SoundPlaylistTest, MissingFilesAreLeftOutInOrder) {
  const std::string names[] = {"a.wav", "missing.wav", "c.wav"};
  CSoundPlaylistFade list;
  ASSERT_TRUE(list.OpenList(3, names, false));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetItemName(0), "a.wav");
  EXPECT_EQ(list.GetItemName(1), "c.wav");
  // Only the files found count: 500 + 300 = 800 ms.
  EXPECT_EQ(list.GetLength(), 800);
  EXPECT_EQ(list.GetName(), "");
  const std::string none[] = {"missing.wav"};
  // With no file found the open fails, and the two items opened before can no longer be played
  // either.
  EXPECT_FALSE(list.OpenList(1, none, false));
  EXPECT_FALSE(list.Play(false, 0));
  EXPECT_FALSE(list.PlayCount(2, 0));
  EXPECT_FALSE(list.FadeOutStop(100));
  // Open makes a list of one.
  ASSERT_TRUE(list.Open("b.wav"));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetItemName(0), "b.wav");
}

TEST_F(SoundPlaylistTest, ItemsFollowEachOtherAndTheListEndsOrLoops) {
  const std::string names[] = {"a.wav", "b.wav"};
  CSoundPlaylistFade list;
  ASSERT_TRUE(list.OpenList(2, names, false));
  ASSERT_TRUE(list.Play(false, 300));
  EXPECT_TRUE(list.IsPlaying());
  EXPECT_EQ(list.GetPosition(), 300);
  // Started at 300 of 500 ms, the first item has 200 left, so 210 passes its end.
  StepAudio(210);
  list.Update();
  EXPECT_EQ(list.GetPosition(), 0);  // the second item starts at 0
  StepAudio(710);
  // The last item has run out, but the list counts as playing until Update notices.
  EXPECT_TRUE(list.IsPlaying());
  list.Update();  // after the last item of an unlooped list
  EXPECT_FALSE(list.IsPlaying());

  ASSERT_TRUE(list.Play(true, 0));
  EXPECT_TRUE(list.IsLooping());
  StepAudio(510);
  list.Update();
  StepAudio(710);
  list.Update();  // the first item again, at 0, in the same update
  EXPECT_TRUE(list.IsPlaying());
  EXPECT_EQ(list.GetPosition(), 0);
  StepAudio(100);
  EXPECT_EQ(list.GetPosition(), 100);
  ASSERT_TRUE(list.Stop());
  EXPECT_FALSE(list.IsPlaying());
  EXPECT_FALSE(list.IsLooping());
}

TEST_F(SoundPlaylistTest, PausedItemHoldsTheList) {
  const std::string names[] = {"a.wav", "b.wav"};
  CSoundPlaylistFade list;
  EXPECT_FALSE(list.Pause());
  ASSERT_TRUE(list.OpenList(2, names, false));
  EXPECT_FALSE(list.Pause());  // not playing
  EXPECT_EQ(list.GetPosition(), 0);
  ASSERT_TRUE(list.Play(false, 0));
  StepAudio(200);
  ASSERT_TRUE(list.Pause());
  StepAudio(1000);
  // A paused item is silent like an ended one; Update must not take it for ended and start the
  // next.
  list.Update();
  EXPECT_EQ(list.GetPosition(), 200);
  ASSERT_TRUE(list.Replay());
  StepAudio(100);
  EXPECT_EQ(list.GetPosition(), 300);
}

TEST_F(SoundPlaylistTest, ShuffledOrdersArePermutationsAndALoopKeepsItsOrder) {
  for (int i = 0; i < 5; ++i) WriteToneWave(std::string("s").append(std::to_string(i)).append(".wav"), 100);
  std::string names[5];
  for (int i = 0; i < 5; ++i) names[i] = std::string("s").append(std::to_string(i)).append(".wav");
  CSoundPlaylistFade list;
  ASSERT_TRUE(list.OpenList(5, names, true));
  std::vector<std::vector<int>> orders;
  for (int play = 0; play < 8; ++play) {
    ASSERT_TRUE(list.Play(true, 0));
    std::vector<int> order = list.GetOrder();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, an order must give each index once: nothing repeated, nothing left out.
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
    orders.push_back(order);
  }
  // Plays in a row draw fresh orders (eight equal ones would be a 1 in 120^7 chance).
  EXPECT_NE(std::count(orders.begin(), orders.end(), orders[0]), 8);
  // Five steps of 110 ms pass all five 100 ms items and bring the loop round to its first. Only a
  // new Play may draw another order.
  std::vector<int> before = list.GetOrder();
  for (int i = 0; i < 5; ++i) {
    StepAudio(110);
    list.Update();
  }
  EXPECT_EQ(list.GetOrder(), before);
  EXPECT_TRUE(list.IsPlaying());
}

TEST_F(SoundPlaylistTest, PlayCountReplaysTheWholeList) {
  const std::string names[] = {"a.wav", "c.wav"};
  CSoundPlaylistFade list;
  ASSERT_TRUE(list.OpenList(2, names, false));
  ASSERT_TRUE(list.PlayCount(2, 0));
  // The replay is due 20 ms before the list's full length: 500 + 300 - 20 = 780.
  EXPECT_EQ(timer_.FirstDelay(timer_.LastId()), 780u);
  StepAudio(510);
  list.Update();
  StepAudio(310);
  list.Update();  // the list has ended
  EXPECT_FALSE(list.IsPlaying());
  // The timer has stood still while the audio was stepped, so the second play starts only here. As
  // it is the last one, no timer stays behind.
  timer_.Advance(781);
  EXPECT_TRUE(list.IsPlaying());
  EXPECT_EQ(list.GetPosition(), 0);
  EXPECT_EQ(timer_.Live(), 0);
}

TEST_F(SoundPlaylistTest, LevelsReachEveryItem) {
  const std::string names[] = {"a.wav", "b.wav"};
  CSoundPlaylistFade list;
  ASSERT_TRUE(list.OpenList(2, names, false));
  ASSERT_TRUE(list.Play(false, 0));
  ASSERT_TRUE(list.SetVolumeLevel(440));
  ASSERT_TRUE(list.SetPanLevel(-250));
  // The levels were set while the first item played; after this step the second must carry them
  // too.
  StepAudio(510);
  list.Update();
  EXPECT_EQ(list.GetVolumeLevel(), 440);
  EXPECT_EQ(list.GetPanLevel(), -250);
  ASSERT_TRUE(list.FadeOutStop(150));
  timer_.Advance(160);
  EXPECT_FALSE(list.IsPlaying());
}

// The locked list's Close, Open and OpenList cancel the fades outside the list's lock, while
// the timer thread's callbacks take that lock: neither waits on the other.
class SoundPlaylistRealTimeTest : public SoundFixture {
 protected:
  // Without the hand-moved clocks the callbacks come in their own time, so the test sleeps instead
  // of advancing a timer.
  SoundPlaylistRealTimeTest() : SoundFixture(false) {}
};

TEST_F(SoundPlaylistRealTimeTest, OpeningWhileFadesRunDoesNotDeadlock) {
  WriteToneWave("a.wav", 200);
  WriteToneWave("b.wav", 100);
  const std::string names[] = {"a.wav", "b.wav"};
  CSoundPlaylistFade list;
  // The sleeps ask for at most 3 + 2 = 5 ms a round, so the 45 ms fades are normally still running
  // when the list is closed or opened again. The remainders by 2, 3 and 4 vary the timing,
  // repeating after 12 rounds.
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(list.OpenList(2, names, i % 2 == 0));
    list.PlayCount(2, 0);
    list.FadeVolume(i % 2 ? 900 : 100, 45);
    list.FadePan(i % 2 ? 300 : -300, 45);
    Sleep(i % 4);
    list.Update();
    if (i % 3 == 0) list.FadeOutStop(15);
    Sleep(i % 3);
    if (i % 2)
      list.Close();
    else
      list.Open("b.wav");
  }
  // Getting here is the result: a deadlock would hang the test rather than fail an expectation.
  SUCCEED();
}

}  // namespace
