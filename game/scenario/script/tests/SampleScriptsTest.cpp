// The sample set's scripts as the game reads them: through the file layer, from scr.pak or
// loose, and played to their end through the command table.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "engine/foundation/File.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvTranslatorTable.h"
#include "game/scenario/script/ReadRangeTable.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleScripts.h"

namespace {

class Scene : public IAdvScene {
 public:
  std::string GetScriptFileName() override { return name; }
  IReadTextRecord* GetReadTextRecord() override { return &ranges; }
  std::string name;
  CReadRangeTable ranges;
};

class SampleScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sampledata::SampleDataWriter writer(m_Dir.Path());
    sampledata::AddScriptSamples(writer);
    ASSERT_TRUE(writer.Write());
  }
  testsupport::TempDir m_Dir;  // the current folder meanwhile
};

TEST_F(SampleScriptsTest, EveryScriptLoadsAndRunsToItsEnd) {
  for (const std::string& path : sampledata::SampleScriptPaths()) {
    Scene scene;
    scene.name = path;
    CAdvTranslatorFactory factory(&scene);
    CAdvCommandControl control(&factory);
    ASSERT_TRUE(control.LoadScript(path.c_str())) << path;
    ASSERT_NE(control.GetCurrent(), nullptr) << path << " has its start command";
    int calls = 0;
    while (control.Execute(nullptr)) ASSERT_LT(++calls, 1000) << path;
    EXPECT_EQ(calls, 1) << path << ": with only the flow types in the table nothing waits";
    for (int i = 0; i < control.GetCount(); ++i) {
      const CAdvCommand* command = control.GetCommandAt(i);
      const bool ran = command->id != 1 && (command->type == 0 || command->type == 1);
      EXPECT_EQ(scene.ranges.IsRead(path, command->id), ran) << path << " command " << command->id;
    }
  }
}

TEST_F(SampleScriptsTest, TheEveryCommandScriptHoldsEachKnownTypeOnce) {
  CAdvCommandControl control;
  ASSERT_TRUE(control.LoadScript(sampledata::kEveryCommandScript));
  std::multiset<int> types;
  for (int i = 1; i < control.GetCount(); ++i) types.insert(control.GetCommandAt(i)->type);
  const std::set<int> known = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                               41, 42, 43, 44, 45, 46, 47, 48, 50, 51, 52, 53, 54, 60, 70};
  EXPECT_EQ(std::set<int>(types.begin(), types.end()), known);
  CAdvCommand* jump = nullptr;
  for (int i = 0; i < control.GetCount(); ++i)
    if (control.GetCommandAt(i)->type == 60) jump = control.GetCommandAt(i);
  ASSERT_NE(jump, nullptr);
  ASSERT_NE(control.FindById(jump->links[0]), nullptr) << "the replay jump names a command of the script";
  EXPECT_GT(jump->links[0], jump->nextId) << "and jumps over the command after it";
}

TEST_F(SampleScriptsTest, RecordsOutOfOrderStillRunInTheirLinkedOrder) {
  Scene scene;
  scene.name = sampledata::kForwardLinkScript;
  CAdvTranslatorFactory factory(&scene);
  CAdvCommandControl control(&factory);
  ASSERT_TRUE(control.LoadScript(sampledata::kForwardLinkScript));
  EXPECT_EQ(control.GetCommandAt(1)->next, nullptr) << "its successor comes later in the file";
  LogCapture log;
  EXPECT_TRUE(control.Execute(nullptr));
  EXPECT_FALSE(control.Execute(nullptr));
  EXPECT_TRUE(log.lines.empty());
  const ReadRangeEntry* entry = scene.ranges.FindEntry(scene.name);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->ranges.size(), 1u);
  EXPECT_EQ(entry->ranges[0].first, 3u);
  EXPECT_EQ(entry->ranges[0].last, 3u + static_cast<uint32_t>(control.GetCount()) - 2);
}

// Every count a script holds (the command count, each text's length) made wrong in turn, as a
// damaged copy has it: each such file is refused and named in the log, unless it still reads as
// the very same commands (an empty text's length one longer takes the next length's first byte,
// and the rest of that length then reads as an empty text). None plays otherwise, or silently.
TEST_F(SampleScriptsTest, AScriptWithAnyCountDamagedIsRefusedAndSaysSo) {
  const char* const path = sampledata::kFlowScript;
  CFile file;
  ASSERT_TRUE(file.Open(path));
  std::vector<uint8_t> whole(static_cast<size_t>(file.GetSize()));
  ASSERT_EQ(file.Read(whole.data(), 1, static_cast<unsigned int>(whole.size())), whole.size());
  auto wordAt = [&](size_t at) {
    return static_cast<uint32_t>(whole[at]) | static_cast<uint32_t>(whole[at + 1]) << 8 |
           static_cast<uint32_t>(whole[at + 2]) << 16 | static_cast<uint32_t>(whole[at + 3]) << 24;
  };
  // Where the counts stand: the command count after the signature, then in each record, past its
  // numbers, arguments, next id and links, the lengths of the name and the 32 texts.
  std::vector<size_t> counts = {CAdvCommandControl::kSignatureSize};
  size_t at = CAdvCommandControl::kSignatureSize + 4;
  for (uint32_t n = 0; n < wordAt(CAdvCommandControl::kSignatureSize); ++n) {
    at += 4 * (4 + CAdvCommand::kArgCount + 1 + CAdvCommand::kLinkCount);
    for (int text = 0; text < 1 + CAdvCommand::kArgCount; ++text) {
      ASSERT_LE(at + 4, whole.size());
      counts.push_back(at);
      at += 4 + wordAt(at);
    }
  }
  ASSERT_EQ(at, whole.size()) << "the walk ends where the file does";
  CAdvCommandControl original;
  ASSERT_TRUE(original.LoadScriptFromMemory(whole.data(), whole.size(), path));
  const std::string commands = original.SaveScriptToMemory();
  const std::string line = std::string("CAdvCommandControl::LoadScript() スクリプトファイルが壊れています。<") + path + ">";
  int refused = 0;
  for (const size_t count : counts) {
    const uint32_t value = wordAt(count);
    for (const uint32_t wrong : {0u, value - 1, value + 1, value + 0x100, 0xFFFFFFFFu}) {
      if (wrong == value) continue;
      std::vector<uint8_t> damaged = whole;
      for (int i = 0; i < 4; ++i) damaged[count + static_cast<size_t>(i)] = static_cast<uint8_t>(wrong >> (8 * i));
      LogCapture log;
      CAdvCommandControl control;
      if (control.LoadScriptFromMemory(damaged.data(), damaged.size(), path)) {
        EXPECT_EQ(control.SaveScriptToMemory(), commands) << "the count at " << count << " read " << wrong << " for "
                                                          << value << " loads other commands";
        EXPECT_TRUE(log.lines.empty());
      } else {
        ++refused;
        EXPECT_TRUE(log.Has(line)) << "the count at " << count << " read " << wrong << " for " << value;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
