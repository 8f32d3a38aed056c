// What the talk-part suites share: a host answering from sets the test fills, a folder holding
// the sample pictures of the talk parts (the game's own names and sizes) as the current folder,
// the log's lines, and a few frame helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/window/TalkHost.h"
#include "game/shell/data/SaveData.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"

namespace talktest {

class FakeHost : public ITalkHost {
 public:
  bool IsHintSwitchOn() override { return hints; }
  std::string GetEventScriptPath(int eventId) override {
    auto found = scripts.find(eventId);
    return found != scripts.end() ? found->second : std::string();
  }
  bool IsEventSeen(int eventId) override { return seen.count(eventId) != 0; }
  bool HasReadEntry(const std::string& path) override { return read.count(path) != 0; }

  bool hints = true;
  std::map<int, std::string> scripts;
  std::set<int> seen;
  std::set<std::string> read;
};

// The pictures are made once per run and copied into each test's folder.
inline void WriteTalkPictures(const std::string& folder) {
  static const testsupport::WrittenOnce made(
      [](const std::string& at) { return sampledata::WriteSamples(at, sampledata::AddTalkWindowSamples); });
  ASSERT_TRUE(made.CopyTo(folder, {"obj"}));
}

// Logic without a screen: the pictures load as CPU images that draw nothing.
class PlainTalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBlendTables();
    WriteTalkPictures(dir_.Path());
  }

  testsupport::TempDir dir_;
  LogCapture log_;
  FakeHost host_;
};

inline TalkRecord Line(const std::string& name, const std::string& text) {
  TalkRecord record;
  record.name = name;
  record.text = text;
  return record;
}

}  // namespace talktest
