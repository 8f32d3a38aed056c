// What the flow-screen suites share: a host that answers from fields the test sets and counts
// what the screens ask of it, the sample pictures of the flow's screens (the game's names and
// sizes) in the test's current folder, and a real Direct3D screen to read frames back from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "game/shell/data/SaveData.h"
#include "game/week/flow/FlowHost.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleWeekFlow.h"

namespace flowtest {

class FakeHost : public IFlowHost {
 public:
  CPlayData* GetPlayData() override { return &data; }
  bool IsSceneChanging() override { return changing; }
  void FadeToBlankQuick() override { calls.push_back("fade"); }
  void SuppressHintPanel(bool suppress) override { calls.push_back(suppress ? "hint closed" : "hint free"); }
  void ResetTalkScene() override { calls.push_back("talk reset"); }
  bool IsTalkSkipping() override { return skipping; }
  void DrawTalkThumbnail() override { calls.push_back("thumbnail"); }
  bool IsDecidePressed() override { return decide; }
  bool IsCancelPressed() override { return cancel; }
  bool IsKeyHeld(int key) override { return held.count(key) != 0; }
  void GetPointer(int* x, int* y) override {
    *x = pointerX;
    *y = pointerY;
  }
  void PlaySelectSe() override { ++selectSounds; }
  void PlayDecideSe() override { ++decideSounds; }
  void AcquireMenuBackdrop(bool firstSwitch, bool bands) override {
    ++backdropUsers;
    calls.push_back(std::string("backdrop acquired ").append(1, firstSwitch ? '1' : '0').append(1, bands ? '1' : '0'));
  }
  void ReleaseMenuBackdrop() override { --backdropUsers; }
  void UpdateMenuBackdrop() override { ++backdropSteps; }
  void DrawMenuBackdrop() override { ++backdropDraws; }

  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  void Calendar(int year, int month, int week) {
    data.SetInt(pd::kYear, year);
    data.SetInt(pd::kMonth, month);
    data.SetInt(pd::kWeek, week);
  }

  CPlayData data;
  bool changing = false;
  bool skipping = false;
  bool decide = false;
  bool cancel = false;
  std::set<int> held;
  int pointerX = -1;
  int pointerY = -1;
  int selectSounds = 0;
  int decideSounds = 0;
  int backdropUsers = 0;
  int backdropSteps = 0;
  int backdropDraws = 0;
  std::vector<std::string> calls;
};

// The pictures are made once per run and copied into each test's folder.
inline void WriteFlowPictures(const std::string& folder) {
  static const testsupport::WrittenOnce made(
      [](const std::string& at) { return sampledata::WriteSamples(at, sampledata::AddWeekFlowSamples); });
  ASSERT_TRUE(made.CopyTo(folder, {"obj"}));
}

// Logic without a screen: the pictures load as CPU images that draw nothing.
class PlainFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBlendTables();
    WriteFlowPictures(dir_.Path());
  }

  testsupport::TempDir dir_;
  LogCapture log_;
  FakeHost host_;
};

// Each channel of a and b within tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) > tolerance) return false;
  return true;
}

// A colour scaled by an opacity 0..255, as drawn over black.
inline uint32_t Faded(uint32_t colour, int alpha) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= ((colour >> shift & 255) * static_cast<uint32_t>(alpha) / 255) << shift;
  return out;
}

// A window with its Direct3D device, the sample pictures in the current folder, and frames read
// back from the back buffer.
class ScreenFlowTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InitBlendTables();
    WriteFlowPictures(dir_.Path());
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer();
    ASSERT_NE(renderer_, nullptr);
    ASSERT_NE(renderer_->AsDirect3D(), nullptr);
    ASSERT_TRUE(renderer_->IsUsable());
  }
  void TearDown() override {
    graphics_.reset();
    GraphicsTest::TearDown();
  }

  // 0x00RRGGBB of the back buffer.
  uint32_t Pixel(int x, int y) { return graphicstest::BackBufferPixel(renderer_->AsDirect3D()->GetDevice(), x, y); }
  // One frame over black with draw() inside the scene.
  void Frame(const std::function<void()>& draw) {
    ASSERT_TRUE(renderer_->Clear(0xFF000000));
    ASSERT_TRUE(renderer_->BeginScene());
    draw();
    ASSERT_TRUE(renderer_->EndScene());
  }

  std::unique_ptr<CGraphicsHandle> graphics_;
  CScreenRenderer* renderer_ = nullptr;
  FakeHost host_;
};

}  // namespace flowtest
