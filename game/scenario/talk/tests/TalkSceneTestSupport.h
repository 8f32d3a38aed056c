// What the talk scene suites share: the game's folder with the talk parts' pictures, the layer
// pictures and the background lists, a headless game object, and one talk scene over it whose
// frames run with the input the test gives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleTalkScene.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"

namespace talkscenetest {

// The virtual keys the suites press.
inline constexpr int kSpace = 0x20;
inline constexpr int kEscape = 0x1B;

// Made once per run and copied into each test's folder.
inline void WriteStage(const std::string& folder) {
  static const testsupport::WrittenOnce made([](const std::string& at) {
    return sampledata::WriteSamples(at, sampledata::AddTalkWindowSamples, sampledata::AddLayerSamples,
                                    sampledata::AddTalkSceneSamples);
  });
  ASSERT_TRUE(made.CopyTo(folder));
}

class TalkSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBlendTables();
    WriteStage(dir_.Path());
    ReloadBackgroundTables();
    InstallScriptServices();
    host_ = std::make_unique<CHeadlessGame>();
    Config().m_TextSpeed = 100;
    Config().m_AutoMode = 0;
    scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
    host_->Sounds().ClearCalls();
    log_.lines.clear();
  }
  void TearDown() override {
    scene_.reset();
    host_.reset();
  }

  CConfigData& Config() { return host_->Config(); }
  const std::vector<std::string>& Calls() { return host_->SoundCalls(); }
  bool Called(const std::string& call) {
    for (const std::string& c : Calls())
      if (c == call) return true;
    return false;
  }

  // One frame of the scene with the keys given going down in it.
  bool Frame(std::initializer_list<int> pressed = {}) {
    for (int key : pressed) platform::testing::SetKeyState(key, true);
    host_->Game().UpdateInput();
    host_->Game().GetSoundChannels()->Update();
    const bool took = scene_->UpdateFrame();
    if (pressed.size() != 0) {
      // The keys go up between frames, so the next press is an edge again.
      for (int key : pressed) platform::testing::SetKeyState(key, false);
      host_->Game().UpdateInput();
    }
    return took;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // A script at its path inside scr.pak.
  void PutScript(const std::string& path, const sampledata::ScriptBuilder& script) {
    sampledata::SampleDataWriter writer(dir_.Path());
    sampledata::AddScript(writer, path, script);
    ASSERT_TRUE(writer.Write());
  }

  // The stage drawn on the CPU renderer, as 0x00RRGGBB.
  std::vector<uint32_t> DrawStage() {
    CScreenRenderer* renderer = host_->Game().GetRenderer();
    std::vector<uint32_t> pixels;
    if (renderer == nullptr || renderer->AsSoftware() == nullptr) return pixels;
    renderer->Clear(0xFF123456u);
    renderer->BeginScene();
    scene_->Draw();
    renderer->EndScene();
    auto* surface = renderer->AsSoftware()->GetScreen()->GetSurface();
    pixels.reserve(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) pixels.push_back(surface->GetPixel(x, y) & 0xFFFFFFu);
    return pixels;
  }

  testsupport::TempDir dir_;
  LogCapture log_;
  std::unique_ptr<CHeadlessGame> host_;
  std::unique_ptr<CTalkScene> scene_;
};

inline TalkRecord Line(const std::string& name, const std::string& text, const std::string& voice = "") {
  TalkRecord record;
  record.name = name;
  record.text = text;
  record.voice = voice;
  record.voiceVolume = 100;
  return record;
}

}  // namespace talkscenetest
