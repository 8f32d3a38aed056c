/*
 * Checks how a requested path is resolved to a plain file, a single-file archive or an entry of a
 * directory archive, and how CFile then reads it. Most tests write archives with the sample
 * builders into a temporary directory and open them through ReadAll, whose marker texts stand for
 * a refused open or a short read. Offsets and sizes in an archive are XORed with a key computed
 * from the entry's name, so tests that patch those fields apply the same key. Two tests take over
 * the log sink to check what is reported about damaged archives.
 */
#include "engine/foundation/PakArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/File.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/tests/ArchiveBytes.h"
#include "platform/kernel/HostPath.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/PakWriter.h"

namespace {

using sampledata::BuildDirectoryPak;
using sampledata::BuildSingleFilePak;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

std::string ReadAll(const char* path) {
  CFile file;
  if (!file.Open(path)) return "<closed>";
  std::string out(static_cast<size_t>(file.GetSize()), '\0');
  // Asks for the whole content as one item, so any shortfall gives 0 items and the short marker.
  if (!out.empty() && file.Read(out.data(), static_cast<unsigned int>(out.size()), 1) != 1) return "<short>";
  return out;
}

TEST(PakArchive, SingleFileArchiveNames) {
  // The archive name is the base name followed by the decimal character codes of the extension: o,
  // g, g give 111, 103, 103. Case therefore matters, as OGG gives 79, 71, 71. Without an extension
  // no digits are added.
  EXPECT_EQ(SingleFilePakName("E:\\Game\\bgm\\title.ogg"), "E:\\Game\\bgm\\title111103103.pak");
  EXPECT_EQ(SingleFilePakName("title.OGG"), "\\title797171.pak");
  EXPECT_EQ(SingleFilePakName("folder\\base"), "folder\\base.pak");
  // The key is the sum of the characters: 97 + 98 = 195. Bytes from 0x80 up count as negative, so
  // the sum can wrap to a large unsigned value.
  EXPECT_EQ(PakNameKey("ab"), 195u);
  EXPECT_EQ(PakNameKey("\x82\xA0"), static_cast<uint32_t>(-126 - 96));  // signed bytes
}

TEST(PakArchive, WalkUpTriesTheNearestFolderFirst) {
  TempDir dir;
  std::filesystem::create_directories("scr/ev");
  WriteFileBytes("scr.pak", BuildDirectoryPak({{"ev\\a.txt", "from scr"}}));
  std::string archive, entry;
  ASSERT_TRUE(FindPakForPath(GetFullPath("scr\\ev\\a.txt"), archive, entry));
  EXPECT_EQ(archive, GetFullPath("scr.pak"));
  EXPECT_EQ(entry, "ev\\a.txt");
  WriteFileBytes("scr/ev.pak", BuildDirectoryPak({{"a.txt", "from ev"}}));
  // The new archive sits one folder nearer to the file, so it wins, and the entry name loses the
  // folder now covered by the archive's own path.
  ASSERT_TRUE(FindPakForPath(GetFullPath("scr\\ev\\a.txt"), archive, entry));
  EXPECT_EQ(archive, GetFullPath("scr\\ev.pak"));
  EXPECT_EQ(entry, "a.txt");
  EXPECT_EQ(ReadAll("scr\\ev\\a.txt"), "from ev");
  EXPECT_FALSE(IsInPak("scr\\ev\\b.txt"));
}

TEST(PakArchive, StoredNamesMatchWhateverTheCaseAndSeparator) {
  TempDir dir;
  WriteFileBytes("data.pak", BuildDirectoryPak({{"Scr\\EV\\a.TXT", "back"},
                                                {"scr/ev/b.txt", "slash"},
                                                {"scr\\ev/c.txt", "mixed"},
                                                {"scr\\ev\\a.txt", "second record"}}));
  // Of two records that differ only in case, the first one answers. Repeated separators in a
  // request collapse to one.
  for (const char* request : {"data\\scr/ev/a.txt", "DATA\\SCR\\\\EV\\A.TXT", "data\\scr\\ev\\a.txt"})
    EXPECT_EQ(ReadAll(request), "back") << request;
  for (const char* request : {"data\\scr/ev/b.txt", "data\\SCR\\EV\\B.TXT", "data\\scr\\ev\\b.txt"})
    EXPECT_EQ(ReadAll(request), "slash") << request;
  // A stored name that mixes both separators cannot be matched, even by a request spelled the same
  // way.
  for (const char* request : {"data\\scr\\ev\\c.txt", "data/scr/ev/c.txt", "data\\scr\\ev/c.txt"})
    EXPECT_EQ(ReadAll(request), "<closed>") << request;
}

// Sources are added from weakest to strongest, so each new file has to override what the previous
// read returned.
TEST(PakArchive, PlainFileBeatsSingleFileArchiveWhichBeatsDirectoryArchive) {
  TempDir dir;
  std::filesystem::create_directories("bgm");
  WriteFileBytes("bgm.pak", BuildDirectoryPak({{"title.ogg", "directory"}}));
  EXPECT_EQ(ReadAll("bgm\\title.ogg"), "directory");
  WriteFileBytes("bgm/title111103103.pak", BuildSingleFilePak("Title.OGG", "single"));
  EXPECT_EQ(ReadAll("bgm\\title.ogg"), "single");
  WriteFileBytes("bgm/title.ogg", "plain");
  EXPECT_EQ(ReadAll("bgm\\title.ogg"), "plain");
}

TEST(PakArchive, ExtensionCaseNamesTheArchiveAndStoredNamesMustAgree) {
  TempDir dir;
  WriteFileBytes("title797171.pak", BuildSingleFilePak("title.ogg", "upper"));
  // The digits come from the extension as typed in the request, while the comparison with the
  // stored name ignores case.
  EXPECT_EQ(ReadAll("TITLE.OGG"), "upper");
  EXPECT_EQ(ReadAll("title.ogg"), "<closed>");  // looks for title111103103.pak
  EXPECT_EQ(ReadSingleFilePakName("title797171.pak"), "title.ogg");
  // A stored name for another file: ignored, the directory archives are searched instead.
  std::filesystem::create_directories("se");
  WriteFileBytes("se/click9711810.pak", BuildSingleFilePak("other.wav", "wrong"));
  WriteFileBytes("se.pak", BuildDirectoryPak({{"click.wav", "right"}}));
  EXPECT_FALSE(FindSingleFilePak("se\\click.wav"));
  EXPECT_EQ(ReadAll("se\\click.wav"), "right");
  // A directory archive has no single stored name, so the result is empty.
  EXPECT_EQ(ReadSingleFilePakName("se.pak"), "");
}

TEST(PakArchive, EntriesReadSeekAndRefuseWrites) {
  TempDir dir;
  WriteFileBytes("cfg.pak", BuildDirectoryPak({{"x.bin", "0123456789"}}));
  CFile file;
  ASSERT_TRUE(file.Open("cfg\\x.bin"));
  EXPECT_EQ(file.GetSize(), 10);
  char buffer[16];
  // Ten bytes hold two whole items of four. The two bytes left over are consumed as well, so the
  // position ends at 10.
  EXPECT_EQ(file.Read(buffer, 4, 10), 2u);
  EXPECT_EQ(file.Tell(), 10);
  // Seeking before the start or past the end succeeds; it is the following read that returns
  // nothing.
  for (auto [offset, origin] : {std::pair{-1, 0}, std::pair{10, 2}, std::pair{0, 2}}) {
    ASSERT_TRUE(file.Seek(offset, origin));
    EXPECT_EQ(file.Read(buffer, 1, 1), 0u);
  }
  file.Seek(10, 2);
  EXPECT_EQ(file.Tell(), 20);
  EXPECT_FALSE(file.Seek(0, 3));
  // Three before the end of ten bytes is position 7, so the read gives 789.
  file.Seek(-3, 2);
  EXPECT_EQ(file.Read(buffer, 1, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.Write("x", 1, 1), 0u);
  file.Rewind();
  EXPECT_EQ(file.Read(buffer, 1, 1), 1u);
  EXPECT_EQ(buffer[0], '0');
}

// An archive past 2 GiB (sparse here: its block lies beyond a hole, up to the 4 GiB its offsets
// reach) reads like any other, and an entry's position stays whole past 4 GiB.
TEST(PakArchive, BlocksPastTwoGigabytesAreReadAndPositionsPastFourStayWhole) {
  TempDir dir;
  const std::string payload = "0123456789";
  const uint32_t key = PakNameKey("x.bin");
  struct Kind {
    const char* archive;
    const char* request;
    std::string bytes;
    // In the directory archive a 4-byte name length and the 6 bytes of x.bin with its NUL come
    // between header and offset; in the single-file one just the name does.
    size_t offsetField;  // the keyed offset of the block; its keyed size follows
  } kinds[] = {
      {"cfg.pak", "cfg\\x.bin", BuildDirectoryPak({{"x.bin", payload}}), kPakHeaderSize + 4 + 6},
      {"x98105110.pak", "x.bin", BuildSingleFilePak("x.bin", payload), kPakHeaderSize + 6},
  };
  // Reads a little-endian value by starting at the highest byte and shifting down to the lowest.
  auto u32 = [](const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
  };
  constexpr int64_t kGiB = int64_t{1} << 30;
  for (const Kind& kind : kinds) {
    // 3 GiB is already negative as a signed 32-bit number, and 0xFFFFFF00 lies 256 bytes below 4
    // GiB, so signed offsets would fail on both.
    for (const uint32_t at : {uint32_t{3} << 30, 0xFFFFFF00u}) {
      SCOPED_TRACE(std::string(kind.archive) + " at " + std::to_string(at));
      const uint32_t offset = u32(kind.bytes, kind.offsetField) ^ key;
      const uint32_t size = u32(kind.bytes, kind.offsetField + 4) ^ key;
      // Keeps everything before the block, points the offset field at the new place, and writes
      // the block there, leaving a hole between them. The end is computed in 64 bits.
      std::string head = kind.bytes.substr(0, offset);
      PutU32(&head, kind.offsetField, at ^ key);
      testsupport::WriteSparseFile(kind.archive, int64_t{at} + size,
                                   {{0, head}, {at, kind.bytes.substr(offset, size)}});
      EXPECT_EQ(ReadAll(kind.request), payload);
      CFile file;
      ASSERT_TRUE(file.Open(kind.request));
      // 5 GiB held in 32 bits would turn into 1 GiB, and the relative seek back would then miss
      // position 3.
      ASSERT_TRUE(file.Seek(5 * kGiB, 0));
      EXPECT_EQ(file.Tell(), 5 * kGiB);
      char byte = 0;
      EXPECT_EQ(file.Read(&byte, 1, 1), 0u);
      ASSERT_TRUE(file.Seek(3 - 5 * kGiB, 1));
      EXPECT_EQ(file.Tell(), 3);
      ASSERT_EQ(file.Read(&byte, 1, 1), 1u);
      EXPECT_EQ(byte, '3');
      // The file is closed first because some platforms refuse to remove one that is open.
      file.Close();
      std::filesystem::remove(kind.archive);
    }
  }
}

TEST(PakArchive, EmptyDirectoryFindsNothing) {
  TempDir dir;
  WriteFileBytes("cfg.pak", BuildDirectoryPak({}));
  EXPECT_FALSE(FindPakEntry("cfg.pak", "x"));
  EXPECT_EQ(ReadAll("cfg\\x"), "<closed>");
}

// Sizes and offsets in an archive are outside input: each damaged field is refused.
TEST(PakArchive, DamagedFieldsAreRefusedWithoutOverrun) {
  TempDir dir;
  std::string good = BuildDirectoryPak({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  uint32_t key = PakNameKey("a.txt");
  struct Case {
    const char* what;
    // The first record begins at 14 with its name length. Four bytes on comes the 6-byte name,
    // then the keyed offset and size, so the second record begins at 14 + 4 + 6 + 8 = 32.
    size_t at;
    uint32_t value;
    // Expected content of each file. A bad offset or size spoils that entry alone, while a bad
    // name length stops the directory walk, losing this record and those after it.
    const char* a;
    const char* b;
  } cases[] = {
      {"directory longer than the file", 10, 0x7FFFFFF0u, "<closed>", "<closed>"},
      {"first name length past the directory", 14, 0x100, "<closed>", "<closed>"},
      {"name length beyond 260", 14, 1000, "<closed>", "<closed>"},
      {"entry offset beyond the file", 14 + 4 + 6, 0x00FFFFFFu ^ key, "<closed>", "beta"},
      {"entry size beyond the file", 14 + 4 + 6 + 4, 0x00FFFFFFu ^ key, "<closed>", "beta"},
      {"offset plus size wraps", 14 + 4 + 6, 0xFFFFFFF0u ^ key, "<closed>", "beta"},
      {"second name length past the directory", 14 + 4 + 6 + 8, 0x7FFFFFFF, "alpha", "<closed>"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // Name lengths are stored plain, but offsets and sizes are keyed, which is why some table
    // values carry the XOR.
    PutU32(&bytes, c.at, c.value);
    WriteFileBytes("d.pak", bytes);
    EXPECT_EQ(ReadAll("d\\a.txt"), c.a) << c.what;
    EXPECT_EQ(ReadAll("d\\b.txt"), c.b) << c.what;
  }
  // A directory cut short before its closing zero still lists what it holds.
  std::string cut = good;
  // A record here is 4 + 6 + 8 = 18 bytes, so 36 covers both records and leaves out the
  // terminator.
  PutU32(&cut, 10, static_cast<uint32_t>(4 + 6 + 8 + 4 + 6 + 8));
  WriteFileBytes("d.pak", cut);
  EXPECT_EQ(ReadAll("d\\b.txt"), "beta");

  std::string single = BuildSingleFilePak("s.txt", "single");
  // In a single-file archive the name length is at 10 and the 6-byte name at 14, so the keyed
  // offset follows at 20.
  for (auto [at, value] : {std::pair<size_t, uint32_t>{10, 0xFFFFFFFFu}, {10, 0}, {14 + 6, 0x7FFFFFFFu ^ PakNameKey("s.txt")}}) {
    std::string bytes = single;
    PutU32(&bytes, at, value);
    WriteFileBytes("s116120116.pak", bytes);
    EXPECT_EQ(ReadAll("s.txt"), "<closed>") << at;
  }
  // Twelve bytes end the file in the middle of the name length field.
  WriteFileBytes("s116120116.pak", single.substr(0, 12));
  EXPECT_EQ(ReadAll("s.txt"), "<closed>");
  // The undamaged archive opens under the same name, so the refusals above come from the damage
  // and not from the lookup.
  WriteFileBytes("s116120116.pak", single);
  EXPECT_EQ(ReadAll("s.txt"), "single");
}

// Lines the log hands to its sink while the test runs.
class RecordedLog : public IDebugLogSink {
 public:
  RecordedLog() { GetDebugLog().SetSink(this); }
  ~RecordedLog() { GetDebugLog().SetSink(nullptr); }
  // Lines are joined without a separator, so a test can compare the whole log as one string.
  void Print(const char* line) override { lines += line; }
  void Clear() override {}
  std::string lines;
};

TEST(PakArchive, BlocksThatDoNotUnpackAreRefusedWithALineNamingTheArchive) {
  TempDir dir;
  std::string archive = BuildDirectoryPak({{"a.txt", "packed by someone else"}});
  // One bit is flipped near the end of the block. The directory is intact, so the entry is found
  // and the failure comes from unpacking.
  archive[archive.size() - 10] ^= 0x40;  // the deflate data no longer checks
  WriteFileBytes("cfg.pak", archive);
  RecordedLog log;
  EXPECT_EQ(ReadAll("cfg\\a.txt"), "<closed>");
  EXPECT_NE(log.lines.find("cfg.pak"), std::string::npos) << log.lines;
}

// An archive whose header was overwritten is named once however many files are looked for in
// it, and its files are then simply not there.
TEST(PakArchive, AnOverwrittenHeaderIsNamedOnceWithTheArchive) {
  TempDir dir;
  std::string directory = BuildDirectoryPak({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  std::string single = BuildSingleFilePak("s.txt", "single");
  // Overwrites just the first ten bytes; the length fields that start at 10 stay valid, so the
  // header alone causes the refusal.
  for (std::string* bytes : {&directory, &single}) bytes->replace(0, 10, "0123456789");
  WriteFileBytes("obj.pak", directory);
  WriteFileBytes("s116120116.pak", single);
  RecordedLog log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadAll("obj\\a.txt"), "<closed>");
    EXPECT_EQ(ReadAll("obj\\b.txt"), "<closed>");
    EXPECT_EQ(ReadAll("s.txt"), "<closed>");
  }
  // Nine failed lookups leave exactly two lines, obj.pak first because it is asked for first.
  // Reporting on every lookup would make this text longer.
  EXPECT_EQ(log.lines, "ReadPakDirectory() アーカイブのヘッダーが不正です。[" + GetFullPath("obj.pak") +
                           "]CZipSingleFile::_Load() アーカイブのヘッダーが不正です。[" + GetFullPath("s116120116.pak") + "]");
}

}  // namespace
