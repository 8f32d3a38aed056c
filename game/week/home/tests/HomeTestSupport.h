// The visit home on the headless host: the home family's sample files copied into the test's
// folder, a real game object and talk scene behind the main game screen's stand-in, and a home
// container owned by it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/shell/data/ParamBlock.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/home/RatHomeScene.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleHome.h"

namespace hometest {

// Made once per run, copied into each test's folder.
inline void CopyHomeSamples(const std::string& folder) {
  static const testsupport::WrittenOnce made(
      [](const std::string& at) { return sampledata::WriteSamples(at, sampledata::AddHomeSamples); });
  ASSERT_TRUE(made.CopyTo(folder, {"obj", "cfg", "hint_voice"}));
}

class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyHomeSamples(dir_.Path());
    home_.SetOwner(&screen_);
  }

  CPlayData& Data() { return host_.PlayData(); }
  CParamBlock& Params() { return host_.Params(); }
  // The container straight into home type t, as a load does.
  void EnterType(int type) {
    Data().SetInt(pd::kHomeSubScene, type);
    home_.LoadState(&Data());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) home_.Update();
  }

  testsupport::TempDir dir_;
  CHeadlessGame host_;
  CTestMainGameScreen screen_{host_};
  CRatHomeScene home_;
};

}  // namespace hometest
