// What the command suites share: the talk scene fixture over the headless game with every
// command family registered and the command samples in the game's folder, and a way to run
// one command on the scene as the interpreter would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"

namespace commandtest {

// Written once per run and copied into each test's folder.
inline void WriteCommandSamples(const std::string& folder) {
  static const testsupport::WrittenOnce made(
      [](const std::string& at) { return sampledata::WriteSamples(at, sampledata::AddPictureCommandSamples); });
  ASSERT_TRUE(made.CopyTo(folder));
}

class CommandTest : public talkscenetest::TalkSceneTest {
 protected:
  void SetUp() override {
    talkscenetest::TalkSceneTest::SetUp();
    ASSERT_TRUE(RegisterAdvCommands());
    WriteCommandSamples(dir_.Path());
    // The gallery's lists are read at the first picture marked seen; their absence here is
    // no command's doing.
    Config().MarkCgSeen(sampledata::kSampleFreePicture);
    log_.lines.clear();
  }

  // One command of the type with its arguments by position, run as the interpreter runs it;
  // its result.
  int Run(int type, std::vector<int32_t> args = {}, std::vector<std::string> texts = {}) {
    CAdvCommand command;
    command.id = 7;
    command.type = type;
    for (size_t i = 0; i < args.size(); ++i) command.args[i] = args[i];
    for (size_t i = 0; i < texts.size(); ++i) command.sargs[i] = texts[i];
    CAdvTranslatorFactory factory(scene_.get());
    IAdvTranslator* translator = factory.Create(type);
    if (translator == nullptr) return -1;
    return translator->Execute(&command);
  }

  const TalkCgLayerRecord* Record(int key) { return scene_->GetState().FindLayerRecord(key); }
};

}  // namespace commandtest
