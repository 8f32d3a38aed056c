/*
 * Checks device contexts, DIB sections, selection and the two ways of copying pixels through the
 * public GDI calls. The fixture compares the number of live objects around each test, so a test
 * must free all it makes, including on the paths where a call is expected to refuse. Most pixel
 * tests draw on a Canvas, which pairs a memory context with a DIB whose memory can be read
 * directly. Expected values are worked out from the source coordinates or bytes, not read back
 * from another GDI call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/BitBlt.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/window/testing/TestSeam.h"

namespace {

// For BI_BITFIELDS the three colour masks follow the header directly, where BITMAPINFO has its
// colour table. This layout puts them there, so a pointer to it can be passed as a BITMAPINFO.
struct DibHeader {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

DibHeader MakeHeader(int width, int height, int bitCount, DWORD compression, DWORD r = 0, DWORD g = 0,
                     DWORD b = 0) {
  DibHeader h{};
  // The size covers the header alone; the masks behind it are not counted.
  h.header.biSize = sizeof(BITMAPINFOHEADER);
  h.header.biWidth = width;
  h.header.biHeight = height;
  h.header.biPlanes = 1;
  h.header.biBitCount = static_cast<WORD>(bitCount);
  h.header.biCompression = compression;
  h.masks[0] = r, h.masks[1] = g, h.masks[2] = b;
  return h;
}

HBITMAP MakeDib(const DibHeader& h, void** bits) {
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, bits, nullptr, 0);
}

// Every test leaves as many live objects as it found.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { before_ = platform::testing::GdiObjectCount(); }
  // Runs after the test body has ended, so each Canvas local to the test has already freed its
  // objects.
  void TearDown() override { EXPECT_EQ(platform::testing::GdiObjectCount(), before_) << "GDI objects leaked"; }

  // A memory context with a top-down DIB of the format selected.
  struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8_t* bits = nullptr;
    int stride = 0;
    Canvas(int width, int height, int bitCount, DWORD compression = BI_RGB, DWORD r = 0, DWORD g = 0, DWORD b = 0) {
      void* p = nullptr;
      // The negated height asks for a top-down DIB, so row y starts at bits + y * stride.
      bitmap = MakeDib(MakeHeader(width, -height, bitCount, compression, r, g, b), &p);
      bits = static_cast<uint8_t*>(p);
      // Rows are padded to 32 bits: 3 pixels of 16 bits are 48 bits and take 8 bytes.
      stride = (width * bitCount + 31) / 32 * 4;
      dc = CreateCompatibleDC(nullptr);
      previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
      // The order matters: a bitmap can't be deleted while selected, so the earlier one goes back
      // first.
      SelectObject(dc, previous);
      DeleteDC(dc);
      DeleteObject(bitmap);
    }
    // Meant for 32-bit canvases, as the fixed step of 4 bytes shows; the coordinates are not
    // checked.
    uint32_t Pixel32(int x, int y) const {
      uint32_t v;
      std::memcpy(&v, bits + y * stride + x * 4, 4);
      return v;
    }
  };

  int before_ = 0;
};

TEST_F(GdiTest, ScreenContextAnswersTheDesktopDepth) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  platform::testing::SetDesktopBitsPerPixel(16);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  // Created while the depth is 16, the memory context reports the same depth as the screen.
  HDC memory = CreateCompatibleDC(screen);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 16);
  platform::testing::SetDesktopBitsPerPixel(24);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
  // The setting outlives the test, so the depth found at the start is put back for the others.
  platform::testing::SetDesktopBitsPerPixel(32);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(ReleaseDC(nullptr, memory), 0) << "a memory context is not given back with ReleaseDC";
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 0) << "a released context is no longer valid";
}

TEST_F(GdiTest, DibSectionsOfTheFormatsMadeAndRefused) {
  // The accepted 16-bit masks are exactly 555 and 565; a mixture of the two is refused, as are
  // masks at 24 bits and 32-bit masks in reversed order. Depths 8 and 15, a zero or negative width
  // and a zero height fail too. The last case would need 40000 * 40000 * 4 = 6.4 billion bytes,
  // more than 32 bits can count.
  struct Case {
    int bitCount;
    DWORD compression;
    DWORD r, g, b;
    int width, height;
    bool made;
  } cases[] = {
      {16, BI_RGB, 0, 0, 0, 3, -2, true},
      {16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F, 3, -2, true},
      {16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, 3, -2, true},
      {24, BI_RGB, 0, 0, 0, 3, -2, true},
      {32, BI_RGB, 0, 0, 0, 3, 2, true},
      {32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF, 3, -2, true},
      {8, BI_RGB, 0, 0, 0, 3, -2, false},
      {15, BI_RGB, 0, 0, 0, 3, -2, false},
      {24, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF, 3, -2, false},
      {16, BI_BITFIELDS, 0x7C00, 0x07E0, 0x001F, 3, -2, false},
      {32, BI_BITFIELDS, 0xFF, 0xFF00, 0xFF0000, 3, -2, false},
      {32, BI_RGB, 0, 0, 0, 0, -2, false},
      {32, BI_RGB, 0, 0, 0, -3, -2, false},
      {32, BI_RGB, 0, 0, 0, 3, 0, false},
      {32, BI_RGB, 0, 0, 0, 40000, -40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitCount << "-bit compression " << c.compression << " " << c.width
                                    << "x" << c.height);
    // Starts as a non-null dummy, so the check below proves that a refusal sets the pointer to
    // null and doesn't merely leave it alone.
    void* bits = reinterpret_cast<void*>(1);
    HBITMAP bitmap = MakeDib(MakeHeader(c.width, c.height, c.bitCount, c.compression, c.r, c.g, c.b), &bits);
    EXPECT_EQ(bitmap != nullptr, c.made);
    EXPECT_EQ(bits != nullptr, c.made);
    if (bitmap == nullptr) continue;
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, (c.width * c.bitCount + 31) / 32 * 4);
    EXPECT_EQ(ds.dsBmih.biBitCount, c.bitCount);
    // The masks come back as given, so a BI_RGB section is expected to report 0, even at 16 bits.
    EXPECT_EQ(ds.dsBitfields[0], c.r);
    // Two rows are enough, because every case that is made has a height of 2 or -2.
    std::vector<uint8_t> zero(ds.dsBm.bmWidthBytes * 2, 0);
    EXPECT_EQ(std::memcmp(bits, zero.data(), zero.size()), 0) << "a new section is cleared";
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)) << "a deleted handle is never valid again";
  }
  DibHeader h = MakeHeader(2, 2, 32, BI_RGB);
  void* bits = nullptr;
  // The other refusals: a colour usage other than DIB_RGB_COLORS, a section handle supplied by the
  // caller, and a missing header.
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h), 1, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits,
                             reinterpret_cast<HANDLE>(8), 0),
            nullptr);
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST_F(GdiTest, SelectionHandsBackThePreviousObjectAndGuardsDeletion) {
  void* bits = nullptr;
  HBITMAP first = MakeDib(MakeHeader(4, -4, 32, BI_RGB), &bits);
  HBITMAP second = MakeDib(MakeHeader(4, -4, 32, BI_RGB), &bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HDC other = CreateCompatibleDC(nullptr);

  // A new memory context already holds the stock bitmap, which the checks below find to be 1 x 1
  // with one bit per pixel.
  HGDIOBJ stock = SelectObject(dc, first);
  ASSERT_NE(stock, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(stock, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(SelectObject(other, first), nullptr) << "one bitmap, one context";
  EXPECT_FALSE(DeleteObject(first)) << "a selected bitmap stays";
  // Selecting the second bitmap releases the first, which can then be deleted.
  EXPECT_EQ(SelectObject(dc, second), first);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_EQ(SelectObject(dc, stock), second);
  // The call reports success although nothing is freed, so the object count stays even.
  EXPECT_TRUE(DeleteObject(stock)) << "stock objects are never freed";

  HDC screen = GetDC(nullptr);
  EXPECT_EQ(SelectObject(screen, second), nullptr) << "bitmaps go only into memory contexts";
  ReleaseDC(nullptr, screen);

  // Left selected on purpose: deleting the context has to release the bitmap for the next deletion
  // to succeed.
  EXPECT_NE(SelectObject(other, second), nullptr);
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_TRUE(DeleteObject(second)) << "deleting the context frees its selection";
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiTest, BitBltCopiesBetweenSectionsClippedToBoth) {
  Canvas to(8, 6, 32), from(5, 4, 32);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Each pixel gets its own non-zero value, from 1 up to 0x305, so a copied pixel can't be
      // mistaken for a cleared one or for its neighbour.
      uint32_t v = 0x100 * y + x + 1;
      std::memcpy(from.bits + y * from.stride + x * 4, &v, 4);
    }
  }
  // Hanging off the destination's top-left and the source's right: only the overlap moves.
  ASSERT_TRUE(BitBlt(to.dc, -1, -2, 10, 10, from.dc, 1, 0, SRCCOPY));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Destination column -1 takes source column 1, so column 0 takes column 2; row -2 takes row
      // 0, so row 0 takes row 2. Of the 5 x 4 source, 3 x 2 pixels arrive and the rest stays 0.
      int sx = x + 2, sy = y + 2;
      uint32_t expected = (sx < 5 && sy < 4) ? 0x100 * sy + sx + 1 : 0;
      EXPECT_EQ(to.Pixel32(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_TRUE(BitBlt(to.dc, 100, 0, 4, 4, from.dc, 0, 0, SRCCOPY)) << "nothing left to copy is no failure";
  EXPECT_FALSE(BitBlt(to.dc, 0, 0, 4, 4, from.dc, 0, 0, 0x00EE0086u)) << "only SRCCOPY";
  // The 16-bit canvas shows that BitBlt between sections doesn't convert, unlike SetDIBitsToDevice
  // below.
  Canvas narrow(4, 4, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F);
  EXPECT_FALSE(BitBlt(to.dc, 0, 0, 4, 4, narrow.dc, 0, 0, SRCCOPY)) << "formats must match";
  HDC empty = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(BitBlt(to.dc, 0, 0, 4, 4, empty, 0, 0, SRCCOPY)) << "the stock bitmap has no pixels";
  DeleteDC(empty);
}

TEST_F(GdiTest, BitBltWithinOneBitmapMovesOverlappingRowsIntact) {
  Canvas c(3, 5, 32);
  for (int y = 0; y < 5; ++y) {
    // Each row is filled with its number plus one, so a value tells which row it came from.
    uint32_t v = y + 1;
    for (int x = 0; x < 3; ++x) std::memcpy(c.bits + y * c.stride + x * 4, &v, 4);
  }
  // Moves rows 0-3 down by one within the same memory. Copying from the top would overwrite row 1
  // before it is read and spread the first row everywhere; the rows must end as 1, 1, 2, 3, 4.
  ASSERT_TRUE(BitBlt(c.dc, 0, 1, 3, 4, c.dc, 0, 0, SRCCOPY));
  for (int y = 0; y < 5; ++y) EXPECT_EQ(c.Pixel32(2, y), static_cast<uint32_t>(y == 0 ? 1 : y)) << y;
}

TEST_F(GdiTest, SetDIBitsToDeviceConvertsBottomUpRows) {
  // A 3 x 2 bottom-up 24-bit picture: the file's first row is the picture's bottom row.
  const uint8_t rows[2][12] = {
      {10, 20, 30, 11, 21, 31, 12, 22, 32, 0, 0, 0},     // bottom
      {40, 50, 60, 41, 51, 61, 42, 52, 62, 0, 0, 0},     // top
  };
  DibHeader h = MakeHeader(3, 2, 24, BI_RGB);
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&h);
  Canvas to(4, 3, 32);
  // Each row has 9 bytes of pixels padded to 12. The result is the number of rows set.
  EXPECT_EQ(SetDIBitsToDevice(to.dc, 0, 0, 3, 2, 0, 0, 0, 2, rows, info, DIB_RGB_COLORS), 2);
  // The top-left pixel comes from the second row in memory: 40, 50, 60 are 0x28, 0x32, 0x3C,
  // stored as blue, green, red.
  EXPECT_EQ(to.Pixel32(0, 0), 0x003C3228u);
  EXPECT_EQ(to.Pixel32(2, 1), 0x0020160Cu);
  // The top-left 2 x 1 of the picture at (2, 2): source y counts from the bottom.
  EXPECT_EQ(SetDIBitsToDevice(to.dc, 2, 2, 2, 1, 0, 1, 0, 2, rows, info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(to.Pixel32(2, 2), 0x003C3228u);
  EXPECT_EQ(to.Pixel32(3, 2), 0x003D3329u);

  Canvas narrow(3, 2, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F);
  // The same picture now goes into a 565 bitmap, so the call has to convert the depth as well as
  // flip the rows.
  EXPECT_EQ(SetDIBitsToDevice(narrow.dc, 0, 0, 3, 2, 0, 0, 0, 2, rows, info, DIB_RGB_COLORS), 2);
  uint16_t v;
  std::memcpy(&v, narrow.bits, 2);
  // Low bits are cut off, not rounded: 60, 50, 40 become 7, 12, 5, which pack to 0x3985.
  EXPECT_EQ(v, ((60 >> 3) << 11) | ((50 >> 2) << 5) | (40 >> 3));
  EXPECT_EQ(SetDIBitsToDevice(narrow.dc, 0, 0, 3, 2, 0, 0, 0, 2, nullptr, info, DIB_RGB_COLORS), 0);
}

TEST_F(GdiTest, FlushIsCounted) {
  // The counter is compared with its earlier value, so flushes made before this test don't matter.
  long before = platform::testing::GdiFlushCount();
  EXPECT_TRUE(GdiFlush());
  EXPECT_EQ(platform::testing::GdiFlushCount(), before + 1);
}

}  // namespace
