/*
 * Checks process start-up: splitting the command line, the life of CStartup, and the named mutex
 * behind the single-instance check. CStartup publishes its arguments and runs the start-up hooks
 * when built; its end stops the threads, runs the shutdown hooks and then drops the arguments. The
 * mutex tests need a second process, so they start this same test program again with a role, and
 * InstanceChild.Role plays that part. Parent and child keep in step by exchanging lines of text.
 */
#include "engine/foundation/Startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/NamedMutex.h"
#include "engine/foundation/SingleInstance.h"
#include "engine/foundation/ThreadBase.h"
#include "platform/kernel/CommandLine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

using Args = std::vector<std::string>;

// A space outside quotes ends an argument, so "a  b" has an empty one in the middle, while a
// trailing space adds none. An opening quote counts only at the start of an argument, and its
// closing quote must be followed by a space or the end: in "a "b"c" the inner quotes are followed
// by b and c and stay as text. With no closing quote the rest is kept, quote included.
TEST(CommandLineSplit, QuotesSpacesAndTheirEdges) {
  struct Case {
    const char* line;
    Args want;
  } cases[] = {
      {"\"C:\\Prog Files\\v.exe\" viewer", {"C:\\Prog Files\\v.exe", "viewer"}},
      {"a  b", {"a", "", "b"}},
      {"a b ", {"a", "b"}},
      {"\"unclosed arg", {"\"unclosed arg"}},
      {"v \"a \"b\"c\" d", {"v", "a \"b\"c", "d"}},
      {"\"\" x", {"", "x"}},
      {"say\"quoted\" x", {"say\"quoted\"", "x"}},
      {"", {}},
      {" a", {"", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CStartup::SplitCommandLine(c.line), c.want) << c.line;
  EXPECT_TRUE(CStartup::SplitCommandLine(nullptr).empty());
}

TEST(CommandLineSplit, GivesBackTheArgumentsMainHandedOver) {
  char a0[] = "/opt/my games/velmora";
  char a1[] = "";
  char a2[] = "SCRIPT_TOOL_EXECUTE";
  char a3[] = "a b c";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  platform::SetCommandLineFromArgs(4, argv);
  // The first and last arguments contain spaces, so they come back whole only if the joined line
  // put them in quotes.
  EXPECT_EQ(CStartup::SplitCommandLine(GetCommandLineA()), Args({a0, a1, a2, a3}));
}

// The hooks are plain functions that cannot capture, so they report the order of events through
// this global.
std::vector<std::string> g_order;
void StartupHook() {
  g_order.push_back("start-up hook");
}

class WaitingThread : public CThreadBase {
 public:
  void ThreadProc() override {
    while (IsRunning()) Wait(INFINITE);
  }
};
WaitingThread* g_sleeper = nullptr;
void ShutdownHook() {
  if (g_sleeper == nullptr) return;  // a start-up object of a later test in the same process
  // Records what a shutdown hook can still see: the threads should be stopped by now, but the
  // arguments still readable.
  g_order.push_back(g_sleeper->IsRunning() ? "threads still running" : "threads stopped");
  g_order.push_back("arguments " + std::to_string(CStartup::GetArgumentCount()));
}

TEST(CStartup, PublishesArgumentsRunsHooksAndStopsThreadsAtTheEnd) {
  // The split arguments come from this process-wide line, which includes the program, so the count
  // is 3 although the constructor is handed only "viewer x".
  platform::SetCommandLine("\"C:\\Prog Files\\v.exe\" viewer x");
  AddStartupCallback(MakeFunctionCallback(StartupHook));
  AddShutdownCallback(MakeFunctionCallback(ShutdownHook));
  WaitingThread sleeper;
  g_sleeper = &sleeper;
  char commandLine[] = "viewer x";
  {
    CStartup startup(reinterpret_cast<HINSTANCE>(0x400000), nullptr, commandLine, 1);
    EXPECT_EQ(CStartup::GetArgumentCount(), 3);
    EXPECT_EQ(CStartup::GetArgument(0), "C:\\Prog Files\\v.exe");
    EXPECT_EQ(CStartup::GetArgument(1), "viewer");
    EXPECT_EQ(CStartup::GetArgument(5), "");
    EXPECT_EQ(CStartup::GetArgument(-1), "");
    EXPECT_EQ(CStartup::GetCommandLine(), commandLine) << "kept as given, not split";
    EXPECT_EQ(CStartup::GetInstanceHandle(), reinterpret_cast<HINSTANCE>(0x400000));
    EXPECT_EQ(CStartup::GetShowCommand(), 1);
    // Left running on purpose, so that the end of the scope has a thread to stop before the
    // shutdown hook looks at it.
    ASSERT_TRUE(sleeper.Start());
  }
  EXPECT_EQ(g_order, Args({"start-up hook", "threads stopped", "arguments 3"}));
  EXPECT_EQ(CStartup::GetArgumentCount(), 0);
  EXPECT_EQ(CStartup::GetArgument(0), "");
  sleeper.Stop();

  // A hook added after its list has run is never invoked.
  AddShutdownCallback(MakeFunctionCallback(ShutdownHook));
  // Still the three entries from before: one from the start-up hook and two from the shutdown
  // hook.
  EXPECT_EQ(g_order.size(), 3u);
  g_sleeper = nullptr;  // the sleeper ends here; the hook stays registered for the process
}

TEST(CStartup, EmptyCommandLineHasNoArguments) {
  platform::SetCommandLine("");
  CStartup startup(nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(CStartup::GetArgumentCount(), 0);
  EXPECT_EQ(CStartup::GetArgument(0), "");
}

class InstanceTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  void SetUp() override {
    // The XDG rules ask for a runtime folder that only its owner can use.
    chmod(dir.Path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  }
};

// The second copy's half of the tests below (runs only when started by one of them).
TEST(InstanceChild, Role) {
  const char* role = testsupport::ChildRole();
  if (role == nullptr) GTEST_SKIP() << "runs as a second process only";
  if (std::string(role) == "single") {
    CSingleInstance instance;
    testsupport::ChildSend(instance.IsFirstInstance() ? "first" : "second");
    // Keeps the instance object alive until the parent has done its part; leaving the block
    // earlier would free the name.
    testsupport::ChildWaitForParent();
  } else {
    CNamedMutexGuard guard;
    CNamedMutex probe;
    testsupport::ChildSend(probe.Create("velmora_shared_block") == 2 ? "exists" : "free");
    probe.Release();
    // Blocks while the parent holds the guard, so this line reaches the parent only after its
    // release.
    testsupport::ChildSend(guard.Acquire("velmora_shared_block") ? "acquired" : "failed");
    guard.Release();
  }
  // Ends the child at once, without the test runner's report or the exit handlers of the process.
  _exit(0);
}

TEST_F(InstanceTest, SecondCopyIsRefusedWhileTheFirstRuns) {
  CSingleInstance first;
  EXPECT_TRUE(first.IsFirstInstance());
  testsupport::ChildProcess second;
  ASSERT_TRUE(second.Start("InstanceChild.Role", "single"));
  EXPECT_EQ(second.ReadLine(), "second");
  second.Release();
  EXPECT_EQ(second.Wait(), 0);
}

TEST_F(InstanceTest, CopyThatDiedNoLongerBlocksANewOne) {
  testsupport::ChildProcess crashed;
  ASSERT_TRUE(crashed.Start("InstanceChild.Role", "single"));
  ASSERT_EQ(crashed.ReadLine(), "first");
  // The child is still waiting with its instance held, so it dies without giving the name back.
  crashed.Kill();
  crashed.Wait();
  CSingleInstance next;
  EXPECT_TRUE(next.IsFirstInstance());
}

TEST_F(InstanceTest, NamedMutexAnswersOwnedThenExisting) {
  CNamedMutex first, second;
  EXPECT_EQ(first.Create("velmora_mutex"), 1);
  // Create answers 1 when it made the mutex and 2 when the name already existed.
  EXPECT_EQ(second.Create("velmora_mutex"), 2);
  second.Release();
  first.Release();
  EXPECT_EQ(second.Create("velmora_mutex"), 1);
}

TEST_F(InstanceTest, GuardReleaseLetsAWaitingProcessGoOn) {
  CNamedMutexGuard guard;
  ASSERT_TRUE(guard.Acquire("velmora_shared_block"));
  testsupport::ChildProcess other;
  ASSERT_TRUE(other.Start("InstanceChild.Role", "guard"));
  // Reading this before the release proves that the child looked at the name while the parent
  // still held it.
  EXPECT_EQ(other.ReadLine(), "exists");
  guard.Release();
  EXPECT_EQ(other.ReadLine(), "acquired");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_TRUE(guard.Acquire("velmora_shared_block"));
}

}  // namespace
