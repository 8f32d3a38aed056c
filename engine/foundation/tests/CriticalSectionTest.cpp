/*
 * Checks how a critical section and its scoped lock count entries, and which misuse they report.
 * The fixture turns on the debug log in a temporary directory; a test then provokes a case, reads
 * log.txt back and counts the expected message in it. Messages written by a destructor are looked
 * for after an inner scope has closed.
 */
#include "engine/foundation/CriticalSection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/DebugLog.h"
#include "tests/support/TempDir.h"

namespace {

// Each test runs in its own process (one per test), so enabling the log here is private to it.
class LockTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  void SetUp() override { EnableDebugLog(); }
  std::string Log() { return testsupport::ReadFileBytes(dir.File("log.txt")); }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Goes on one byte after each match, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(LockTest, LeaveWithoutEnterIsLoggedAndIgnored) {
  CCriticalSection section;
  section.Leave();
  EXPECT_EQ(section.GetEntryCount(), 0);
  EXPECT_EQ(Count(Log(), "CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。\r\n"), 1u);
}

TEST_F(LockTest, DestroyingAnEnteredSectionLogsOnceAndLeavesEveryEntry) {
  {
    CCriticalSection section;
    section.Enter();
    section.Enter();
    section.Enter();
  }
  std::string log = Log();
  EXPECT_EQ(Count(log, "CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。"), 1u);
  // The destructor's own leaves match the three entries, so none of them is reported as one too
  // many.
  EXPECT_EQ(Count(log, "Leave()が呼び出された"), 0u);
}

TEST_F(LockTest, NullLockCountsAndLogsItsConstruction) {
  {
    CCriticalLock lock(nullptr);
    // A lock without a section still counts its entry, so the Leave below is matched and logs
    // nothing.
    EXPECT_EQ(lock.GetCount(), 1);
    lock.Leave();
    EXPECT_EQ(lock.GetCount(), 0);
  }
  std::string log = Log();
  EXPECT_EQ(Count(log, "CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。"), 1u);
  EXPECT_EQ(Count(log, "Leaveが呼び出された"), 0u);
}

TEST_F(LockTest, EarlyLeaveLeavesNothingAtScopeEndAndSecondLeaveIsLogged) {
  CCriticalSection section;
  {
    CCriticalLock lock(&section);
    lock.Leave();
    EXPECT_EQ(section.GetEntryCount(), 0);
    // The lock's own count is already 0, so the message comes from the lock and the section is not
    // left again.
    lock.Leave();
  }
  EXPECT_EQ(section.GetEntryCount(), 0);
  EXPECT_EQ(Count(Log(), "CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。"), 1u);
}

TEST_F(LockTest, NestedLocksEachLeaveTheirOwnEntries) {
  CCriticalSection section;
  {
    CCriticalLock outer(&section);
    {
      CCriticalLock inner(&section);
      inner.Enter();
      // One entry from outer, one from inner's constructor and one from inner.Enter(). Inner's
      // destructor gives back its two and leaves outer's.
      EXPECT_EQ(section.GetEntryCount(), 3);
    }
    EXPECT_EQ(section.GetEntryCount(), 1);
  }
  EXPECT_EQ(section.GetEntryCount(), 0);
  EXPECT_EQ(Count(Log(), "呼び出された"), 0u);
}

TEST(ExecCharset, LiteralsAreShiftJis) {
  // The second byte, 5C, is also the ASCII backslash. The Japanese messages expected above are
  // compared byte by byte, so they match only if literals are compiled in this encoding.
  EXPECT_EQ(std::string("ソ"), std::string("\x83\x5C"));
}

}  // namespace
