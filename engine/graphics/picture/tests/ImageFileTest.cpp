/*
 * Checks picture opening from file to answer: small BMP files are built byte by byte, written to a
 * temporary directory and opened through the facade, and the results are compared with values
 * worked out by hand. Row order, alpha side files, palettes, pixel offsets, refusals, log lines
 * and drawing are covered, and a last test checks the 24-bit header writer. The tests that compare
 * log lines clear the load reports first, because a picture already reported would not be named
 * again.
 */
#include "engine/graphics/picture/ImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/picture/BMPHeader.h"
#include "engine/graphics/picture/BMPImageFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "engine/foundation/LoadReport.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/kernel/File.h"
#include "tests/support/TempDir.h"

namespace {

// Stores the low bytes of v lowest first, the order BMP fields use. It overwrites and does not
// append, so the string must already reach at + bytes.
void Put(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A BMP file: headers, the palette for 8 bits, then the rows as given (bottom row first).
std::string MakeBmp(int width, int height, int bitCount, const std::string& rows, const std::string& palette = "") {
  // A 14-byte file header and a 40-byte info header. Fields not set below stay 0, which in the
  // compression field at offset 30 means plain rows.
  std::string file(54, '\0');
  file[0] = 'B', file[1] = 'M';
  Put(file, 2, static_cast<uint32_t>(54 + palette.size() + rows.size()), 4);
  // The pixel offset: 54 without a palette, 54 + 1024 = 1078 with a full one.
  Put(file, 10, static_cast<uint32_t>(54 + palette.size()), 4);
  Put(file, 14, 40, 4);
  // A negative width or height wraps to its two's complement, which a reader of the signed field
  // sees as negative again; the refusal cases rely on this.
  Put(file, 18, static_cast<uint32_t>(width), 4);
  Put(file, 22, static_cast<uint32_t>(height), 4);
  Put(file, 26, 1, 2);
  Put(file, 28, static_cast<uint32_t>(bitCount), 2);
  return file + palette + rows;
}

// Rows of a 3 x 2 24-bit picture: each pixel's bytes count up from the row's first byte.
std::string Rows3x2() {
  // Three pixels take 9 bytes, padded to 12, so the file's first row holds 1 to 12 and its second
  // 13 to 24. The padding is not zero, so a reader that skips or clears it fails the comparison.
  std::string rows(24, '\0');
  for (int i = 0; i < 24; ++i) rows[i] = static_cast<char>(i + 1);
  return rows;
}

class ImageFileTest : public ::testing::Test {
 protected:
  // Files are written through File() and mostly opened by bare name, so relative names must
  // resolve against this directory while a test runs.
  testsupport::TempDir dir_;
};

TEST_F(ImageFileTest, Reads24BitRowsBottomUpWithoutAnAlphaPlane) {
  testsupport::WriteFileBytes(dir_.File("pic.bmp"), MakeBmp(3, 2, 24, Rows3x2()));
  CImageFile image;
  ASSERT_TRUE(image.Open("pic.bmp"));
  EXPECT_TRUE(image.IsOpen());
  EXPECT_EQ(image.GetBitCount(), 24);
  EXPECT_EQ(image.GetPitch(), 12);
  SIZE size = image.GetSize();
  EXPECT_EQ(size.cx, 3);
  EXPECT_EQ(size.cy, 2);
  EXPECT_EQ(std::memcmp(image.GetBits(), Rows3x2().data(), 24), 0) << "rows stay in the file's order";
  EXPECT_EQ(image.GetAlpha(), nullptr);
  EXPECT_EQ(image.GetAlphaPitch(), 0);
  EXPECT_EQ(image.GetDataSize(), 24);
  EXPECT_EQ(image.GetFileName(), "pic.bmp");
}

TEST_F(ImageFileTest, TheSideFileIsUsedOnlyWhenItCoversThePicture) {
  testsupport::WriteFileBytes(dir_.File("pic.bmp"), MakeBmp(3, 2, 24, Rows3x2()));
  // The plane needs 3 x 2 = 6 bytes. Five are too few and the picture opens without alpha; with
  // seven the last byte is left over.
  struct Case {
    std::string alpha;
    bool used;
  } cases[] = {{"\x01\x02\x03\x04\x05\x06", true}, {"\x01\x02\x03\x04\x05", false}, {"\x01\x02\x03\x04\x05\x06\x07", true}};
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(dir_.File("pic.alp"), c.alpha);
    CImageFile image;
    ASSERT_TRUE(image.Open("pic.bmp"));
    if (!c.used) {
      EXPECT_EQ(image.GetAlpha(), nullptr) << c.alpha.size();
      EXPECT_EQ(image.GetDataSize(), 24);
      continue;
    }
    ASSERT_NE(image.GetAlpha(), nullptr) << c.alpha.size();
    EXPECT_EQ(std::memcmp(image.GetAlpha(), "\x01\x02\x03\x04\x05\x06", 6), 0);
    EXPECT_EQ(image.GetAlphaPitch(), 3);
    // 24 bytes of pixel rows plus 6 of alpha, whose rows are not padded.
    EXPECT_EQ(image.GetDataSize(), 30);
  }
}

TEST_F(ImageFileTest, TheSideFileIsFoundBesideThePictureWhateverTheSeparator) {
  ASSERT_TRUE(CreateDirectories("sys"));
  // Both folders hold a title.bmp, and the side files differ in content, so the first alpha byte
  // tells which one was taken: 'a' from sys, 'g' from the top.
  testsupport::WriteFileBytes(dir_.File("sys/title.bmp"), MakeBmp(3, 2, 24, Rows3x2()));
  testsupport::WriteFileBytes(dir_.File("sys/title.alp"), "abcdef");
  testsupport::WriteFileBytes(dir_.File("title.bmp"), MakeBmp(3, 2, 24, Rows3x2()));
  testsupport::WriteFileBytes(dir_.File("title.alp"), "ghijkl");
  // Once the escapes are read, the second name has two backslashes in a row and must still lead to
  // the same folder.
  for (const char* name : {"sys/title.bmp", "sys\\\\title.bmp", "title.bmp"}) {
    CImageFile image;
    ASSERT_TRUE(image.Open(name)) << name;
    ASSERT_NE(image.GetAlpha(), nullptr) << name;
    EXPECT_EQ(image.GetAlpha()[0], std::string(name) == "title.bmp" ? 'g' : 'a') << name;
  }
}

TEST_F(ImageFileTest, EightBitPicturesAreExpandedThroughThePalette) {
  std::string palette(1024, '\0');
  // Entry 7 as blue, green, red and a fourth byte, which has no place in the 24-bit result.
  palette[7 * 4 + 0] = 10, palette[7 * 4 + 1] = 20, palette[7 * 4 + 2] = 30, palette[7 * 4 + 3] = 99;
  std::string rows(8, '\0');  // width 5 padded to 8
  // The last of the five pixels uses entry 7; the others use entry 0, which is black.
  rows[4] = 7;
  testsupport::WriteFileBytes(dir_.File("indexed.bmp"), MakeBmp(5, 1, 8, rows, palette));
  CImageFile image;
  ASSERT_TRUE(image.Open("indexed.bmp"));
  EXPECT_EQ(image.GetBitCount(), 24);
  // The pitch describes the expanded rows, 5 x 3 = 15 bytes padded to 16, not the 8 bytes a row in
  // the file. Pixel 4 therefore starts at byte 12.
  EXPECT_EQ(image.GetPitch(), 16);
  const uint8_t* bits = image.GetBits();
  EXPECT_EQ(bits[12], 10);
  EXPECT_EQ(bits[13], 20);
  EXPECT_EQ(bits[14], 30);
  EXPECT_EQ(bits[0], 0);
}

// The pixels lie where the file header says: after a short palette, or after bytes of the
// writer's own between the headers and the rows. A file that says they start inside its headers
// is refused; one that says 0 has them right after the headers.
TEST_F(ImageFileTest, PixelsAreReadAtTheOffsetTheFileHeaderGives) {
  // The six filler bytes move the rows to offset 60; a reader that started at 54 regardless would
  // return 0x77.
  std::string gap = MakeBmp(3, 2, 24, std::string(6, '\x77') + Rows3x2());
  Put(gap, 10, 54 + 6, 4);
  std::string zero = MakeBmp(3, 2, 24, Rows3x2());
  Put(zero, 10, 0, 4);
  std::string shortPalette(8 * 4, '\0');  // 8 colours
  shortPalette[7 * 4 + 0] = 10, shortPalette[7 * 4 + 1] = 20, shortPalette[7 * 4 + 2] = 30;
  // The length is passed because the literal contains zero bytes, at which a plain string
  // conversion would stop.
  std::string indexed = MakeBmp(5, 1, 8, std::string("\0\0\0\0\7\0\0\0", 8), shortPalette);
  // With 8 entries the palette ends at 54 + 32 = 86, where the rows begin; a reader that assumed
  // 256 entries would look at 1078, past the end of the file.
  Put(indexed, 46, 8, 4);  // colours used
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint8_t> firstRow;
  } cases[] = {
      {"a gap before the pixels", gap, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"offset 0", zero, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"a palette of 8 colours", indexed, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30}},
  };
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(dir_.File("offset.bmp"), c.bytes);
    CImageFile image;
    ASSERT_TRUE(image.Open("offset.bmp")) << c.what;
    const uint8_t* bits = image.GetBits();
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + c.firstRow.size()), c.firstRow) << c.what;
  }
  std::string inside = MakeBmp(3, 2, 24, Rows3x2());
  // Offset 20 falls inside the 54 bytes of headers.
  Put(inside, 10, 20, 4);
  testsupport::WriteFileBytes(dir_.File("inside.bmp"), inside);
  CImageFile image;
  EXPECT_FALSE(image.Open("inside.bmp"));
}

TEST_F(ImageFileTest, RefusedFilesLeaveTheReaderClosed) {
  std::string swapped = MakeBmp(3, 2, 24, Rows3x2());
  std::swap(swapped[0], swapped[1]);
  std::string hugeHeader = MakeBmp(3, 2, 24, Rows3x2());
  // Offset 14 holds the info header's own size; this value would end the headers at 14 +
  // 4294967280 = 4294967294.
  Put(hugeHeader, 14, 0xFFFFFFF0u, 4);
  // The 16-bit and 1-bit files carry complete rows (2 x 8 and 2 x 4 bytes), so it is the depth
  // that gets them refused and not missing data. The 60000 x 60000 picture would need 14400000000
  // bytes, more than 32 bits can count.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"16 bits", MakeBmp(3, 2, 16, std::string(16, '\0'))},
      {"1 bit", MakeBmp(3, 2, 1, std::string(8, '\0'))},
      {"signature swapped", swapped},
      {"header cut short", MakeBmp(3, 2, 24, "").substr(0, 30)},
      {"width 0", MakeBmp(0, 2, 24, "")},
      {"negative width", MakeBmp(-3, 2, 24, Rows3x2())},
      {"top-down", MakeBmp(3, -2, 24, Rows3x2())},
      {"too large to address", MakeBmp(60000, 60000, 32, "")},
      {"pixel data past 2 GiB", hugeHeader},
  };
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(dir_.File("bad.bmp"), c.bytes);
    CImageFile image;
    EXPECT_FALSE(image.Open("bad.bmp")) << c.what;
    EXPECT_FALSE(image.IsOpen()) << c.what;
    EXPECT_EQ(image.GetBits(), nullptr) << c.what;
    // The facade still forwards to the reader after a failed open, so 0 and the empty name below
    // show that the reader cleared its header and name.
    EXPECT_EQ(image.GetBitCount(), 0) << c.what;
    EXPECT_EQ(image.GetFileName(), "") << c.what;
  }
  CImageFile missing;
  EXPECT_FALSE(missing.Open("missing.bmp"));
}

TEST_F(ImageFileTest, AnyNameIsReadAsBmpAndShortPixelDataIsRefused) {
  testsupport::WriteFileBytes(dir_.File("picture.png"), MakeBmp(3, 2, 24, Rows3x2()));
  CImageFile image;
  ASSERT_TRUE(image.Open("picture.png"));
  // One byte less than the 24 the two padded rows need.
  testsupport::WriteFileBytes(dir_.File("short.bmp"), MakeBmp(3, 2, 24, Rows3x2().substr(0, 23)));
  EXPECT_FALSE(image.Open("short.bmp"));
  std::string palette(1024, '\0');
  // Two rows of 5 pixels are stored as 8 bytes each, so 15 bytes are one short although the
  // picture has only 10 pixels.
  testsupport::WriteFileBytes(dir_.File("short8.bmp"), MakeBmp(5, 2, 8, std::string(15, '\0'), palette));
  EXPECT_FALSE(image.Open("short8.bmp"));
  // 16385 x 3 = 49155, padded to 49156: the data is complete, so only the width can be the reason.
  testsupport::WriteFileBytes(dir_.File("wide.bmp"), MakeBmp(16385, 1, 24, std::string(49156, '\0')));
  EXPECT_FALSE(image.Open("wide.bmp")) << "sides above 16384 are refused";

  std::string rows32(8 * 2, '\x11');
  testsupport::WriteFileBytes(dir_.File("deep.bmp"), MakeBmp(2, 2, 32, rows32));
  // The same facade opens a good file after three refusals, so a failed open must leave nothing
  // behind that blocks the next.
  ASSERT_TRUE(image.Open("deep.bmp"));
  EXPECT_EQ(image.GetBitCount(), 32);
  EXPECT_EQ(image.GetPitch(), 8);
  image.Close();
  EXPECT_FALSE(image.IsOpen());
}

// A picture that is there but cannot be read (a thumbnail this user may not read, a folder in
// its place, or the archive it would come from) is named once with that cause; "no image file"
// is only for one that is simply missing.
TEST_F(ImageFileTest, APictureThatCannotBeReadIsNamedOnceWithItsCause) {
  struct Case {
    const char* what;
    // Sets up the obstacle for a case; it runs after the case's own directory exists, so relative
    // paths land there.
    std::function<void()> place;
    const char* line;
  } cases[] = {
      {"missing", [] {}, "CBMPImageFile::Open() 画像ファイルがありません[save\\save01.bmp]"},
      {"unreadable",
       [] {
         testsupport::WriteFileBytes("save/save01.bmp", MakeBmp(3, 2, 24, Rows3x2()));
         platform::testing::DenyFileAccess({"save\\save01.bmp"});
       },
       "CBMPImageFile::Open() ファイルを読む権限がありません[save\\save01.bmp]"},
      {"a folder", [] { std::filesystem::create_directories("save/save01.bmp"); },
       "CBMPImageFile::Open() ファイルの場所にフォルダがあります[save\\save01.bmp]"},
      {"in an unreadable archive",
       [] {
         // The picture is asked for in the folder save, and save.pak is the archive it could come
         // from, so the cause named must be the archive's.
         testsupport::WriteFileBytes("save.pak", "RAVOPACK4A");
         platform::testing::DenyFileAccess({"save.pak"});
       },
       "CBMPImageFile::Open() アーカイブを読む権限がありません[save\\save01.bmp]"},
      {"in a folder in an archive's place", [] { std::filesystem::create_directories("save.pak"); },
       "CBMPImageFile::Open() アーカイブの場所にフォルダがあります[save\\save01.bmp]"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps one case's file, folder or archive from affecting the
    // next.
    testsupport::TempDir dir;
    std::filesystem::create_directories("save");
    // The cases share one picture name, so without this a report from an earlier case could
    // silence the line expected here.
    ForgetLoadReports();
    c.place();
    LogCapture log;
    // Three opens but one expected line: the repeats must stay quiet.
    for (int i = 0; i < 3; ++i) {
      CImageFile image;
      EXPECT_FALSE(image.Open("save\\save01.bmp")) << c.what;
    }
    // Lifts the denial before the next case, which uses the same names.
    platform::testing::DenyFileAccess({});
    std::vector<std::string> lines;
    // Keeps only lines that begin with the reader's name; rfind with position 0 matches at the
    // start alone. Other layers may log as well.
    for (const std::string& line : log.lines)
      if (line.rfind("CBMPImageFile", 0) == 0) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.what;
  }
  ForgetLoadReports();
}

// A damaged picture is named once with why, however often it is asked for; of missing pictures
// only the first, since a folder without its data would otherwise repeat the same news.
TEST_F(ImageFileTest, ADamagedPictureIsNamedOnceWithWhyAndOnlyTheFirstMissingOne) {
  // Once is enough for the loop, since each damaged file has its own name.
  ForgetLoadReports();
  std::string palette(1024, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"cut.bmp", MakeBmp(3, 2, 24, Rows3x2().substr(0, 23)), "データが途中で終わっています"},
      {"cut8.bmp", MakeBmp(5, 2, 8, std::string(15, '\0'), palette), "データが途中で終わっています"},
      {"header.bmp", MakeBmp(3, 2, 24, Rows3x2()).substr(0, 30), "BMPのヘッダーがありません"},
      {"deep.bmp", MakeBmp(3, 2, 16, std::string(16, '\0')), "対応していない色数です"},
      {"wide.bmp", MakeBmp(16385, 1, 24, ""), "画像の大きさが不正です"},
  };
  // The wide file has no rows at all and is still reported for its size, so the dimensions must be
  // checked before the pixel data is read.
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(dir_.File(c.name), c.bytes);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
      CImageFile image;
      EXPECT_FALSE(image.Open(c.name)) << c.name;
    }
    EXPECT_EQ(log.lines,
              std::vector<std::string>{std::string("CBMPImageFile::Open() 画像を読み込めません[") + c.name + "] " + c.why});
  }
  // Two different missing names, one of them asked for twice, give a single line.
  LogCapture log;
  CImageFile image;
  EXPECT_FALSE(image.Open("obj\\gone.bmp"));
  EXPECT_FALSE(image.Open("obj\\gone too.bmp"));
  EXPECT_FALSE(image.Open("obj\\gone.bmp"));
  EXPECT_EQ(log.lines, std::vector<std::string>{"CBMPImageFile::Open() 画像ファイルがありません[obj\\gone.bmp]"});

  // A side file that is there but short is named too: the picture then shows without it.
  testsupport::WriteFileBytes(dir_.File("plane.bmp"), MakeBmp(3, 2, 24, Rows3x2()));
  testsupport::WriteFileBytes(dir_.File("plane.alp"), "12345");
  // The capture still holds the line about the missing picture.
  log.lines.clear();
  ASSERT_TRUE(image.Open("plane.bmp"));
  EXPECT_EQ(image.GetAlpha(), nullptr);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CBMPImageFile::Open() 透明度ファイルが短いため使いません[plane.alp]"});
  ForgetLoadReports();
}

TEST_F(ImageFileTest, ANeverOpenedFacadeAnswersEmpty) {
  CImageFile image;
  // Non-zero start values show that GetSize really writes the zeros.
  int w = 7, h = 7;
  image.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(image.GetSize().cx, 0);
  EXPECT_EQ(image.GetBits(), nullptr);
  EXPECT_EQ(image.GetAlpha(), nullptr);
  EXPECT_EQ(image.GetBitCount(), 0);
  EXPECT_EQ(image.GetPitch(), 0);
  EXPECT_EQ(image.GetAlphaPitch(), 0);
  EXPECT_EQ(image.GetDataSize(), 0);
  EXPECT_FALSE(image.IsOpen());
  // The null device context is not used, because without a selector the facade answers false
  // itself.
  EXPECT_FALSE(image.DrawToDC(nullptr, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(image.GetFileName(), "");
}

TEST_F(ImageFileTest, DrawToDCPlacesTheWholePictureOrItsTopLeftPart) {
  testsupport::WriteFileBytes(dir_.File("pic.bmp"), MakeBmp(3, 2, 24, Rows3x2()));
  CImageFile image;
  ASSERT_TRUE(image.Open("pic.bmp"));
  // At 32 bits a pixel no colour table is needed, so the header alone serves as the BITMAPINFO.
  struct {
    BITMAPINFOHEADER header;
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 16;
  // A negative height makes the bitmap top-down, so row y starts y rows into memory.
  info.header.biHeight = -16;
  info.header.biPlanes = 1;
  info.header.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  auto pixel = [&](int x, int y) {
    uint32_t v;
    // 16 pixels of 4 bytes make 64 bytes a row.
    std::memcpy(&v, static_cast<uint8_t*>(bits) + y * 64 + x * 4, 4);
    return v;
  };
  EXPECT_TRUE(image.DrawToDC(dc, 0, 0, 0, 0, 0, 0));
  // The second row in the file starts with bytes 13, 14, 15, that is blue 0x0D, green 0x0E, red
  // 0x0F, read as one little-endian value.
  EXPECT_EQ(pixel(0, 0), 0x000F0E0Du) << "the picture's top row is the file's second row";
  // The third pixel of the file's first row, bytes 7, 8, 9, lands at the bottom right.
  EXPECT_EQ(pixel(2, 1), 0x00090807u);
  EXPECT_TRUE(image.DrawToDC(dc, 10, 10, 0, 0, 2, 1));
  EXPECT_EQ(pixel(10, 10), 0x000F0E0Du);
  // The next pixel of the top row, bytes 16, 17, 18.
  EXPECT_EQ(pixel(11, 10), 0x00121110u);
  // Just outside the 2 x 1 part the bitmap keeps its initial zeros, so the draw must not spill to
  // the right or below.
  EXPECT_EQ(pixel(12, 10), 0u);
  EXPECT_EQ(pixel(10, 11), 0u);
  // The bitmap has to leave the device context before it can be deleted.
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(BMPHeaderTest, TheWrittenHeaderDescribesPaddedBottomUpRows) {
  uint8_t header[kBMPHeaderBytes];
  // The return value is the padded row: 5 x 3 = 15, raised to 16.
  EXPECT_EQ(MakeBMP24Header(header, 5, 2), 16);
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(header[1], 'M');
  // File size: 54 + 2 x 16 = 86. Checking the low byte is enough, as the expected values here fit
  // in one.
  EXPECT_EQ(header[2], 86);
  EXPECT_EQ(header[10], 54);
  EXPECT_EQ(header[14], 40);
  EXPECT_EQ(header[18], 5);
  EXPECT_EQ(header[22], 2);
  EXPECT_EQ(header[26], 1);
  EXPECT_EQ(header[28], 24);
  EXPECT_EQ(header[34], 32);
  // Rows of 3, 6, 9 and 12 bytes become 4, 8, 12 and 12; a row that is already a multiple of 4
  // gets no padding.
  for (int width : {1, 2, 3, 4}) EXPECT_EQ(MakeBMP24Header(header, width, 1), width == 1 ? 4 : width == 2 ? 8 : 12);
  // 120000 bytes a row times 40000 rows is 4800000000, too much for the header's 32-bit size
  // fields.
  EXPECT_EQ(MakeBMP24Header(header, 40000, 40000), -1);
}

}  // namespace
