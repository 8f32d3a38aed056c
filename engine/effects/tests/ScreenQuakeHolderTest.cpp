#include "engine/effects/ScreenQuakeHolder.h"

#include <gtest/gtest.h>

#include "engine/effects/tests/TransitionFixture.h"
#include "engine/graphics/GraphicsHandle.h"

namespace {


// Everything the quake answers once it has been started, stepped and disabled.
void ExpectStill(IScreenQuake& quake) {
  EXPECT_FALSE(quake.Start(0));
  quake.Step();
  quake.SetDisabled(true);
  EXPECT_FALSE(quake.IsRunning());
  EXPECT_FALSE(quake.IsDisabled());
  EXPECT_FALSE(quake.BeginCapture());
  EXPECT_FALSE(quake.EndCapture());
  EXPECT_FALSE(quake.Draw());
  quake.Stop(true);
  quake.Stop(false);
}

TEST(ScreenQuakeHolder, WithoutDirect3DNothingShakes) {
  CScreenQuakeHolder holder;
  ExpectStill(holder);
}

TEST(ScreenQuakeHolder, ReleasedHolderAnswersAsTheNullQuakeUntilMadeAgain) {
  CScreenQuakeHolder holder;
  holder.Release();
  ExpectStill(holder);
  holder.Create();
  ExpectStill(holder);
}

// The graphics handle makes the device; the card is one the quake accepts.
class HolderTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    transitiontest::g_videoMemory = 256u << 20;
    SetVideoMemoryProvider(transitiontest::TestVideoMemory);
  }
  void TearDown() override {
    SetVideoMemoryProvider(nullptr);
    GraphicsTest::TearDown();
  }
};

// The handle's request decides, even on a thread whose device exists.
TEST_F(HolderTest, SoftwareGraphicsGetsTheNullQuake) {
  CGraphicsHandle graphics(false);
  CScreenQuakeHolder holder;
  ExpectStill(holder);
}

TEST_F(HolderTest, Direct3DGraphicsGetsAQuakeThatRuns) {
  CGraphicsHandle graphics(true);
  CScreenQuakeHolder holder;
  ASSERT_TRUE(holder.Start(3));
  EXPECT_TRUE(holder.IsRunning());
  holder.SetDisabled(true);
  EXPECT_TRUE(holder.IsDisabled());
  holder.Stop(false);
  EXPECT_FALSE(holder.IsRunning());
  holder.Release();
  ExpectStill(holder);
  holder.Create();
  EXPECT_TRUE(holder.Start(0)) << "made again for the same graphics";
  holder.Stop(false);
}

}  // namespace
