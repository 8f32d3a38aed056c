/*
 * Tests CSerialStream, a byte buffer whose Serialize calls append values when storing and read
 * them back from a moving position when loading. The early tests fix the byte layout and the
 * handling of short or false lengths, working in memory only. The later ones go through SaveToFile
 * and LoadFromFile, which pack the buffer, write it to a temporary file and rename that into
 * place. Injected I/O failures, shared by the whole process and therefore reset after use, show
 * that a save leaves either the old file or the new one, whole.
 */
#include "engine/foundation/SerialStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/kernel/File.h"
#include "platform/kernel/IoSteps.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Turns a stream into a reader of the given bytes. Reset comes first so that a reused stream
// starts again at position 0 without its former content. The same stream is returned so that reads
// can be chained.
CSerialStream& Loading(CSerialStream& stream, const std::string& bytes) {
  stream.Reset();
  stream.GetBuffer().assign(bytes.begin(), bytes.end());
  stream.SetDirection(false);
  return stream;
}

std::string Bytes(CSerialStream& stream) {
  return std::string(stream.GetBuffer().begin(), stream.GetBuffer().end());
}

// One Serialize body serves both directions, so the order of its fields is the stored format;
// changing it would misread existing data.
struct Pair : CSerializable {
  int a = 0;
  std::string b;
  void Serialize(CSerialStream& stream) override { stream.Serialize(a).Serialize(b); }
};

TEST(SerialStream, ValuesOfEveryWidthRoundTrip) {
  CSerialStream out;
  unsigned char b = 0xAB;
  short s = -2;
  int i = 123456789;
  float f = 1.5f;
  long long q = -1234567890123LL;
  SerialValue16 v{};
  for (int k = 0; k < 16; ++k) v.bytes[k] = static_cast<uint8_t>(k + 1);
  std::string text = "テキスト";
  bool flag = true;
  Pair record;
  record.a = 7;
  record.b = "seven";
  out.Serialize(b).Serialize(s).Serialize(i).Serialize(f).Serialize(q).Serialize(v).Serialize(text).Serialize(flag)
      .Serialize(record);
  // The string counts as a 4-byte length plus its bytes, and the record as 4 for its int, 4 for
  // the length and 5 for "seven". There is no padding, type tag or record header.
  EXPECT_EQ(out.GetBuffer().size(), 1u + 2 + 4 + 4 + 8 + 16 + 4 + text.size() + 1 + 4 + 4 + 5);

  CSerialStream in;
  Loading(in, Bytes(out));
  unsigned char b2 = 0;
  short s2 = 0;
  int i2 = 0;
  float f2 = 0;
  long long q2 = 0;
  SerialValue16 v2{};
  std::string text2;
  bool flag2 = false;
  Pair record2;
  // Nothing in the buffer says which type comes next, so the reads must repeat the order of the
  // writes exactly.
  in.Serialize(b2).Serialize(s2).Serialize(i2).Serialize(f2).Serialize(q2).Serialize(v2).Serialize(text2)
      .Serialize(flag2).Serialize(record2);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(s2, s);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(f2, f);
  EXPECT_EQ(q2, q);
  EXPECT_EQ(std::memcmp(v2.bytes, v.bytes, 16), 0);
  EXPECT_EQ(text2, text);
  EXPECT_TRUE(flag2);
  EXPECT_EQ(record2.a, 7);
  EXPECT_EQ(record2.b, "seven");
  // Ending exactly at the end shows that every read took as many bytes as its write had put there.
  EXPECT_EQ(in.GetPosition(), in.GetBuffer().size());
}

// What a save holds must not depend on this build's type widths or byte order.
template <class T>
std::string Stored(T value) {
  // The parameter is a local copy because Serialize needs a variable it could also load into.
  CSerialStream out;
  out.Serialize(value);
  return Bytes(out);
}

template <class T>
T LoadedFrom(const std::string& bytes) {
  CSerialStream in;
  Loading(in, bytes);
  T value{};
  in.Serialize(value);
  return value;
}

TEST(SerialStream, EveryOperationHasItsFixedLittleEndianWidth) {
  // Expected strings that contain zero bytes are given a length, since a plain literal would end
  // at the first one. The risky rows are long and wchar_t, whose sizes differ between platforms:
  // they are stored as 8 and 4 bytes. As an example of the order, 0x1F600 becomes 00 F6 01 00.
  struct Case {
    const char* type;
    std::string stored;
    std::string expected;
  } cases[] = {
      {"char", Stored<char>('A'), "\x41"},
      {"signed char", Stored<signed char>(-2), "\xFE"},
      {"unsigned char", Stored<unsigned char>(0xAB), "\xAB"},
      {"bool", Stored<bool>(true), "\x01"},
      {"short", Stored<short>(-2), "\xFE\xFF"},
      {"unsigned short", Stored<unsigned short>(0x1234), "\x34\x12"},
      {"int", Stored<int>(0x01020304), "\x04\x03\x02\x01"},
      {"unsigned int", Stored<unsigned int>(0xA1B2C3D4u), "\xD4\xC3\xB2\xA1"},
      {"char32_t", Stored<char32_t>(0x1F600), std::string("\x00\xF6\x01\x00", 4)},
      {"wchar_t", Stored<wchar_t>(L'A'), std::string("\x41\x00\x00\x00", 4)},
      {"float", Stored<float>(1.5f), std::string("\x00\x00\xC0\x3F", 4)},
      {"long", Stored<long>(-2), "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
      {"unsigned long", Stored<unsigned long>(0x0102030405060708ull), "\x08\x07\x06\x05\x04\x03\x02\x01"},
      {"long long", Stored<long long>(-1234567890123LL), "\x35\xFB\x04\x8E\xE0\xFE\xFF\xFF"},
      {"unsigned long long", Stored<unsigned long long>(1), std::string("\x01\0\0\0\0\0\0\0", 8)},
      {"double", Stored<double>(-2.0), std::string("\0\0\0\0\0\0\x00\xC0", 8)},
      {"string", Stored<std::string>("ab"), std::string("\x02\0\0\0ab", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.stored, c.expected) << c.type;

  // And the same bytes load back to the same values.
  EXPECT_EQ(LoadedFrom<long>("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), -2L);
  EXPECT_EQ(LoadedFrom<wchar_t>(std::string("\x41\x00\x00\x00", 4)), L'A');
  EXPECT_EQ(LoadedFrom<short>("\xFE\xFF"), -2);
  EXPECT_EQ(LoadedFrom<double>(std::string("\0\0\0\0\0\0\x00\xC0", 8)), -2.0);
  EXPECT_EQ(LoadedFrom<float>(std::string("\x00\x00\xC0\x3F", 4)), 1.5f);
  EXPECT_EQ(LoadedFrom<unsigned long>(std::string("\x01\0\0\0", 4)), 0u);  // 4 of 8 bytes: past the end
}

TEST(SerialStream, StringsAreALengthAndTheirBytes) {
  CSerialStream out;
  std::string empty;
  out.Serialize(empty);
  // An empty string still takes its four length bytes, all zero.
  EXPECT_EQ(Bytes(out), std::string(4, '\0'));
  // The explicit length keeps the NUL and "cd" inside the string, so 5 is stored as its length.
  std::string withNul("ab\0cd", 5);
  out.Serialize(withNul);
  int after = 9;
  out.Serialize(after);
  CSerialStream in;
  Loading(in, Bytes(out));
  std::string a = "x", b;
  int tail = 0;
  // The position must advance by the stored 5, not by the 2 characters kept. Otherwise tail would
  // start at the NUL and read 00 63 64 09 instead of 9.
  in.Serialize(a).Serialize(b).Serialize(tail);
  EXPECT_EQ(a, "");
  EXPECT_EQ(b, "ab");  // up to the NUL, the rest still consumed
  EXPECT_EQ(tail, 9);
}

TEST(SerialStream, ReadingPastTheEndGivesZerosAndDoesNotMove) {
  CSerialStream in;
  Loading(in, std::string("\x01\x02\x03", 3));
  // A value other than zero, so that the zero below can only come from the failed read.
  int wide = 77;
  in.Serialize(wide);
  EXPECT_EQ(wide, 0);
  EXPECT_EQ(in.GetPosition(), 0u);
  short narrow = 0;
  unsigned char last = 0;
  // The failed 4-byte read consumed nothing, so narrower reads still get the bytes: 01 02 gives
  // 0x0201, then 03 is the last one.
  in.Serialize(narrow).Serialize(last);
  EXPECT_EQ(narrow, 0x0201);
  EXPECT_EQ(last, 3);
}

TEST(SerialStream, StoredLengthsAreNeverTrusted) {
  struct Case {
    int32_t length;
    // The most negative value gets its own row because negating it overflows, so a check that
    // first makes the length positive could miss it.
    const char* why;
  } cases[] = {{100, "longer than the rest"}, {-1, "negative"}, {INT32_MIN, "most negative"}};
  for (const Case& c : cases) {
    std::string bytes(reinterpret_cast<const char*>(&c.length), 4);
    bytes += "abc";
    CSerialStream in;
    Loading(in, bytes);
    std::string value = "old";
    in.Serialize(value);
    EXPECT_EQ(value, "") << c.why;
    EXPECT_EQ(in.GetPosition(), 4u) << c.why;  // just after the length field
  }
  // A nested stream also begins with a length and follows the same rule: 0x7FFFFFFF is announced
  // with only two bytes left, so it stays empty. The literal is split so that "ab" is not taken
  // into the hex escape.
  CSerialStream nested;
  CSerialStream in;
  Loading(in, std::string("\xFF\xFF\xFF\x7F" "ab", 6));
  in.Serialize(nested);
  EXPECT_TRUE(nested.GetBuffer().empty());
  bool flag = false;
  // The stored byte has to be compared with zero. Copying 2 straight into a bool would give it a
  // value the language does not allow.
  Loading(in, std::string("\x02", 1)).Serialize(flag);
  EXPECT_TRUE(flag);  // any non-zero byte is true, never an invalid bool
}

TEST(SerialStream, ListCountsAreCheckedAgainstWhatIsLeft) {
  // Eight bytes are left, so 2 elements of 4 fit and 3 would need 12. A count that fails becomes 0
  // instead of being cut down to 2. 0x40000000 times 4 is 2 to the 32nd, which wraps to 0 in 32
  // bits, so the check must not multiply in that width.
  struct Case {
    int32_t count;
    int expected;
  } cases[] = {{2, 2}, {3, 0}, {-1, 0}, {INT32_MIN, 0}, {0x40000000, 0}};
  for (const Case& c : cases) {
    std::string bytes(reinterpret_cast<const char*>(&c.count), 4);
    bytes += std::string(8, '\0');  // room for two 4-byte elements
    CSerialStream in;
    int count = 77;
    Loading(in, bytes).SerializeCount(count, 4);
    EXPECT_EQ(count, c.expected) << c.count;
  }
  CSerialStream out;
  int three = 3;
  // Storing writes only the count. The element size serves the check on loading and is not saved;
  // the elements are the caller's to write.
  out.SerializeCount(three, 4);
  EXPECT_EQ(out.GetBuffer().size(), 4u);
}

TEST(SerialStream, NestedStreamsAndCopies) {
  CSerialStream inner;
  int x = 5;
  inner.Serialize(x);
  CSerialStream outer;
  outer.Serialize(inner);
  EXPECT_EQ(outer.GetBuffer().size(), 8u);
  CSerialStream in, back(false);
  Loading(in, Bytes(outer)).Serialize(back);
  // The filled stream is still loading and stands at its start, so it can be read right away.
  EXPECT_TRUE(back.IsLoading());
  int y = 0;
  back.Serialize(y);
  EXPECT_EQ(y, 5);
  CSerialStream self;
  int one = 1;
  // The copy is of what the stream held before the call: 4 bytes for one, then a length of 4, then
  // those 4 bytes again. The source must not be read through pointers into the buffer while it
  // grows, since growing may move it.
  self.Serialize(one).Serialize(self);  // a stream holding a copy of itself
  EXPECT_EQ(self.GetBuffer().size(), 4u + 4u + 4u);
  CSerialStream copy(false);
  // The copy takes over bytes and position but not the direction: both streams were loading, and
  // the copy ends up storing.
  copy.CopyFrom(in);
  EXPECT_TRUE(copy.IsStoring());
  EXPECT_EQ(copy.GetPosition(), in.GetPosition());
  EXPECT_EQ(copy.GetBuffer(), in.GetBuffer());
}

// Lists the names directly in a folder, as a set because directory order is not fixed. Comparing
// the whole set is how the tests below notice a temporary left behind.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Two threads of one game writing the same file (the options' writer and the exit's save of the
// settings): each write lands whole, neither takes away the other's temporary.
TEST(SerialStream, WritesOfOneFileFromTwoThreadsAllLand) {
  TempDir dir;
  constexpr int kWrites = 200;
  // Each thread counts in its own element, so no lock is needed, and the sum is read only after
  // both have joined.
  int failed[2] = {0, 0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 2; ++t)
    writers.emplace_back([t, &failed] {
      for (int i = 0; i < kWrites; ++i) {
        CSerialStream out;
        // Thread 0 saves 0 to 199 and thread 1 saves 200 to 399. With no value repeated, a save is
        // not skipped because its own thread wrote the same bytes before.
        int value = t * kWrites + i;
        out.Serialize(value);
        // The folder does not exist at first, so both threads may try to make it; finding it
        // already made must not fail the save.
        if (!out.SaveToFile("save\\cfg.sav")) ++failed[t];
      }
    });
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failed[0] + failed[1], 0);
  EXPECT_EQ(Entries("save"), std::set<std::string>{"cfg.sav"});
  // Which thread writes last is open, so the test asks only that the file loads, not which value
  // it holds.
  CSerialStream in(false);
  EXPECT_TRUE(in.LoadFromFile("save\\cfg.sav"));
}

TEST(SerialStream, SavedFilesLoadBackAndMakeTheirFolder) {
  TempDir dir;
  CSerialStream out;
  std::string text = "settings";
  int value = 42;
  out.Serialize(text).Serialize(value);
  ASSERT_TRUE(out.SaveToFile("save\\cfg.sav"));
  EXPECT_TRUE(std::filesystem::is_directory("save"));
  EXPECT_EQ(Entries("save"), std::set<std::string>{"cfg.sav"});  // no temporary left
  CSerialStream in(false);
  ASSERT_TRUE(in.LoadFromFile("save\\cfg.sav"));
  EXPECT_TRUE(in.IsLoading());
  EXPECT_EQ(in.GetBuffer(), out.GetBuffer());
  // A record as large as the settings', unpacked in several steps, loads whole.
  CSerialStream large;
  for (uint32_t i = 0; i < 150000; ++i) {
    // The multiplier is odd and the product wraps at 32 bits, so all 150000 words differ. Together
    // they make 600000 bytes.
    unsigned int word = i * 2654435761u;
    large.Serialize(word);
  }
  ASSERT_TRUE(large.SaveToFile("save\\large.sav"));
  // The same stream is loaded again: the new content replaces the old instead of following it, and
  // the position returns to 0.
  ASSERT_TRUE(in.LoadFromFile("save\\large.sav"));
  EXPECT_EQ(in.GetBuffer(), large.GetBuffer());
  EXPECT_EQ(in.GetPosition(), 0u);

  CSerialStream empty;
  // An empty stream saves as a file of no bytes, but such a file does not load. A caller must not
  // take that false for a damaged save.
  EXPECT_TRUE(empty.SaveToFile("save\\empty.sav"));
  EXPECT_EQ(ReadFileBytes("save/empty.sav"), "");
  EXPECT_FALSE(in.LoadFromFile("save\\empty.sav"));
  EXPECT_TRUE(in.GetBuffer().empty());
  EXPECT_FALSE(in.LoadFromFile("save\\missing.sav"));
  // Loading needs a valid packed block. When unpacking fails, the stream is left empty and still
  // loading, with nothing from an earlier load.
  WriteFileBytes("save/bad.sav", "not a packed block at all");
  EXPECT_FALSE(in.LoadFromFile("save\\bad.sav"));
  EXPECT_TRUE(in.GetBuffer().empty());
  EXPECT_TRUE(in.IsLoading());
}

// The unpacked length a file announces is outside input: one beyond the largest record, though
// deflate could reach it from the block's size, is refused with its line before room for it is
// taken, where it once loaded what the block held.
TEST(SerialStream, ALengthBeyondAnyRecordIsRefusedBeforeItsRoomIsTaken) {
  TempDir dir;
  std::string noise(200000, '\0');  // packs to about its own size: deflate could give 200 MB
  uint32_t state = 1;
  for (char& c : noise) {
    // A fixed seed gives the same noise on each run. The top byte is used because the low bits of
    // such a generator repeat after a short cycle.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  CMemoryCompressor compressor;
  compressor.SetPackSource(noise.data(), static_cast<uint32_t>(noise.size()));
  ASSERT_TRUE(compressor.Pack(9));
  // The first length is one past the limit and tests the boundary. The second is far past it, yet
  // within what deflate could expand from a block of this size, so a check on the ratio alone
  // would let it through.
  for (const uint32_t announced : {static_cast<uint32_t>(CSerialStream::kMaxFileBytes) + 1, 150000000u}) {
    std::string block(reinterpret_cast<const char*>(compressor.GetPackedData()), compressor.GetPackedSize());
    // The announced length sits in the last four bytes, lowest first: 150000000 is 0x08F0D180 and
    // becomes 80 D1 F0 08. The packed data before it is untouched, so only the length is wrong.
    for (int i = 0; i < 4; ++i) block[block.size() - 4 + i] = static_cast<char>(announced >> (8 * i));
    WriteFileBytes("big.sav", block);
    // The capture has to exist before the load, or the refusal would be logged unseen. A new one
    // for each length keeps the first line from satisfying the second check.
    LogCapture log;
    CSerialStream in(false);
    EXPECT_FALSE(in.LoadFromFile("big.sav")) << announced;
    EXPECT_TRUE(in.GetBuffer().empty());
    EXPECT_TRUE(log.Has("CMemoryCompressor::Unpack() 展開サイズが不正です。[" + std::to_string(announced) + "/" +
                        std::to_string(block.size()) + "byte]"))
        << announced;
  }
}

TEST(SerialStream, AFailedSaveKeepsTheOldFileWhole) {
  TempDir dir;
  CSerialStream good;
  int value = 1;
  good.Serialize(value);
  ASSERT_TRUE(good.SaveToFile("save\\slot.sav"));
  // Kept as raw file bytes, so the comparisons below do not depend on unpacking.
  std::string before = ReadFileBytes("save/slot.sav");

  CSerialStream newer;
  std::string big(5000, 'z');
  newer.Serialize(big);
  // The switch stays on until it is turned off, so it is cleared before the next step of the test.
  platform::testing::FailFileWrites(true);
  EXPECT_FALSE(newer.SaveToFile("save\\slot.sav"));
  platform::testing::FailFileWrites(false);
  EXPECT_EQ(ReadFileBytes("save/slot.sav"), before);
  // A failed flush comes after the writes have succeeded. The old file can survive it only if the
  // rename waits for the flush.
  platform::testing::FailFileFlushes(true);
  EXPECT_FALSE(newer.SaveToFile("save\\slot.sav"));
  platform::testing::FailFileFlushes(false);
  EXPECT_EQ(ReadFileBytes("save/slot.sav"), before);
  // Both failed saves also removed their own temporaries.
  EXPECT_EQ(Entries("save"), std::set<std::string>{"slot.sav"});
  // A folder where the file should be: the rename fails, nothing is lost.
  std::filesystem::create_directories("save/dir.sav/inner");
  // A file cannot be renamed over a folder, so this save fails at its last step, after its data is
  // fully written.
  EXPECT_FALSE(newer.SaveToFile("save\\dir.sav"));
  EXPECT_TRUE(std::filesystem::is_directory("save/dir.sav/inner"));
}

TEST(SerialStream, ASaveNeverWritesThroughWhatOthersPlacedBesideIt) {
  TempDir dir;
  std::filesystem::create_directories("save");
  WriteFileBytes("victim.txt", "precious");
  // A link where a temporary once was, and temporaries of saves killed midway.
  std::filesystem::create_symlink(dir.File("victim.txt"), "save/slot.sav.tmp");
  // A name with an extra part between the file name and ".tmp" is taken as a leftover of a save to
  // this file, and the next save clears it away.
  WriteFileBytes("save/slot.sav.0badf0.tmp", "half a save");
  CSerialStream out;
  int value = 7;
  out.Serialize(value);
  ASSERT_TRUE(out.SaveToFile("save\\slot.sav"));
  // Opening "slot.sav.tmp" for writing would have followed the link and overwritten this file.
  EXPECT_EQ(ReadFileBytes("victim.txt"), "precious");
  // The stale temporary is gone, while the link remains because its name lacks the extra part.
  EXPECT_EQ(Entries("save"), (std::set<std::string>{"slot.sav", "slot.sav.tmp"}));
  CSerialStream in(false);
  ASSERT_TRUE(in.LoadFromFile("save\\slot.sav"));
  EXPECT_EQ(in.GetBuffer(), out.GetBuffer());
}

// Every write, fsync, rename and folder fsync of a real save fails in turn, and all after it
// (a disc that filled up or died): the save answers false and the old file stays whole. Once
// renamed, the new file is in place: a folder that cannot be flushed then is said on stderr
// and the save has succeeded.
TEST(SerialStream, EveryFailingStepOfASaveKeepsAWholeFile) {
  TempDir dir;
  CSerialStream old;
  std::string oldText = "old";
  old.Serialize(oldText);
  ASSERT_TRUE(old.SaveToFile("save\\slot.sav"));
  std::string before = ReadFileBytes("save/slot.sav");
  CSerialStream newer;
  std::string newText(70000, 'n');
  newer.Serialize(newText);

  using platform::IoStep;
  // kFolderFsync has to stay last. Its rounds end with the newer bytes in place, so the counting
  // save of a step after it would find nothing to write and count no steps. The other steps end
  // with the old file still there.
  for (IoStep step : {IoStep::kWrite, IoStep::kFsync, IoStep::kRename, IoStep::kFolderFsync}) {
    platform::testing::ResetIoSteps();
    // A save without failures first, to learn how many steps of this kind it takes and what the
    // finished file looks like.
    ASSERT_TRUE(newer.SaveToFile("save\\slot.sav"));
    std::string after = ReadFileBytes("save/slot.sav");
    int steps = platform::testing::CountIoSteps(step);
    // With a count of zero the loop below would not run and the test would pass without checking
    // anything.
    ASSERT_GT(steps, 0) << static_cast<int>(step);
    for (int nth = 1; nth <= steps; ++nth) {
      // Puts the old content back before each round, since the counting save and the folder rounds
      // replace it. This must happen before the failure is armed, or this save would fail instead.
      ASSERT_TRUE(old.SaveToFile("save\\slot.sav"));
      platform::testing::FailIoStepsFrom(step, nth);
      ::testing::internal::CaptureStderr();
      bool saved = newer.SaveToFile("save\\slot.sav");
      std::string said = ::testing::internal::GetCapturedStderr();
      // Disarmed before anything else is checked, so the failure cannot reach the next round's
      // restoring save.
      platform::testing::ResetIoSteps();
      std::string now = ReadFileBytes("save/slot.sav");
      // By the time the folder is flushed the rename has happened, so answering false would
      // wrongly tell the caller that the old file is still there.
      if (step == IoStep::kFolderFsync) {
        EXPECT_TRUE(saved) << nth;
        EXPECT_EQ(now, after) << nth;
        EXPECT_NE(said.find("slot.sav is in place, but its folder could not be flushed"), std::string::npos) << said;
      } else {
        EXPECT_FALSE(saved) << static_cast<int>(step) << " " << nth;
        EXPECT_EQ(now, before) << static_cast<int>(step) << " " << nth;
      }
      // Holds for both outcomes: a failed save cleans up its temporary, and a successful one has
      // renamed it away.
      EXPECT_EQ(Entries("save"), std::set<std::string>{"slot.sav"}) << static_cast<int>(step) << " " << nth;
    }
  }
}

// A save of the bytes the file already holds writes nothing: no temporary, no flush, the same
// file in place. Other bytes of the same length are written as ever.
TEST(SerialStream, ASaveOfTheSameBytesLeavesTheFileAlone) {
  TempDir dir;
  CSerialStream first;
  std::string text = "same";
  first.Serialize(text);
  ASSERT_TRUE(first.SaveToFile("save\\slot.sav"));
  struct stat before;
  ASSERT_EQ(stat("save/slot.sav", &before), 0);

  using platform::IoStep;
  // The counters still include the first save, so they are cleared to count the repeated one
  // alone.
  platform::testing::ResetIoSteps();
  ASSERT_TRUE(first.SaveToFile("save\\slot.sav"));
  EXPECT_EQ(platform::testing::CountIoSteps(IoStep::kFsync), 0);
  EXPECT_EQ(platform::testing::CountIoSteps(IoStep::kRename), 0);
  struct stat after;
  ASSERT_EQ(stat("save/slot.sav", &after), 0);
  // Replacing by rename would bring in another file with its own inode number, so an equal number
  // shows that this is still the first file.
  EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";

  CSerialStream other;
  // The same letters in another order: equal length and different bytes, so comparing sizes alone
  // would wrongly skip this save.
  std::string otherText = "emas";
  other.Serialize(otherText);
  ASSERT_TRUE(other.SaveToFile("save\\slot.sav"));
  // The counter was zero after the repeated save, so any rename counted here belongs to this one.
  EXPECT_GT(platform::testing::CountIoSteps(IoStep::kRename), 0);
  CSerialStream in(false);
  ASSERT_TRUE(in.LoadFromFile("save\\slot.sav"));
  EXPECT_EQ(in.GetBuffer(), other.GetBuffer());
  platform::testing::ResetIoSteps();
}

}  // namespace
