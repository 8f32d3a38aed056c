/*
 * Exercises the LZSS coder on raw strings first, then the two archive readers on files written
 * into a temporary directory. The codec tests check the exact shape of the code stream as well as
 * round trips, using small helpers that copy results out of the coder before it is destroyed. The
 * archive tests build a well-formed archive, damage one part of it, and open an entry by full
 * path. They then check the open result, the captured log lines and the recorded message boxes,
 * which together tell the kinds of failure apart.
 */
#include "engine/foundation/LZSSArchiveFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/LZSSCodec.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/RandomMT.h"
#include "engine/foundation/tests/ArchiveBytes.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/window/MessageBox.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/DatWriter.h"
#include "tools/sample-data/lib/SampleData.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Encode(const std::string& source) {
  CLZSSEncoder encoder;
  size_t length = encoder.Encode(Bytes(source), source.size());
  return std::string(reinterpret_cast<const char*>(encoder.GetOutput()), length);
}

// A negative length from the decoder means failure and becomes a marker text, so a failed decode
// shows up as a plain string mismatch instead of a huge size.
std::string DecodeAll(const std::string& code) {
  CLZSSDecoder decoder;
  long long n = decoder.DecodeToBuffer(Bytes(code), code.size());
  if (n < 0) return "<failed>";
  return std::string(reinterpret_cast<const char*>(decoder.GetOutput()), static_cast<size_t>(n));
}

// Items of a code stream: literals as themselves, references as (position, length).
struct Item {
  bool literal;
  int value;   // the byte, or the ring position
  int length;  // references only
};

// Splits a code stream independently of the decoder, so tests can look at the encoder's choices. A
// flag byte covers up to eight items, lowest bit first: a set bit is a one-byte literal, a clear
// bit a two-byte reference. The stream may end before all eight bits are used, hence the second
// size check. It must not end inside a reference, as both bytes are taken together.
std::vector<Item> Items(const std::string& code) {
  std::vector<Item> items;
  size_t at = 0;
  while (at < code.size()) {
    uint8_t flags = static_cast<uint8_t>(code[at++]);
    for (int bit = 0; bit < 8 && at < code.size(); ++bit) {
      if (flags & (1 << bit)) {
        items.push_back({true, static_cast<uint8_t>(code[at++]), 1});
      } else {
        uint8_t b0 = static_cast<uint8_t>(code[at]), b1 = static_cast<uint8_t>(code[at + 1]);
        at += 2;
        // The position has 12 bits, its upper four coming from the high nibble of the second byte.
        // The low nibble holds length minus 3, so lengths run from 3 to 18. Bytes 00 02 give
        // position 0, length 5.
        items.push_back({false, b0 | ((b1 & 0xF0) << 4), (b1 & 0x0F) + 3});
      }
    }
  }
  return items;
}

TEST(LZSSCodec, SourcesOf16BytesOrFewerAreNotCoded) {
  CLZSSEncoder encoder;
  std::string sixteen(16, 'x');
  EXPECT_EQ(encoder.Encode(Bytes(sixteen), sixteen.size()), 0u);
  EXPECT_EQ(encoder.GetOutput(), nullptr);
  std::string seventeen = "seventeen bytes!!";
  ASSERT_EQ(seventeen.size(), 17u);
  std::string code = Encode(seventeen);
  ASSERT_FALSE(code.empty());
  std::vector<uint8_t> out(64, 0xEE);
  CLZSSDecoder decoder;
  // DecodeTo is given no output capacity, so the caller's buffer has to be large enough
  // beforehand; 64 bytes leave ample room for 17.
  EXPECT_EQ(decoder.DecodeTo(Bytes(code), code.size(), out.data()), 17);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 17), seventeen);
}

TEST(LZSSCodec, AnEighteenByteRepeatIsOneLongestReference) {
  // The 18 letters are all different, so the first half offers nothing to refer to and stays
  // literal. The second half then fits one reference of the maximum length, stored as 18 - 3 = 15
  // in the low nibble and pointing at where the first byte was written.
  const std::string run = "abcdefghijklmnopqr";
  std::string code = Encode(run + run);
  std::vector<Item> items = Items(code);
  ASSERT_EQ(items.size(), 19u);
  for (size_t i = 0; i < 18; ++i) EXPECT_TRUE(items[i].literal) << i;
  EXPECT_FALSE(items[18].literal);
  EXPECT_EQ(items[18].length, 18);
  EXPECT_EQ(items[18].value, CLZSSCodecBase::kStartPosition);
  EXPECT_EQ(static_cast<uint8_t>(code.back()) & 0x0F, 15);
  EXPECT_EQ(DecodeAll(code), run + run);
}

TEST(LZSSCodec, AReferenceBeforeAnythingWasWrittenMakesZeros) {
  // One reference to ring position 0 of length 5, then a literal.
  const std::string code("\x02\x00\x02Z", 4);
  // Flag byte 0x02 has bit 0 clear, so bytes 00 02 are read as a reference with length 2 + 3 = 5;
  // bit 1 is set, so Z is a literal. The ring counts as zero-filled until something is written to
  // it.
  EXPECT_EQ(DecodeAll(code), std::string(5, '\0') + "Z");
}

TEST(LZSSCodec, TheBoundedDecoderRefusesAnyOtherLength) {
  std::string source = "a line that repeats, a line that repeats, a line that repeats.";
  std::string code = Encode(source);
  CLZSSDecoder decoder;
  // The extra bytes keep the call that asks for one byte more than the source within the buffer.
  std::vector<uint8_t> out(source.size() + 8);
  EXPECT_EQ(decoder.Decode(Bytes(code), code.size(), out.data(), source.size()),
            static_cast<long long>(source.size()));
  EXPECT_EQ(decoder.Decode(Bytes(code), code.size(), out.data(), source.size() - 1), -1);  // more
  EXPECT_EQ(decoder.Decode(Bytes(code), code.size(), out.data(), source.size() + 1), -1);  // fewer
  // No code with an expected length of zero is a success of length 0, distinct from the failure
  // value -1.
  EXPECT_EQ(decoder.Decode(Bytes(code), 0, out.data(), 0), 0);
}

TEST(LZSSCodec, RoundTripsWhateverTheSource) {
  CRandomMT random(20261215);
  struct Case {
    const char* what;
    size_t size;
    // A smaller alphabet gives more repeats. The 70000-byte case goes round the 4096 ring
    // positions about 17 times, so references must survive the wrap.
    int alphabet;  // distinct byte values; 256 for noise
  } cases[] = {{"noise", 5000, 256}, {"text", 20000, 12}, {"one byte", 9000, 1}, {"wraps the ring", 70000, 4}};
  for (const Case& c : cases) {
    std::string source(c.size, '\0');
    for (char& b : source) b = static_cast<char>(random.Next() % static_cast<uint32_t>(c.alphabet));
    std::string code = Encode(source);
    EXPECT_EQ(DecodeAll(code), source) << c.what;
    // Noise is left out of the size check: eight literals cost nine bytes with their flag byte, so
    // data without repeats can grow.
    if (c.alphabet < 256) {
      EXPECT_LT(code.size(), source.size()) << c.what;
    }
  }
}

class LZSSArchiveTest : public ::testing::Test {
 protected:
  // The recorded boxes are kept outside the fixture, so boxes from an earlier test would otherwise
  // be counted here.
  void SetUp() override { platform::ClearRecordedMessageBoxes(); }
  TempDir dir_;
  LogCapture log_;
};

// Hands back both the content and the raw result of Open, because callers need to tell -1 from 0
// where both mean closed. The reader stays open on return, and a later call simply opens it again.
std::string ReadEntry(IFileImpl& reader, const std::string& path, int* result) {
  *result = reader.Open(GetFullPath(path).c_str());
  if (*result != 1) return "<closed>";
  std::string out(static_cast<size_t>(reader.GetSize()), '\0');
  if (!out.empty()) reader.Read(out.data(), static_cast<unsigned>(out.size()), 1);
  return out;
}

TEST_F(LZSSArchiveTest, TheSampleArchivesReadBack) {
  sampledata::SampleDataWriter writer(".");
  sampledata::AddLzssSamples(writer);
  ASSERT_TRUE(writer.Write());
  CLZSSArchiveFile archive;
  int result = 0;
  EXPECT_EQ(ReadEntry(archive, "lzss\\TABLE/Numbers.CSV", &result).substr(0, 18), "// id, name, value");
  EXPECT_EQ(result, 1);
  CLZSSSingleFile single;
  EXPECT_EQ(ReadEntry(single, "lzss\\single.txt", &result), "one file coded alone, one file coded alone\r\n");
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());
}

TEST_F(LZSSArchiveTest, OnlyLowerCaseStoredNamesAreFound) {
  WriteFileBytes("d.dat", sampledata::BuildDatArchive({{"Upper.txt", "never found, never found"},
                                                       {"sub/lower.txt", "found by either separator"}}));
  int result = 0;
  CLZSSArchiveFile archive;
  EXPECT_EQ(ReadEntry(archive, "d\\Upper.txt", &result), "<closed>");
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadEntry(archive, "d\\upper.txt", &result), "<closed>");
  EXPECT_EQ(ReadEntry(archive, "d\\SUB\\Lower.txt", &result), "found by either separator");
  EXPECT_EQ(ReadEntry(archive, "e\\lower.txt", &result), "<closed>");
  EXPECT_EQ(result, 0);  // no archive up the path
}

TEST_F(LZSSArchiveTest, DamagedDirectoriesFindNothingAndNeverReadPastTheFile) {
  std::string good = sampledata::BuildDatArchive({{"a.txt", "the first entry of the archive"}});
  // A directory record takes 140 bytes: 128 for the name, then three 4-byte fields. The first case
  // therefore puts one zero record, which ends the directory, ahead of the good one. The second
  // stops inside the name, and the third fills all 128 name bytes.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an end record first", std::string(140, '\0') + good},
      {"a directory cut short", good.substr(0, 100)},
      {"a name without its NUL", std::string(128, 'a') + good.substr(128)},
  };
  for (const Case& c : cases) {
    WriteFileBytes("d.dat", c.bytes);
    CLZSSArchiveFile archive;
    int result = 0;
    EXPECT_EQ(ReadEntry(archive, "d\\a.txt", &result), "<closed>") << c.what;
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_FALSE(archive.IsOpen()) << c.what;
  }
  // A damaged directory counts as an entry that is not there, so the user sees no error box.
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());
}

TEST_F(LZSSArchiveTest, SizesFromTheFileAreCheckedBeforeAnythingIsAllocated) {
  const std::string path = GetFullPath("d\\a.txt");
  struct Case {
    const char* what;
    // Byte offset within the first record: decoded size at 128, coded size at 132, block offset at
    // 136.
    size_t field;
    uint32_t value;
    const char* log;
    const char* box;
  } cases[] = {
      {"a decoded size near 4 GiB", 128, 0xFFFFFFF8u,
       "CLZSSArchiveFile::_OpenDatFile() decodeに失敗！(データ破損の可能性あり)[%s]", "[DecodeError]"},
      {"a coded size past the end", 132, 0xFFFFFFF8u,
       "CLZSSArchiveFile::_OpenDatFile() データ読み込みに失敗！(データ破損の可能性あり)[%s]", "[ReadError]"},
      {"an offset past the end", 136, 0x7FFFFFF0u,
       "CLZSSArchiveFile::_OpenDatFile() データ読み込みに失敗！(データ破損の可能性あり)[%s]", "[ReadError]"},
      {"a decoded size the code does not make", 128, 5,
       "CLZSSArchiveFile::_OpenDatFile() decodeに失敗！(データ破損の可能性あり)[%s]", "[DecodeError]"},
  };
  for (const Case& c : cases) {
    std::string bytes = sampledata::BuildDatArchive({{"a.txt", "the first entry of the archive"}});
    // Directory fields are stored XORed with the key, so the value is XORed here to come out as
    // intended when read.
    PutU32(&bytes, c.field, c.value ^ kDatDirectoryKey);
    WriteFileBytes("d.dat", bytes);
    // SetUp runs once per test, not per case, so boxes and log lines are cleared here to keep the
    // count at exactly one.
    platform::ClearRecordedMessageBoxes();
    log_.lines.clear();
    CLZSSArchiveFile archive;
    int result = 0;
    EXPECT_EQ(ReadEntry(archive, "d\\a.txt", &result), "<closed>") << c.what;
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_TRUE(log_.Has(FormatString(c.log, path.c_str()))) << c.what;
    auto boxes = platform::GetRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].caption, "ゲーム内部エラー");
    // Compares just the leading tag of the box text, which separates a read failure from a decode
    // failure.
    EXPECT_EQ(boxes[0].text.compare(0, std::strlen(c.box), c.box), 0) << c.what;
  }
}

TEST_F(LZSSArchiveTest, ASingleFileWithoutItsHeaderOrWithBadCodeIsRefused) {
  const std::string path = GetFullPath("s.txt");
  // Two bytes are too few for the 4-byte decoded size at the front of the file.
  WriteFileBytes("s.txt.dat", std::string("\x10\x00", 2));
  CLZSSSingleFile single;
  int result = 0;
  EXPECT_EQ(ReadEntry(single, "s.txt", &result), "<closed>");
  // The single-file reader reports 0 for damaged and missing files alike, unlike the directory
  // reader's -1.
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(log_.Has(FormatString(
      "CLZSSSingleFile::_OpenDatFile() ファイルヘッダの読み込みに失敗！(データファイル形式が違う可能性あり)[%s]",
      path.c_str())));
  std::string coded = sampledata::BuildDatSingleFile("seventeen bytes!! and a few more");
  PutU32(&coded, 0, 33);  // one byte more than the code makes
  WriteFileBytes("s.txt.dat", coded);
  EXPECT_EQ(ReadEntry(single, "s.txt", &result), "<closed>");
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(log_.Has(FormatString("CLZSSSingleFile::_OpenDatFile() decodeに失敗！(データ破損の可能性あり)[%s]",
                                    path.c_str())));
  EXPECT_EQ(ReadEntry(single, "missing.txt", &result), "<closed>");
  EXPECT_EQ(result, 0);
}

}  // namespace
