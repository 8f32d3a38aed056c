/*
 * Drives the date card through a fake host and checks its timing, the calls it makes on that host
 * and the pixels it draws. The plain suite sets the calendar, starts the card, steps Update while
 * flipping the host's flags, and reads the call log back. The screen suite draws a single frame
 * and samples the back buffer at fixed points. In both, the calendar has to be set before Start,
 * because the card takes its year and month by then.
 */
#include "game/week/flow/DateCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/week/flow/tests/FlowTestSupport.h"

namespace {

class DateCardTest : public flowtest::PlainFlowTest {
 protected:
  std::unique_ptr<CDateCard> Started(int year, int month) { return StartedOn(host_, year, month); }
  // The host must outlive the returned card, whose destructor calls back into it to release the
  // backdrop. Taking the host as a parameter lets a test use a fresh one for each case.
  static std::unique_ptr<CDateCard> StartedOn(flowtest::FakeHost& host, int year, int month) {
    host.Calendar(year, month, 1);
    auto card = std::make_unique<CDateCard>();
    card->SetHost(&host);
    card->Start();
    return card;
  }
  void Frames(CDateCard& card, int n) {
    for (int i = 0; i < n; ++i) card.Update();
  }
};

TEST_F(DateCardTest, TheShownYearBeginsInTheFourthMonth) {
  // Months 1 to 3 still count to the year before, so 2/3 shows 1 and 2/4 shows 2, while 10/3 shows
  // 9.
  const struct {
    int year, month, shown;
  } cases[] = {{2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 4, 2}, {2, 12, 2}, {1, 4, 1}, {10, 3, 9}};
  for (const auto& c : cases) EXPECT_EQ(CDateCard::ShownYear(c.year, c.month), c.shown) << c.year << "/" << c.month;
}

TEST_F(DateCardTest, StartClosesTheHintPanelResetsTheTalkSceneAndHoldsTheBackdrop) {
  auto card = Started(1, 4);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"hint closed", "talk reset", "backdrop acquired 00"}));
  EXPECT_EQ(host_.backdropUsers, 1);
  for (int i = 0; i < CDateCard::kPieceCount; ++i) EXPECT_TRUE(card->GetPiece(i).IsCreated()) << i;
  for (int i = 0; i < CDateCard::kDigitCount; ++i)
    EXPECT_EQ(card->GetDigit(i).GetSize(), (std::pair{sampledata::kCardDigitWidth, sampledata::kCardDigitHeight}));
  card.reset();
  EXPECT_EQ(host_.backdropUsers, 0) << "the destructor gives its use back";

  // A card that never started holds nothing to give back.
  auto idle = std::make_unique<CDateCard>();
  // Having a host is not enough to hold the backdrop; a release without a Start would bring the
  // count to -1.
  idle->SetHost(&host_);
  idle.reset();
  EXPECT_EQ(host_.backdropUsers, 0);
}

TEST_F(DateCardTest, WithoutInputItFadesTheFrameAfter250CountedFrames) {
  auto card = Started(1, 4);
  host_.calls.clear();
  // The entering transition: these frames do not count.
  host_.changing = true;
  Frames(*card, 31);
  EXPECT_EQ(card->GetStep(), 1);
  EXPECT_EQ(card->GetCountdown(), CDateCard::kShowFrames);
  host_.changing = false;
  // The frame that brings the countdown to 0 only moves the step to 2. The fade comes one Update
  // later, so none of these 250 frames may log it.
  for (int counted = 1; counted <= 250; ++counted) {
    card->Update();
    ASSERT_EQ(host_.Count("fade"), 0u) << counted;
  }
  EXPECT_EQ(card->GetCountdown(), 0);
  EXPECT_EQ(card->GetStep(), 2);
  card->Update();
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"hint free", "fade"}));
  EXPECT_EQ(card->GetStep(), 3);
  Frames(*card, 5);
  EXPECT_EQ(host_.Count("fade"), 1u) << "it leaves once";
  EXPECT_EQ(host_.backdropSteps, 31 + 250 + 1 + 5) << "the backdrop moves every frame";
}

TEST_F(DateCardTest, InputDuringTheTransitionIsIgnoredAndLeavesAtOnceAfterIt) {
  const struct {
    const char* name;
    void (*set)(flowtest::FakeHost&);
  } inputs[] = {
      {"decide", [](flowtest::FakeHost& h) { h.decide = true; }},
      {"cancel", [](flowtest::FakeHost& h) { h.cancel = true; }},
      {"ctrl", [](flowtest::FakeHost& h) { h.held.insert(CDateCard::kCtrlKey); }},
      {"skip", [](flowtest::FakeHost& h) { h.skipping = true; }},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    // An input stays set once made, so a shared host would carry one case's input into the next.
    flowtest::FakeHost host;
    auto card = StartedOn(host, 1, 4);
    host.calls.clear();
    host.changing = true;
    input.set(host);
    Frames(*card, 10);
    EXPECT_EQ(host.Count("fade"), 0u);
    // The input is still set when the transition ends, so the very first free frame must leave
    // without a new press.
    host.changing = false;
    card->Update();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hint free", "fade"}));
  }
}

TEST_F(DateCardTest, AnotherKeyHeldDoesNotLeave) {
  auto card = Started(1, 4);
  host_.held.insert(16);
  // Ten frames are far below the 250 of the countdown, so a fade here could only come from the
  // key.
  Frames(*card, 10);
  EXPECT_EQ(host_.Count("fade"), 0u);
}

TEST_F(DateCardTest, TheThumbnailIsTheCardItself) {
  auto card = Started(1, 4);
  host_.calls.clear();
  card->Refresh();
  EXPECT_EQ(host_.backdropDraws, 1);
  EXPECT_TRUE(host_.calls.empty()) << "no talk scene under the card";
}

// Frames of the card read back from the screen.
class DateCardScreenTest : public flowtest::ScreenFlowTest {
 protected:
  // Pixel (3, 3) of a digit placed at (x, y).
  uint32_t Digit(int x, int y) { return Pixel(x + 3, y + 3); }
  static constexpr uint32_t kBackground = 0x1C2C48u;  // inside obj\d000_000.bmp, away from its label
};

TEST_F(DateCardScreenTest, TheDigitsShowTheYearOfThePlayThroughAndTheMonth) {
  const struct {
    int year, month;
    int yearTens, yearOnes, monthTens, monthOnes;  // -1: not drawn
  } cases[] = {
      {2, 3, -1, 1, -1, 3},  {2, 4, -1, 2, -1, 4},  {1, 10, -1, 1, 1, 0},
      {1, 12, -1, 1, 1, 2},  {12, 5, 1, 2, -1, 5},
      // The tens are drawn by the stored year, so the card of month 1 of year 10 reads "09".
      {10, 1, 0, 9, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "/" << c.month);
    flowtest::FakeHost host;
    host.Calendar(c.year, c.month, 1);
    // Declared after the host and so destroyed before it, while the backdrop release still has a
    // host to reach.
    CDateCard card;
    card.SetHost(&host);
    card.Start();
    Frame([&] { card.Draw(); });
    // An expected -1 is checked as the background colour at that place, so the absence of a tens
    // digit is tested too.
    auto expect = [&](int x, int y, int digit) {
      EXPECT_EQ(Digit(x, y), digit < 0 ? kBackground : sampledata::CardDigitColour(digit)) << x << "," << y;
    };
    expect(12, 175, c.yearTens);
    expect(98, 142, c.yearOnes);
    expect(158, 322, c.monthTens);
    expect(252, 312, c.monthOnes);
    EXPECT_EQ(host.backdropDraws, 1);
  }
}

TEST_F(DateCardScreenTest, ThePiecesLieInTheirPlaces) {
  host_.Calendar(1, 4, 1);
  CDateCard card;
  card.SetHost(&host_);
  card.Start();
  Frame([&] { card.Draw(); });
  // Each piece's border corner, and the piece beneath just outside it.
  EXPECT_EQ(Pixel(0, 0), 0xE0E0D0u);
  EXPECT_EQ(Pixel(0, 464), 0xE0E0D0u);
  EXPECT_EQ(Pixel(4, 468), 0x283850u);
  EXPECT_EQ(Pixel(480, 232), 0xE0E0D0u);
  EXPECT_EQ(Pixel(479, 240), kBackground);
  EXPECT_EQ(Pixel(188, 184), 0xE0E0D0u);
  EXPECT_EQ(Pixel(344 + 3, 360 + 3), 0x40587Cu);
}

TEST_F(DateCardScreenTest, ADeviceResetGivesTheSameDigits) {
  host_.Calendar(2, 11, 1);
  CDateCard card;
  card.SetHost(&host_);
  card.Start();
  // The play data changing under the card does not change what it rebuilds.
  host_.Calendar(5, 6, 1);
  // Restore runs while the play data says 5/6, so a card that read it again would show 5 and 6 as
  // its ones digits. The calendar goes back before the draw so that only Restore sees the other
  // date.
  card.Restore();
  host_.Calendar(2, 11, 1);
  Frame([&] { card.Draw(); });
  EXPECT_EQ(Digit(98, 142), sampledata::CardDigitColour(2));
  EXPECT_EQ(Digit(158, 322), sampledata::CardDigitColour(1));
  EXPECT_EQ(Digit(252, 312), sampledata::CardDigitColour(1));
}

TEST_F(DateCardScreenTest, ANegativeYearFromADamagedSaveLeavesItsDigitEmpty) {
  host_.Calendar(-7, 4, 1);
  CDateCard card;
  card.SetHost(&host_);
  card.Start();
  Frame([&] { card.Draw(); });
  EXPECT_EQ(Digit(252, 312), sampledata::CardDigitColour(4));
  // What shows in place of the digit is left open; it only must not be one of the ten digit
  // colours.
  const uint32_t year = Digit(98, 142);
  for (int digit = 0; digit < 10; ++digit) EXPECT_NE(year, sampledata::CardDigitColour(digit)) << digit;
}

}  // namespace
