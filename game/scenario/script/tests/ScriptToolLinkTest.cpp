/*
 * Checks the block of shared memory through which the game and a script tool talk: the game marks
 * its presence, acknowledges tool mode, reports its script path and command id, and reads a path
 * the tool left. Each test sets the command line before it makes a CScriptToolLink, because the
 * link takes its mode and arguments from there. The link writes its last marks when it is
 * destroyed, so the tests on those marks close its scope before they read the block.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/foundation/Startup.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "platform/kernel/CommandLine.h"
#include "tests/support/TempDir.h"

namespace {

using namespace scripttool;

// Each test has its own runtime folder (so its own block) and its own command line; the tool's
// side is a plain view of the block.
class ScriptToolLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Create(), since the block's place depends on this folder; the final 1 replaces a
    // value already in the environment.
    setenv("XDG_RUNTIME_DIR", m_Dir.Path().c_str(), 1);
    ASSERT_TRUE(m_Tool.Create(kMappingName, kBlockSize, 0));
  }
  void TearDown() override {
    m_Startup.reset();
    m_Tool.Close();
    unsetenv("XDG_RUNTIME_DIR");
  }
  // CStartup is handed a pointer into m_Line, so the text is a member that outlives this call. The
  // old CStartup goes first, because assigning to m_Line may change or move the characters it was
  // given.
  void CommandLine(const char* line) {
    m_Startup.reset();
    platform::SetCommandLine(line);
    m_Line = line;
    m_Startup = std::make_unique<CStartup>(nullptr, nullptr, m_Line.data(), 1);
  }
  // A copy of the block as the tool sees it now.
  std::string Block() {
    // A mapped block keeps others out, as the last test shows, so it is copied and let go at once
    // instead of being held during the checks.
    auto* view = static_cast<const char*>(m_Tool.Map());
    std::string copy = view != nullptr ? std::string(view, kBlockSize) : std::string();
    m_Tool.Unmap();
    return copy;
  }
  // Writes exactly the given bytes and adds no closing zero; a caller that wants one puts it in
  // the string.
  void Poke(size_t offset, const std::string& bytes) {
    auto* view = static_cast<char*>(m_Tool.Map());
    ASSERT_NE(view, nullptr);
    std::memcpy(view + offset, bytes.data(), bytes.size());
    m_Tool.Unmap();
  }
  // Reads four bytes, low byte first: 11 22 33 44 gives 0x44332211. The cast to uint8_t keeps a
  // byte of 0x80 or more from spreading its sign over the higher bits.
  static uint32_t Word(const std::string& block, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(block[at + i])) << (8 * i);
    return v;
  }

  testsupport::TempDir m_Dir{false};
  CSharedMemory m_Tool;
  std::unique_ptr<CStartup> m_Startup;
  // Declared after m_Startup and so destroyed before it, which is why TearDown() resets m_Startup
  // itself.
  std::string m_Line;
};

TEST_F(ScriptToolLinkTest, ToolModeNeedsTheExactArgument) {
  struct Case {
    const char* line;
    bool tool;
  } cases[] = {
      {"v.exe SCRIPT_TOOL_EXECUTE", true},
      {"v.exe script_tool_execute", false},
      {"v.exe SCRIPT_TOOL_EXECUTE_", false},
      {"v.exe viewer SCRIPT_TOOL_EXECUTE", false},
      {"v.exe", false},
  };
  for (const Case& c : cases) {
    // The block outlives each case, so the 1 from a case in tool mode would still stand in the
    // next.
    Poke(kToolModeAck, std::string(1, '\0'));
    CommandLine(c.line);
    CScriptToolLink link;
    link.CheckCommandLine();
    EXPECT_EQ(link.IsToolMode(), c.tool) << c.line;
    EXPECT_EQ(Block()[kToolModeAck], c.tool ? 1 : 0) << c.line;
  }
}

// Two spaces in a row make an empty argument, and the count stops there: "a  b" counts 1. With the
// empty one directly after the mode the count is 0, though HasScriptArguments() still says yes
// because an argument follows.
TEST_F(ScriptToolLinkTest, ScriptArgumentsAreTheNonEmptyRunAfterTheMode) {
  struct Case {
    const char* line;
    bool has;
    int count;
  } cases[] = {
      {"v.exe SCRIPT_TOOL_EXECUTE a  b", true, 1},
      {"v.exe SCRIPT_TOOL_EXECUTE a b", true, 2},
      {"v.exe SCRIPT_TOOL_EXECUTE", false, 0},
      {"v.exe SCRIPT_TOOL_EXECUTE  b", true, 0},
  };
  for (const Case& c : cases) {
    CommandLine(c.line);
    CScriptToolLink link;
    EXPECT_EQ(link.HasScriptArguments(), c.has) << c.line;
    EXPECT_EQ(link.CountScriptArguments(), c.count) << c.line;
  }
  CommandLine("v.exe SCRIPT_TOOL_EXECUTE scr\\a.txt");
  CScriptToolLink link;
  EXPECT_EQ(link.GetScriptArgument(0), "scr\\a.txt");
  EXPECT_EQ(link.GetScriptArgument(1), "");
}

TEST_F(ScriptToolLinkTest, OutsideToolModeOnlyThePresenceByteIsWritten) {
  CommandLine("v.exe");
  // Filled in as the tool would, so that any write by the game outside tool mode would show in the
  // comparison below.
  Poke(kScriptPath, "tool's path");
  Poke(kCommandId, std::string("\x11\x22\x33\x44", 4));
  {
    CScriptToolLink link;
    link.CheckCommandLine();
    EXPECT_EQ(Block()[kGamePresent], 1) << "present while the link lives";
    link.SetScriptPath("scr\\a.txt");
    link.SetCommandId(7);
    EXPECT_EQ(link.GetToolScriptPath(), "");
  }
  const std::string block = Block();
  EXPECT_EQ(block[kGamePresent], 0);
  EXPECT_EQ(block.substr(kScriptPath, 12), std::string("tool's path\0", 12));
  EXPECT_EQ(Word(block, kCommandId), 0x44332211u);
  EXPECT_EQ(block[kGameEnded], 0);
  EXPECT_EQ(block[kEndFlag], 0);
}

TEST_F(ScriptToolLinkTest, InToolModeTheGameReportsItsScriptAndCommandsAndItsEnd) {
  CommandLine("v.exe SCRIPT_TOOL_EXECUTE");
  {
    CScriptToolLink link;
    link.CheckCommandLine();
    ASSERT_TRUE(link.IsToolMode());
    link.SetScriptPath("scr\\category_000\\sc_000_000.txt");
    // A high id, to show that all four bytes arrive and the top bit is kept.
    link.SetCommandId(0xFFFFFFF0u);
    std::string block = Block();
    EXPECT_STREQ(block.c_str() + kScriptPath, "scr\\category_000\\sc_000_000.txt");
    EXPECT_EQ(Word(block, kCommandId), 0xFFFFFFF0u);

    link.SetScriptPath(std::string(400, 'x'));  // cut to fit the field
    block = Block();
    EXPECT_EQ(block.substr(kScriptPath, kScriptPathSize - 1), std::string(kScriptPathSize - 1, 'x'));
    EXPECT_EQ(block[kScriptPath + kScriptPathSize - 1], '\0');
    EXPECT_EQ(Word(block, kCommandId), 0xFFFFFFF0u) << "the id after the field is untouched";

    Poke(kScriptPath, std::string(kScriptPathSize, 'y'));  // the tool left no zero
    // Reading is bounded by the field: with no zero in it, all but its last byte comes back, and
    // the command id that follows is not read as text.
    EXPECT_EQ(link.GetToolScriptPath(), std::string(kScriptPathSize - 1, 'y'));
    Poke(kScriptPath, std::string("scr\\b.txt\0", 10));
    EXPECT_EQ(link.GetToolScriptPath(), "scr\\b.txt");
  }
  const std::string block = Block();
  EXPECT_EQ(block[kGamePresent], 0);
  EXPECT_EQ(block[kGameEnded], 1);
  EXPECT_EQ(block[kEndFlag], 1);
}

TEST_F(ScriptToolLinkTest, AToolHoldingTheBlockCostsOneAccessNotTheGame) {
  CommandLine("v.exe SCRIPT_TOOL_EXECUTE");
  CScriptToolLink link;
  link.CheckCommandLine();
  ASSERT_TRUE(link.IsToolMode());
  // The thread ends but its mapping stays until the second thread lets go. The join makes sure the
  // block is already held when the link tries to write.
  std::thread hold([this] { ASSERT_NE(m_Tool.Map(), nullptr); });  // held by another thread
  hold.join();
  {
    LogCapture log;
    link.SetCommandId(5);
    EXPECT_EQ(log.CountFrom("CSharedMemory"), 1u) << "skipped with a line after the bounded wait";
  }
  std::thread release([this] { m_Tool.Unmap(); });
  release.join();
  // The skipped id 5 is dropped, not written late; the next call goes through as usual.
  EXPECT_EQ(Word(Block(), kCommandId), 0u);
  link.SetCommandId(6);
  EXPECT_EQ(Word(Block(), kCommandId), 6u);
}

}  // namespace
