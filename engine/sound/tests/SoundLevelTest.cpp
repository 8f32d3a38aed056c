/*
 * Pins the conversion between levels and the values of the volume and pan curves. Fixed points
 * check the forward curves first, then chosen values are taken back to levels, and finally each
 * whole level goes through both directions. The functions are called directly, with no device or
 * fixture.
 */
#include <gtest/gtest.h>

#include "engine/sound/SoundLevel.h"

namespace {

TEST(SoundLevel, VolumeAndPanCurves) {
  // The sign of a volume level is ignored, and one past the range is held at the end: 5000 gives
  // 0, as 1000 does.
  const std::pair<int, int> volumes[] = {{0, -10000}, {1, -8996},   {10, -6529}, {100, -3319}, {250, -2002},
                                         {500, -1001}, {800, -322}, {900, -152}, {999, -1},    {1000, 0},
                                         {-300, SoundVolumeFromLevel(300)}, {5000, 0}};
  for (auto [level, volume] : volumes) EXPECT_EQ(SoundVolumeFromLevel(level), volume) << level;
  // Pan is the volume curve read from its other end: level 900 gives 3319 because volume level
  // 1000 - 900 = 100 gives -3319.
  const std::pair<int, int> pans[] = {{0, 0},      {1, 1},       {100, 152},   {500, 1001}, {900, 3319},
                                      {990, 6529}, {999, 8996},  {1000, 10000}, {-500, -1001}, {-1000, -10000},
                                      {-1, -1},    {2000, 10000}};
  for (auto [level, pan] : pans) EXPECT_EQ(SoundPanFromLevel(level), pan) << level;
}

TEST(SoundLevel, BackToLevels) {
  EXPECT_EQ(SoundLevelFromVolume(-10000), 0);
  EXPECT_EQ(SoundLevelFromVolume(0), 1000);
  EXPECT_EQ(SoundLevelFromVolume(-1), 999);
  EXPECT_EQ(SoundLevelFromVolume(100), 0);  // above the curve
  EXPECT_EQ(SoundLevelFromPan(0), 0);
  EXPECT_EQ(SoundLevelFromPan(10000), 1000);
  EXPECT_EQ(SoundLevelFromPan(-10000), -1000);
  // Every level comes back as itself, or as the lowest level sharing its truncated value.
  for (int level = 0; level <= 1000; ++level) {
    int back = SoundLevelFromVolume(SoundVolumeFromLevel(level));
    EXPECT_EQ(SoundVolumeFromLevel(back), SoundVolumeFromLevel(level));
    EXPECT_TRUE(back == level || SoundVolumeFromLevel(level - 1) == SoundVolumeFromLevel(level)) << level;
    EXPECT_EQ(SoundPanFromLevel(SoundLevelFromPan(SoundPanFromLevel(level))), SoundPanFromLevel(level));
    EXPECT_EQ(SoundPanFromLevel(SoundLevelFromPan(SoundPanFromLevel(-level))), SoundPanFromLevel(-level));
  }
}

}  // namespace
