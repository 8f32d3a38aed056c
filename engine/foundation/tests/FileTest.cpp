/*
 * Checks the file classes and the memory copy against real files in a temporary directory, which
 * relative names refer to. The tests cover partial and failed transfers, positions after a
 * failure, sizes beyond 32 bits, sharing, and path spelling. Limits and failures are forced
 * through platform test switches, which have to be switched back before the next ordinary call.
 */
#include "engine/foundation/File.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/foundation/FastMemCopy.h"
#include "engine/foundation/PlainFile.h"
#include "engine/foundation/Win32File.h"
#include "platform/kernel/Cpu.h"
#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(PlainFile, ReadCountsWholeElementsOfWhatIsLeft) {
  TempDir dir;
  WriteFileBytes("twenty.bin", "abcdefghij0123456789");
  CPlainFile file;
  ASSERT_EQ(file.Open("twenty.bin"), 1);
  ASSERT_TRUE(file.Seek(10, 0));
  char buffer[40] = {};
  // Ten bytes are left, which is two whole elements of 4 and a partial one of 2 bytes. The partial
  // one is not counted, but its bytes still reach the buffer.
  EXPECT_EQ(file.Read(buffer, 4, 10), 2u);
  EXPECT_EQ(file.Tell(), 20);  // the last partial element is consumed too
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  file.Rewind();
  EXPECT_EQ(file.Read(buffer, 0, 10), 0u);
  EXPECT_EQ(file.Read(buffer, 4, 0), 0u);
  EXPECT_EQ(file.Tell(), 0);
  // The product is 0x100010000, whose low 32 bits are only 0x10000. The 20 bytes in the file fit
  // the buffer, but make no whole element, hence the result 0.
  EXPECT_EQ(file.Read(buffer, 0x10000, 0x10001), 0u);  // a product past 4 GiB wraps nowhere
  EXPECT_EQ(file.Tell(), 20);
}

TEST(PlainFile, SeekWithAnUnknownOriginFailsAndStays) {
  TempDir dir;
  WriteFileBytes("f.bin", "0123456789");
  CPlainFile file;
  ASSERT_EQ(file.Open("f.bin"), 1);
  file.Seek(4, 0);
  // Origins are 0 for the start, 1 for the current position and 2 for the end; 3 is none of them.
  EXPECT_FALSE(file.Seek(0, 3));
  EXPECT_EQ(file.Tell(), 4);
  EXPECT_TRUE(file.Seek(-2, 2));
  EXPECT_EQ(file.Tell(), 8);
  EXPECT_TRUE(file.Seek(-1, 1));
  EXPECT_EQ(file.Tell(), 7);
  // From 7 this would land at -93, before the start of the file.
  EXPECT_FALSE(file.Seek(-100, 1));
  EXPECT_EQ(file.GetSize(), 10);
}

TEST(Win32File, ShortReadsAreRetriedUntilEverythingArrived) {
  TempDir dir;
  WriteFileBytes("f.bin", "0123456789");
  CWin32File file;
  ASSERT_TRUE(file.OpenRead("f.bin"));
  // Each system read now yields at most 3 bytes, so the 10 bytes arrive as 3, 3, 3 and 1, and Read
  // has to loop.
  platform::testing::LimitFileReadChunk(3);
  char buffer[10];
  EXPECT_TRUE(file.Read(buffer, 10));
  platform::testing::LimitFileReadChunk(0);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  file.Seek(6, FILE_BEGIN);
  // Only 4 bytes follow position 6. A read that cannot be filled counts as failed as a whole, so
  // the position goes back to 6 and not to the end.
  EXPECT_FALSE(file.Read(buffer, 8));  // the end comes first: back to where it was
  EXPECT_EQ(file.Tell(), 6);
}

TEST(Win32File, FailedWritesLeaveThePosition) {
  TempDir dir;
  CWin32File file;
  ASSERT_TRUE(file.OpenWrite("out.bin", true));
  ASSERT_TRUE(file.Write("abc", 3));
  platform::testing::FailFileWrites(true);
  EXPECT_FALSE(file.Write("defg", 4));
  platform::testing::FailFileWrites(false);
  // Still just after "abc", so a caller could try the same write again without leaving a gap.
  EXPECT_EQ(file.Tell(), 3);
  EXPECT_EQ(file.GetSize(), 3);
  CWin32File closed;
  // Without an open file the size is -1 here, which tells it from an empty file; CFile answers 0
  // instead.
  EXPECT_EQ(closed.GetSize(), -1);
  EXPECT_FALSE(closed.Read(nullptr, 0));
  EXPECT_FALSE(closed.SetEnd());
}

// Sizes and positions are whole at any size: the low 32 bits of 4 GiB + 5 would pass the file
// off as 5 bytes long, and an int would take 3 GiB for a negative size.
TEST(PlainFile, SizesPastTwoGigabytesAreWhole) {
  TempDir dir;
  // INT_MAX is the largest size an int holds; the other two are past an int and past 32 bits.
  for (const int64_t size : {int64_t{3} << 30, (int64_t{4} << 30) + 5, int64_t{INT_MAX}}) {
    WriteFileBytes("huge.bin", "");
    std::filesystem::resize_file("huge.bin", static_cast<uintmax_t>(size));
    CPlainFile plain;
    ASSERT_EQ(plain.Open("huge.bin"), 1);
    EXPECT_EQ(plain.GetSize(), size);
    EXPECT_EQ(plain.GetSize64(), size);
    CFile file;
    // Opens while plain still has the file open, which works because both only read.
    ASSERT_TRUE(file.Open("huge.bin"));
    EXPECT_EQ(file.GetSize(), size);
  }
}

// A sparse file of 5 GiB with a marker byte past 2 GiB and one past 4 GiB: each move lands where
// it says from every origin, and the byte there is read.
TEST(File, SeeksAndTellsPastTwoAndFourGigabytes) {
  TempDir dir;
  constexpr int64_t kGiB = int64_t{1} << 30;
  constexpr int64_t kSize = 5 * kGiB, kPast2 = 2 * kGiB + 1, kPast4 = 4 * kGiB + 1;
  testsupport::WriteSparseFile("huge.bin", kSize, {{0, "0"}, {kPast2, "A"}, {kPast4, "B"}});
  // The moves depend on their order, as origin 1 counts from where the previous read ended. After
  // the first move and its one-byte read the position is kPast2 + 1, so the second offset
  // subtracts exactly that to land on kPast4. The fifth goes back from kPast4 + 1 to 0 in the same
  // way.
  struct Move {
    int64_t offset;
    int origin;
    int64_t position;
    char byte;  // read there; the position then moves one on
  } moves[] = {
      {kPast2, 0, kPast2, 'A'},
      {kPast4 - (kPast2 + 1), 1, kPast4, 'B'},
      {kPast2 - kSize, 2, kPast2, 'A'},
      {kPast4 - kSize, 2, kPast4, 'B'},
      {-(kPast4 + 1), 1, 0, '0'},
      {kPast4, 0, kPast4, 'B'},
  };
  CFile file;
  ASSERT_TRUE(file.Open("huge.bin"));
  for (const Move& m : moves) {
    SCOPED_TRACE(m.position);
    ASSERT_TRUE(file.Seek(m.offset, m.origin));
    EXPECT_EQ(file.Tell(), m.position);
    char got = 0;
    ASSERT_EQ(file.Read(&got, 1, 1), 1u);
    EXPECT_EQ(got, m.byte);
    EXPECT_EQ(file.Tell(), m.position + 1);
  }
  // A move before the start fails and stays.
  EXPECT_FALSE(file.Seek(-kSize, 1));
  // The last move read one byte at kPast4, and the failed seek must not disturb the position after
  // it.
  EXPECT_EQ(file.Tell(), kPast4 + 1);
}

TEST(File, CreateAppendsOrEmpties) {
  TempDir dir;
  WriteFileBytes("log.txt", "old");
  CFile file;
  // The second argument decides what happens to an existing file: false keeps its content and
  // writes after it, true empties it.
  ASSERT_TRUE(file.Create("log.txt", false));
  EXPECT_EQ(file.Write("+new", 1, 4), 4u);
  // A created file is shared with nobody, so it has to be closed before its content can be read
  // back.
  file.Close();
  EXPECT_EQ(ReadFileBytes("log.txt"), "old+new");
  ASSERT_TRUE(file.Create("log.txt", true));
  EXPECT_EQ(file.Write("x", 1, 1), 1u);
  file.Close();
  EXPECT_EQ(ReadFileBytes("log.txt"), "x");
}

TEST(File, CreatedFilesShareWithNobody) {
  TempDir dir;
  CFile writer;
  ASSERT_TRUE(writer.Create("a.txt", true));
  CFile reader;
  EXPECT_FALSE(reader.Open("a.txt"));
  CFile other;
  // Asking to append makes no difference: a second writer is refused as well while the first is
  // open.
  EXPECT_FALSE(other.Create("a.txt", false));
  writer.Close();
  ASSERT_TRUE(reader.Open("a.txt"));
  CFile second;
  EXPECT_TRUE(second.Open("a.txt"));  // readers share
}

TEST(File, RelativeAbsoluteAndEitherSeparatorOpenTheSameFile) {
  TempDir dir;
  std::filesystem::create_directories("cfg");
  WriteFileBytes("cfg/event.csv", "row");
  // Kept in a named string because the list below holds only a pointer into it.
  std::string absolute = platform::HostToWindowsPath(dir.Path()) + "\\cfg\\event.csv";
  for (const char* path : {"cfg\\event.csv", "cfg/event.csv", "CFG\\Event.CSV", absolute.c_str()}) {
    CFile file;
    ASSERT_TRUE(file.Open(path)) << path;
    char buffer[3];
    EXPECT_EQ(file.Read(buffer, 1, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "row");
  }
}

TEST(File, NothingOpenAnswersZeroOrFalse) {
  TempDir dir;
  CFile file;
  char buffer[4];
  EXPECT_FALSE(file.Open(""));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Open("missing.txt"));
  EXPECT_EQ(file.Read(buffer, 1, 4), 0u);
  EXPECT_EQ(file.Write(buffer, 1, 4), 0u);
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_FALSE(file.Seek(0, 0));
  EXPECT_EQ(file.Tell(), 0);
  // Rewind returns nothing to check; with no file open it must simply come back.
  file.Rewind();
  // Create makes the file but not the folders leading to it.
  EXPECT_FALSE(file.Create("no\\such\\folder\\x.txt", true));
}

TEST(FastMemCopy, CopiesEverySizeBandExactly) {
  // The copy must give the same bytes whichever processor features are reported, so every size
  // runs under both settings.
  for (long features : {0L, -1L}) {
    platform::testing::ForceCpuFeatures(features);
    for (uint32_t size : {0u, 3u, 63u, 64u, 1000u, 40000u, 70000u, 300000u}) {
      // Three bytes more than size leave room for the source offset of 3, and in the target for
      // one guard byte before the copy and two after it.
      std::string source(size + 3, '\0');
      // The pattern repeats only after 256 bytes, since 7 is odd, so data copied from a slightly
      // wrong offset does not compare equal.
      for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 7 + 1);
      std::string target(size + 3, 'x');
      FastMemCopy(target.data() + 1, source.data() + 3, size);  // unaligned on both sides
      EXPECT_EQ(target.substr(1, size), source.substr(3, size)) << size;
      EXPECT_EQ(target[0], 'x');
      // The target's copy covers 1 to size, so this is the first byte behind it; a change here
      // means the copy ran over its end.
      EXPECT_EQ(target[size + 1], 'x');
    }
  }
  platform::testing::ForceCpuFeatures(-1);
}

}  // namespace
