#include "engine/effects/ScreenQuakeHolder.h"

#include <gtest/gtest.h>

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

}  // namespace
