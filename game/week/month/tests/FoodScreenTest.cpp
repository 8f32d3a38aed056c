/*
 * Checks how much food is proposed, what it costs, which question is asked and in which order the
 * screen passes its steps. A test writes the household's figures with Home, makes a screen with
 * Started and then runs it frame by frame, calling Decide and Answer in the player's place. The
 * results are read back from the play data, the dialog and the recorded calls of the test host.
 */
#include "game/week/month/FoodScreen.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "game/week/month/tests/MonthTestSupport.h"

namespace {

class FoodTest : public monthtest::MonthTest {
 protected:
  void SetUp() override {
    MonthTest::SetUp();
    Home(0, 50, 0, 1000);
  }
  // The resolved mark is cleared along with the kind, so an unresolved happening is what each call
  // sets up.
  void Home(int growth, int mood, int kind, int money) {
    Data().SetInt(pd::kGrowth, growth);
    Data().SetInt(pd::kMood, mood);
    Data().SetInt(pd::kHappening, kind);
    Data().SetInt(pd::kHappeningResolved, 0);
    Data().SetInt(pd::kMoney, money);
  }
  std::unique_ptr<CFoodScreen> Started() {
    auto food = std::make_unique<CFoodScreen>();
    food->SetOwner(screen_.get());
    food->Start();
    return food;
  }
  // The step is checked before each frame, so a screen already there runs no frame, and the limit
  // turns a stuck screen into a failed test instead of an endless loop.
  bool RunToStep(CFoodScreen& food, int step, int limit = 300) {
    for (int i = 0; i < limit && food.GetStep() != step; ++i) Frames(food, 1);
    return food.GetStep() == step;
  }
};

TEST_F(FoodTest, TheFirstProposalIsATenthOfTheNeedAndIsPaidOnDecide) {
  host_.Config().m_Confirm = 0;
  auto food = Started();
  EXPECT_EQ(Params().GetFoodNeed(), 100);
  EXPECT_EQ(Params().GetModeFactor(), 4);
  EXPECT_EQ(food->GetAmount(), 10);
  EXPECT_EQ(Params().GetFullnessPercent(food->GetAmount()), 10);
  EXPECT_EQ(food->GetStep(), 0);
  EXPECT_EQ(screen_->panels, (std::vector<int>{22}));
  ASSERT_TRUE(RunToStep(*food, 1));
  EXPECT_EQ(food->GetPanelState(), CFoodScreen::kSlidingIn);
  food->Decide();
  EXPECT_EQ(food->GetStep(), 3) << "without confirmations straight to the payment";
  ASSERT_TRUE(RunToFlow(*food));
  // 10 units at the price of 4 cost 40, which leaves 960 of the 1000.
  EXPECT_EQ(Data().GetInt(pd::kMoney), 960);
  EXPECT_EQ(Data().GetInt(pd::kFoodSent), 10);
  EXPECT_EQ(Data().GetInt(pd::kFullness), 10);
  EXPECT_EQ(food->GetStep(), 8);
  EXPECT_EQ(Talk().GetState().windowShown, 0);
}

TEST_F(FoodTest, TheNeedGrowsWithGrowthDissatisfactionAndThePovertyGod) {
  const struct {
    // Growth adds three quarters of itself to 100, a mood below 20 makes the need half as large
    // again and kind 6 doubles it: 200, 10, 6 gives 250, then 375, then 750. Growth 3 adds 2.25,
    // cut to 102.
    int growth, mood, kind, need;
  } cases[] = {{0, 50, 0, 100}, {200, 50, 0, 250}, {200, 10, 0, 375}, {200, 10, 6, 750}, {3, 20, 0, 102}, {0, 19, 6, 300}};
  for (const auto& c : cases) {
    Home(c.growth, c.mood, c.kind, 1000);
    EXPECT_EQ(Params().GetFoodNeed(), c.need) << c.growth << " " << c.mood << " " << c.kind;
  }
}

TEST_F(FoodTest, TheUnitPriceFollowsTheHarvest) {
  const struct {
    // Kind 1 halves the base price of 4 and kind 2 doubles it; once kind 2 is resolved the price
    // is back at 4.
    int kind, resolved, price;
  } cases[] = {{0, 0, 4}, {1, 0, 2}, {2, 0, 8}, {2, 1, 4}, {5, 0, 4}};
  for (const auto& c : cases) {
    Data().SetInt(pd::kHappening, c.kind);
    Data().SetInt(pd::kHappeningResolved, c.resolved);
    EXPECT_EQ(Params().GetModeFactor(), c.price) << c.kind << " " << c.resolved;
  }
}

TEST_F(FoodTest, TheAmountStaysWithinTheMoneyAndTheNeed) {
  const struct {
    // The money buys whole units only: 30 at 4 gives 7 and 100 at 8 gives 12. With plenty of money
    // the need is the limit.
    int amount, price, money, required, bounded;
  } cases[] = {
      {1000, 4, 30, 100, 7}, {10, 4, 0, 100, 0},   {-5, 4, 100, 100, 0}, {1000, 4, 100000, 130, 130},
      {50, 8, 100, 130, 12}, {10, 4, -40, 100, 0},  // a damaged purse affords nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFoodScreen::Bounded(c.amount, c.price, c.money, c.required), c.bounded)
        << c.amount << " " << c.price << " " << c.money << " " << c.required;

  Home(40, 50, 0, 100000);  // need 130
  auto food = Started();
  EXPECT_EQ(food->GetAmount(), 13);
  // Button 0 goes to the largest amount allowed, here the need, and button 4 to nothing.
  food->ApplyAmountButton(0);
  EXPECT_EQ(food->GetAmount(), 130);
  food->ApplyAmountButton(4);
  EXPECT_EQ(food->GetAmount(), 0);
  const int steps[] = {1, 2, 3, 2, 7};
  const int amounts[] = {100, 110, 111, 121, 120};
  // The amounts build on each other from the 0 left by button 4: buttons 1, 2 and 3 add 100, 10
  // and 1, and button 7 takes 1 away.
  for (size_t i = 0; i < 5; ++i) {
    food->ApplyAmountButton(steps[i]);
    EXPECT_EQ(food->GetAmount(), amounts[i]) << i;
  }
}

TEST_F(FoodTest, AFullnessOfNineOrLessAsksWithTheWarning) {
  host_.Config().m_Confirm = 1;
  Home(0, 50, 0, 0);
  auto food = Started();
  EXPECT_EQ(food->GetAmount(), 0);
  ASSERT_TRUE(RunToStep(*food, 1));
  food->Decide();
  EXPECT_EQ(food->GetStep(), 2);
  EXPECT_EQ(food->GetDialog().GetKind(), CFoodScreen::kDialogTooLittle);
  EXPECT_TRUE(food->GetDialog().IsOpen());
  // Choose again: the cancel sound, back to choosing.
  food->Answer(1);
  EXPECT_EQ(food->GetStep(), 1);

  // The same screen goes on with a filled purse: 10 of a need of 100 is 10 percent, just above the
  // warning's limit, so the plain question comes up.
  Home(0, 50, 0, 1000);
  food->SetAmount(10);
  food->Decide();
  EXPECT_EQ(food->GetDialog().GetKind(), CFoodScreen::kDialogSend);
  // The cancel input closes the question without a sound of its own.
  const size_t sounds = host_.SoundCalls().size();
  // The sounds were counted after the question opened, so only a sound made by the Escape key
  // itself could raise the number.
  host_.Press(0x1B);
  Frames(*food, 1);
  EXPECT_EQ(food->GetStep(), 1);
  EXPECT_EQ(host_.SoundCalls().size(), sounds);
  food->Decide();
  food->Answer(0);
  EXPECT_EQ(food->GetStep(), 3);
  ASSERT_TRUE(RunToFlow(*food));
  EXPECT_EQ(Data().GetInt(pd::kMoney), 960);
}

TEST_F(FoodTest, ADissatisfiedHeroinesFriendSpeaksFirst) {
  Home(0, 10, 0, 1000);
  auto food = Started();
  EXPECT_EQ(food->GetStep(), -1);
  ASSERT_TRUE(RunToStep(*food, -4));
  EXPECT_EQ(Talk().GetState().layers.empty(), false);
  ASSERT_TRUE(RunToStep(*food, 1));
  // A mood of 10 raises the need from 100 to 150, and a tenth of that is proposed.
  EXPECT_EQ(food->GetAmount(), 15) << "a need of 150";
}

TEST_F(FoodTest, WhileTheQuestionIsUpTheScreenTakesTheInputFirstAndTheTalkSceneNone) {
  host_.Config().m_Confirm = 1;
  CFoodSceneAdapter adapter;
  adapter.SetOwner(screen_.get());
  adapter.Start();
  auto* food = static_cast<CFoodScreen*>(adapter.GetScreen());
  EXPECT_EQ(Talk().GetState().windowShown, 1);
  // The adapter is updated here instead of the screen, because its sharing out of the input is
  // what the test is about; RunToStep would bypass it.
  for (int i = 0; i < 300 && food->GetStep() != 1; ++i) {
    host_.Press(0x20);  // reads the guide's line
    host_.Step();
    adapter.Update();
  }
  ASSERT_EQ(food->GetStep(), 1);
  food->Decide();
  ASSERT_EQ(food->GetStep(), 2);
  host_.Press(0x1B);
  host_.Step();
  adapter.Update();
  EXPECT_EQ(food->GetStep(), 1) << "the screen saw the cancel input";
  EXPECT_FALSE(host_.Game().GetKeyboard().IsLocked()) << "the locks are lifted again";
  EXPECT_FALSE(host_.Game().GetMouse().IsLocked());
}

// Each path through the food sending, step by step: the player decides as soon as the choice
// is open and, when asked, sends.
struct FoodPath {
  const char* name;
  int mood;
  uint8_t confirm;
  std::vector<int> steps;
  // GoogleTest finds this by argument lookup and prints the path's name in its messages in place
  // of the raw bytes.
  friend void PrintTo(const FoodPath& path, std::ostream* os) { *os << path.name; }
};

class FoodPathTest : public FoodTest, public testing::WithParamInterface<FoodPath> {};

TEST_P(FoodPathTest, PassesItsStepsInOrder) {
  const FoodPath& path = GetParam();
  Home(0, path.mood, 0, 1000);
  host_.Config().m_Confirm = path.confirm;
  auto food = Started();
  std::vector<int> steps{food->GetStep()};
  // Notes a step only when it differs from the last one. It has to run after Decide and after
  // Answer too, since both change the step between frames: without it step 2 would be answered and
  // gone before it was seen.
  auto note = [&] {
    if (food->GetStep() != steps.back()) steps.push_back(food->GetStep());
  };
  for (int i = 0; i < 1000 && food->GetStep() != path.steps.back(); ++i) {
    Frames(*food, 1);
    note();
    if (food->GetStep() == 1) food->Decide();
    note();
    if (food->GetStep() == 2) food->Answer(0);
    note();
  }
  EXPECT_EQ(steps, path.steps);
}

// A mood of 10 puts the friend's steps -1 to -7 in front, and the confirmation setting adds only
// step 2. The names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Paths, FoodPathTest,
    testing::Values(FoodPath{"Content", 50, 0, {0, -20, 1, 3, 4, 5, 6, 7, 8}},
                    FoodPath{"ContentAsked", 50, 1, {0, -20, 1, 2, 3, 4, 5, 6, 7, 8}},
                    FoodPath{"Dissatisfied", 10, 0, {-1, -2, -3, -4, -5, -6, -7, 0, -20, 1, 3, 4, 5, 6, 7, 8}}),
    [](const testing::TestParamInfo<FoodPath>& info) { return std::string(info.param.name); });

}  // namespace
