// Drawing into windows: BitBlt into a window's context, the picture the window then shows, and
// WM_PAINT with BeginPaint for invalidated areas; and the cursor and mouse-leave messages the
// software cursor listens to.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/BitBlt.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/gdi/Paint.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A memory context with a top-down DIB of one of the four formats the engine's pictures have.
struct Picture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  int stride = 0;
  int bytes = 0;
  // Depth 15 stands for 5-5-5 pixels, which are stored in 16 bits. Depth 24 uses BI_RGB and needs
  // no masks; the other depths describe their channels through them.
  Picture(int width, int height, int depth) {
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(depth == 15 ? 16 : depth),
                                   depth == 24 ? BI_RGB : BI_BITFIELDS, 0, 0, 0, 0, 0};
    if (depth == 15) info.masks[0] = 0x7C00, info.masks[1] = 0x3E0, info.masks[2] = 0x1F;
    if (depth == 16) info.masks[0] = 0xF800, info.masks[1] = 0x7E0, info.masks[2] = 0x1F;
    if (depth == 32) info.masks[0] = 0xFF0000, info.masks[1] = 0xFF00, info.masks[2] = 0xFF;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    bytes = (depth == 15 ? 16 : depth) / 8;
    // Rows are padded to four bytes: five 24-bit pixels take 15 bytes and get 16.
    stride = (width * bytes + 3) & ~3;
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  // Bitmap out of the context, context deleted, bitmap deleted: a bitmap that is still selected
  // would not go, and the fixture would count it as left over.
  ~Picture() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Copies the low bytes of raw, as many as a pixel has, so 0x123456 in 24 bits is stored as 56 34
  // 12. The position is not checked.
  void Set(int x, int y, uint32_t raw) { std::memcpy(bits + y * stride + x * bytes, &raw, bytes); }
};

// The window procedure is a plain function without access to the fixture, so it records its areas
// here and SetUp clears them.
std::vector<RECT> g_painted;

LRESULT PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    // BeginPaint also marks the area as painted. Without that, WM_PAINT would keep coming and
    // Pump() would never run out of messages.
    HDC dc = BeginPaint(window, &paint);
    EXPECT_NE(dc, nullptr);
    g_painted.push_back(paint.rcPaint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window class outlives each test, and registering the same name twice fails, so this is
    // done once per process.
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = PaintingProc;
      wc.lpszClassName = "WindowPaintTest";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      registered = true;
    }
    objects_ = platform::testing::GdiObjectCount();
    window_ = CreateWindowExA(0, "WindowPaintTest", "paint", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    platform::testing::CaptureFrames(true);
    // Throws away what was recorded before this test, so that later calls see this test's copies
    // alone.
    platform::testing::TakeWindowBlts();
    g_painted.clear();
  }
  void TearDown() override {
    DestroyWindow(window_);
    platform::testing::CaptureFrames(false);
    // Some tests switch refusal on, which would otherwise leave the next one without a window
    // context.
    platform::testing::SetWindowDCRefused(false);
    EXPECT_EQ(platform::testing::GdiObjectCount(), objects_);
  }

  // Delivers what is waiting for the thread.
  static void Pump() {
    // Takes messages for all windows of this thread. WM_PAINT is produced for as long as an area
    // is waiting, so the loop ends only because the window procedure validates it.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  HWND window_ = nullptr;
  int objects_ = 0;
};

// Narrow channels are widened by repeating their top bits. Blue 0x10 of five bits becomes 16 << 3
// | 16 >> 2 = 0x84, and green 1 of six bits becomes 1 << 2 | 1 >> 4 = 4, while full red becomes
// 0xFF.
TEST_F(WindowPaintTest, EveryPictureFormatShowsConvertedInTheWindow) {
  struct Case {
    int depth;
    uint32_t raw;
    uint32_t shown;
  } cases[] = {{15, 0x7C00 | 0x10, 0xFF0084}, {16, 0xF800 | 0x20, 0xFF0400}, {24, 0x123456, 0x123456},
               {32, 0x00ABCDEF, 0x00ABCDEF}};
  for (const Case& c : cases) {
    Picture picture(800, 600, c.depth);
    picture.Set(10, 20, c.raw);
    // The serial counts shown frames: it must stay the same after BitBlt and go up by exactly one
    // when the context is released.
    const uint64_t serial = platform::GetLastPresentedFrame().serial;
    HDC dc = GetDC(window_);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(BitBlt(dc, 10, 20, 5, 5, picture.dc, 10, 20, SRCCOPY));
    EXPECT_EQ(platform::GetLastPresentedFrame().serial, serial) << "shown when the context is given back";
    ReleaseDC(window_, dc);
    platform::PresentedFrame frame = platform::GetLastPresentedFrame();
    ASSERT_EQ(frame.serial, serial + 1);
    EXPECT_EQ(frame.window, window_);
    ASSERT_EQ(frame.width, 800);
    // Pixels lie row by row, 800 to a row, and the mask drops the top byte, which carries no
    // colour.
    EXPECT_EQ(frame.pixels[20 * 800 + 10] & 0xFFFFFF, c.shown) << c.depth;
    EXPECT_EQ(frame.pixels[20 * 800 + 11] & 0xFFFFFF, 0u);
  }
}

TEST_F(WindowPaintTest, CopiesIntoAWindowAreClippedToBothPictures) {
  Picture picture(100, 50, 32);
  HDC dc = GetDC(window_);
  // On the left, ten columns fall off both pictures together, leaving source column 0 at window
  // column 0. The picture's width ends the copy at 100, and the window's height cuts it to 20
  // rows, from 580 to 600.
  ASSERT_TRUE(BitBlt(dc, -10, 580, 300, 300, picture.dc, -10, 0, SRCCOPY));
  std::vector<platform::testing::WindowBlt> blts = platform::testing::TakeWindowBlts();
  ASSERT_EQ(blts.size(), 1u);
  EXPECT_TRUE(SameRect(blts[0].rect, RECT{0, 580, 100, 600}));
  // Wholly outside: nothing copied, nothing shown.
  ASSERT_TRUE(BitBlt(dc, 900, 0, 10, 10, picture.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(platform::testing::TakeWindowBlts().empty());
  ReleaseDC(window_, dc);
  const uint64_t serial = platform::GetLastPresentedFrame().serial;
  dc = GetDC(window_);
  ReleaseDC(window_, dc);
  EXPECT_EQ(platform::GetLastPresentedFrame().serial, serial) << "a context that drew nothing shows nothing";
}

TEST_F(WindowPaintTest, WindowContextsCanBeRefused) {
  // The handle belongs to no window, so it is refused even before refusal is switched on.
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7777)), nullptr);
  platform::testing::SetWindowDCRefused(true);
  EXPECT_EQ(GetDC(window_), nullptr);
  HDC screen = GetDC(nullptr);
  EXPECT_NE(screen, nullptr) << "the screen's context stays";
  ReleaseDC(nullptr, screen);
}

TEST_F(WindowPaintTest, InvalidatedAreasArePaintedOnceThroughWmPaint) {
  // Clears whatever creating the window left waiting, so that just the areas below are counted.
  Pump();
  g_painted.clear();
  RECT a{10, 10, 20, 20}, b{100, 50, 120, 60};
  InvalidateRect(window_, &a, FALSE);
  InvalidateRect(window_, &b, FALSE);
  RECT waiting{};
  EXPECT_TRUE(GetUpdateRect(window_, &waiting, FALSE));
  // Two separate areas are joined into the smallest rectangle around both, so they arrive as one
  // WM_PAINT and not two.
  EXPECT_TRUE(SameRect(waiting, RECT{10, 10, 120, 60}));
  Pump();
  ASSERT_EQ(g_painted.size(), 1u);
  EXPECT_TRUE(SameRect(g_painted[0], RECT{10, 10, 120, 60}));
  EXPECT_FALSE(GetUpdateRect(window_, &waiting, FALSE));
  Pump();
  EXPECT_EQ(g_painted.size(), 1u) << "painted areas are not painted again";

  // Lies wholly outside the 800 by 600 window, so nothing is left to paint after clipping.
  RECT outside{900, 900, 950, 950};
  InvalidateRect(window_, &outside, FALSE);
  EXPECT_FALSE(GetUpdateRect(window_, &waiting, FALSE));
  // A null rectangle invalidates the whole window.
  InvalidateRect(window_, nullptr, FALSE);
  Pump();
  ASSERT_EQ(g_painted.size(), 2u);
  EXPECT_TRUE(SameRect(g_painted[1], RECT{0, 0, 800, 600}));
}

TEST_F(WindowPaintTest, TheDefaultHandlingPaintsTheAreaToo) {
  Pump();
  RECT a{1, 2, 3, 4};
  InvalidateRect(window_, &a, FALSE);
  // Called directly, past the test's own window procedure, so that the default handler alone has
  // to clear the area.
  DefWindowProcA(window_, WM_PAINT, 0, 0);
  RECT waiting{};
  EXPECT_FALSE(GetUpdateRect(window_, &waiting, FALSE));
}

TEST_F(WindowPaintTest, LeavingTheWindowPostsANonClientMove) {
  Pump();
  platform::testing::InjectMouseLeave(window_);
  MSG msg;
  bool seen = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) seen = seen || msg.message == WM_NCMOUSEMOVE;
  EXPECT_TRUE(seen);
}

TEST(CursorCalls, ShowCursorCountsAndSetCursorAnswersThePreviousShape) {
  // The count is shared by the whole process, so the test compares against the value it finds and
  // brings it back at the end.
  const int start = platform::testing::CursorDisplayCount();
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR before = SetCursor(arrow);
  EXPECT_EQ(platform::testing::CurrentCursor(), arrow);
  // Puts the earlier shape back and at the same time checks that the arrow is answered as the
  // previous one.
  EXPECT_EQ(SetCursor(before), arrow);
}

}  // namespace
