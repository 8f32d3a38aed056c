// What the month screens' suites share: the sample pictures, tables and voices of the month in
// the test's current folder, a headless game with the main game screen's stand-in over an
// event table written inline, and frames of the stand-in's work followed by the scene's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleMonth.h"

namespace monthtest {

// The files are made once per run and copied into each test's folder.
inline void WriteMonthFiles(const std::string& folder) {
  static const testsupport::WrittenOnce made(
      [](const std::string& at) { return sampledata::WriteSamples(at, sampledata::AddMonthSamples); });
  ASSERT_TRUE(made.CopyTo(folder, {"obj", "bg", "sc", "cfg", "voice"}));
}

// An event row: label,id,category,number,kind,folder,file with the rest empty.
inline std::string EventRow(int id, int category, int number, const std::string& file, const std::string& tail = "") {
  return std::string("e").append(std::to_string(id)).append(",").append(std::to_string(id)).append(",")
      .append(std::to_string(category)).append(",").append(std::to_string(number)).append(",0,category_x,")
      .append(file).append(",0,0").append(tail).append("\r\n");
}

class MonthTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteMonthFiles(dir_.Path()); }

  // The table the stand-in plays events from; its scripts need not exist (a missing script ends
  // at once).
  void Events(const std::string& csv) {
    table_.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
    screen_ = std::make_unique<CTestMainGameScreen>(host_, &table_);
  }
  CPlayData& Data() { return host_.PlayData(); }
  CParamBlock& Params() { return host_.Params(); }
  CTalkScene& Talk() { return *screen_->GetTalkScene(); }
  void Calendar(int year, int month, int week) {
    Data().SetInt(pd::kYear, year);
    Data().SetInt(pd::kMonth, month);
    Data().SetInt(pd::kWeek, week);
  }
  template <class Scene>
  void Frames(Scene& scene, int n) {
    for (int i = 0; i < n; ++i) {
      host_.Step();
      screen_->Step();
      scene.Update();
    }
  }
  // Frames until the stand-in went back to the flow, at most limit; answers whether it did.
  template <class Scene>
  bool RunToFlow(Scene& scene, int limit = 2000) {
    const size_t before = screen_->changes.size();
    for (int i = 0; i < limit; ++i) {
      if (pressEvery_ > 0 && i % pressEvery_ == 0) host_.Press(0x20);
      host_.Step();
      screen_->Step();
      scene.Update();
      for (size_t c = before; c < screen_->changes.size(); ++c)
        if (screen_->changes[c] == CTestMainGameScreen::Change{0, 0, 0}) return true;
    }
    return false;
  }

  // RunToFlow presses decide every so many frames (0: never).
  int pressEvery_ = 0;
  testsupport::TempDir dir_;
  LogCapture log_;
  CHeadlessGame host_;
  CEventTable table_;
  std::unique_ptr<CTestMainGameScreen> screen_ = std::make_unique<CTestMainGameScreen>(host_, &table_);
};

}  // namespace monthtest
