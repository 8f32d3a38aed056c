// The base of text image tests: the blend tables a composed style needs, and a check that every
// test leaves as many GDI objects and fonts alive as it found.
#pragma once

#include <gtest/gtest.h>

#include "engine/software/BlendTables.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/gdi/GdiTextTesting.h"

class TextResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool tables = false;
    if (!tables) {
      InitBlendTables();
      tables = true;
    }
    objects_ = platform::testing::GdiObjectCount();
    fonts_ = platform::testing::LiveFontCount();
  }
  void TearDown() override {
    EXPECT_EQ(platform::testing::GdiObjectCount(), objects_) << "GDI objects leaked";
    EXPECT_EQ(platform::testing::LiveFontCount(), fonts_) << "GDI fonts leaked";
  }

 private:
  int objects_ = 0;
  int fonts_ = 0;
};
