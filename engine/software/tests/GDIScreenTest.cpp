// The back buffer, the window screens and the software cursor on a window of this thread's own
// application, presenting into the window's picture through the GDI layer.
#include "engine/software/GDIScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/foundation/app/tests/AppWindowFixture.h"
#include "engine/software/tests/SurfaceTestSupport.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"

using namespace cpuimage_test;

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Takes the copies recorded since the last call and empties the record. Tests therefore also call
// it without using the result, to drop copies they do not want to count.
std::vector<RECT> BltRects() {
  std::vector<RECT> rects;
  for (const auto& blt : platform::testing::TakeWindowBlts()) rects.push_back(blt.rect);
  return rects;
}

// A cursor picture 32 wide and 96 high: frame f is filled with colour f + 1 and has a green
// (transparent) right half in its top row.
constexpr uint32_t kFrameColour[3] = {0x102030, 0x405060, 0x708090};
std::string CursorBmp() {
  // Rows 0, 32 and 64 are the top rows of the three frames. Pixel (20, 64), for example, is green
  // because 64 % 32 is 0 and 20 >= 16, while (20, 65) has the colour of frame 65 / 32 = 2.
  return MakeBmp24(32, 96, [](int x, int y) { return (y % 32 == 0 && x >= 16) ? 0x00FF00u : kFrameColour[y / 32]; });
}

class GDIScreenTest : public AppWindowFixture {
 protected:
  // The base class runs first because it makes the window. Copies caused by making it are then
  // dropped, and the cursor counter is noted as a baseline.
  void SetUp() override {
    AppWindowFixture::SetUp();
    EnsureBlendTables();
    platform::testing::TakeWindowBlts();
    platform::testing::CaptureFrames(true);
    cursorCount_ = platform::testing::CursorDisplayCount();
  }
  // These switches belong to the process and not to the window, so they are reset for the next
  // test. A cursor made in a test body has been destroyed by now, so the counter must be back at
  // its baseline.
  void TearDown() override {
    platform::testing::CaptureFrames(false);
    platform::testing::SetWindowDCRefused(false);
    platform::testing::SetDesktopBitsPerPixel(32);
    EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_) << "the cursor gave the counter back";
    AppWindowFixture::TearDown();
  }

  // Puts the mouse at a client position of the window.
  void MoveMouseTo(int x, int y) {
    // SetCursorPos takes screen coordinates, so the client position is converted first.
    POINT p{x, y};
    ClientToScreen(hwnd_, &p);
    SetCursorPos(p.x, p.y);
  }

  uint32_t Shown(int x, int y) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // 0xDEAD marks a missing frame; no test here expects it as a colour, so the comparison fails
    // visibly.
    if (!platform::testing::ReadWindowFrame(hwnd_, &pixels, &width, &height)) return 0xDEAD;
    // Rows are stored one after another, width pixels each. The top byte is not part of the colour
    // and is masked off.
    return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
  }

  int cursorCount_ = 0;
};

TEST_F(GDIScreenTest, TheBackBufferIsTheThreadsAtClientSizeAndDesktopDepth) {
  CGDIBackBuffer backBuffer;
  // The constructor registers the back buffer with the application manager, so nothing else has to
  // be called.
  EXPECT_EQ(CAppManager::GetBackBuffer(0), &backBuffer);
  CSurface* picture = backBuffer.GetSurface();
  EXPECT_EQ(picture->GetSize().cx, 800);
  EXPECT_EQ(picture->GetSize().cy, 600);
  EXPECT_EQ(picture->GetBpp(), 32);
  EXPECT_EQ(picture->GetKind(), 28) << "a plain DIB image";
  // RGB puts red in the low byte, giving 0x563412, while pixels have red on top and read 0x123456.
  // A swapped channel order would show up below.
  picture->FillAll(RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(backBuffer.PresentAllToWindow(), 1);
  // The far corner is the last pixel of the picture, so it shows that the copy reached the whole
  // client area.
  EXPECT_EQ(Shown(799, 599), 0x123456u);
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  EXPECT_EQ(frame.window, hwnd_);
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, 0x123456u);
}

TEST_F(GDIScreenTest, PresentingNeverReachesPastThePicture) {
  CGDIBackBuffer backBuffer;
  HDC dc = GetDC(hwnd_);
  EXPECT_EQ(backBuffer.Present(dc, -50, -50, 900, 700), 1);
  // Returns 1, as for any success, but copies nothing: the record below holds one rectangle for
  // the two calls.
  EXPECT_EQ(backBuffer.Present(dc, 900, 0, 950, 50), 1) << "nothing of it lies in the picture";
  ReleaseDC(hwnd_, dc);
  std::vector<RECT> rects = BltRects();
  ASSERT_EQ(rects.size(), 1u);
  // The request from (-50, -50) to (900, 700) is cut to the picture on all four sides.
  EXPECT_TRUE(SameRect(rects[0], RECT{0, 0, 800, 600}));
  // A collapsed list whose box reaches past the picture presents only the picture.
  CGDIDirectScreen screen;
  IDirtyRectList* list = screen.GetDirtyList();
  list->Clear();
  ASSERT_TRUE(list->HasBounds());
  // Five rectangles 90 pixels apart, one more than the list can hold, so it collapses to a single
  // large box.
  for (int i = 0; i < 5; ++i) list->AddRect(i * 100, 0, i * 100 + 10, 10);
  EXPECT_EQ(screen.Update(), 1);
  for (const RECT& r : BltRects()) {
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.bottom, 600);
  }
}

TEST_F(GDIScreenTest, DepthsMustMatchTheDesktopWithFifteenCountedAsSixteen) {
  // A 15-bit picture is made first and then shown on a 16-bit desktop. The two depths count as
  // equal for presenting, although GetBpp still tells them apart.
  platform::testing::SetDesktopBitsPerPixel(15);
  CGDIBackBuffer fifteen;
  EXPECT_EQ(fifteen.GetSurface()->GetBpp(), 15);
  platform::testing::SetDesktopBitsPerPixel(16);
  EXPECT_EQ(fifteen.PresentAllToWindow(), 1);
  CGDIBackBuffer sixteen;
  platform::testing::SetDesktopBitsPerPixel(32);
  // The picture has 16 bits and the desktop 32, so the present returns -1 and copies nothing.
  EXPECT_EQ(sixteen.PresentAllToWindow(), -1);
  EXPECT_TRUE(BltRects().size() == 1u) << "only the 15-bit picture was copied";
  // Reset makes the picture again at the desktop's present depth, after which the same call
  // succeeds.
  EXPECT_TRUE(sixteen.Reset());
  EXPECT_EQ(sixteen.GetSurface()->GetBpp(), 32);
  EXPECT_EQ(sixteen.PresentAllToWindow(), 1);
}

TEST_F(GDIScreenTest, UpdateCopiesOnlyTheDirtyRectangles) {
  CGDIDirectScreen screen;
  IDirtyRectList* list = screen.GetDirtyList();
  // Empties the list so that only changes made from here on count.
  list->Clear();
  EXPECT_EQ(screen.Update(), 1);
  EXPECT_TRUE(BltRects().empty()) << "no change, no cursor: nothing copied";
  EXPECT_EQ(list->Count(), 0);

  CSurface* picture = screen.GetSurface();
  CMemorySurface sprite;
  ASSERT_TRUE(sprite.Create(20, 10, 32, false));
  sprite.FillAll(RGB(255, 0, 0));
  // Draws a 20 x 10 piece at (100, 100). The picture reports its own changes to the screen's list,
  // so the test never adds a rectangle itself: this one becomes (100, 100, 120, 110).
  picture->Draw(&sprite, 100, 100, 0, 0, 20, 10, 255);
  // Fill takes left, top, right and bottom, not a size, so the dirty rectangle has the same four
  // numbers.
  picture->Fill(RGB(0, 0, 255), 300, 200, 310, 220);
  EXPECT_EQ(screen.Update(), 1);
  std::vector<RECT> rects = BltRects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(SameRect(rects[0], RECT{100, 100, 120, 110}));
  EXPECT_TRUE(SameRect(rects[1], RECT{300, 200, 310, 220}));
  EXPECT_EQ(Shown(105, 105), 0xFF0000u);
  EXPECT_EQ(Shown(305, 205), 0x0000FFu);
  // A successful Update empties the list, or the same areas would be copied again in each frame.
  EXPECT_EQ(list->Count(), 0);

  // Without a window context the rectangles wait for the next update.
  picture->Fill(0, 0, 0, 5, 5);
  platform::testing::SetWindowDCRefused(true);
  // Update has three results in these tests: 1 for done, 0 when the window gives no context, and
  // -1 when the depth was wrong and the picture was reset. After 0 the list is kept and the next
  // call copies it.
  EXPECT_EQ(screen.Update(), 0);
  EXPECT_EQ(list->Count(), 1);
  platform::testing::SetWindowDCRefused(false);
  EXPECT_EQ(screen.Update(), 1);
  EXPECT_EQ(BltRects().size(), 1u);
}

TEST_F(GDIScreenTest, AWrongDepthResetsThenRepaintsTheWholePicture) {
  platform::testing::SetDesktopBitsPerPixel(16);
  // Made while the desktop has 16 bits, so the picture no longer fits once the desktop goes back
  // to 32.
  CGDIDirectScreen screen;
  platform::testing::SetDesktopBitsPerPixel(32);
  screen.GetDirtyList()->Clear();
  screen.GetSurface()->Fill(0, 0, 0, 10, 10);
  // The failing Update copies nothing but resets the picture. The reset loses the old content, so
  // the next Update must copy all of it and not just the 10 x 10 area marked above.
  EXPECT_EQ(screen.Update(), -1);
  EXPECT_EQ(screen.GetSurface()->GetBpp(), 32) << "reset at the desktop's depth";
  EXPECT_TRUE(BltRects().empty());
  EXPECT_EQ(screen.Update(), 1);
  std::vector<RECT> rects = BltRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(SameRect(rects[0], RECT{0, 0, 800, 600}));
}

TEST_F(GDIScreenTest, AFailedPaintLeavesWmPaintToTheWindowUntilTheNextUpdate) {
  CGDIDirectScreen screen;
  screen.GetDirtyList()->Clear();
  // 1 means the screen dealt with the message, 0 that it is left to the window.
  EXPECT_EQ(screen.OnMessage(hwnd_, WM_PAINT, 0, 0), 1);
  EXPECT_FALSE(screen.IsRepaintPending());
  platform::testing::SetDesktopBitsPerPixel(16);
  EXPECT_EQ(screen.OnMessage(hwnd_, WM_PAINT, 0, 0), 1) << "handled, though the present failed";
  // The failed paint has already reset the picture to 16 bits, but its content is not on the
  // window yet; the flag remembers that.
  EXPECT_TRUE(screen.IsRepaintPending());
  EXPECT_EQ(screen.GetSurface()->GetBpp(), 16);
  // While the flag is set the screen declines WM_PAINT, because it has nothing worth showing until
  // the next Update.
  EXPECT_EQ(screen.OnMessage(hwnd_, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(screen.OnMessage(hwnd_, WM_MOUSEMOVE, 0, 0), 0);
  BltRects();
  // The first Update after the failure only marks the whole picture and returns -1. The second one
  // copies it, so a caller has to keep calling Update to see the window recover.
  EXPECT_EQ(screen.Update(), -1) << "the whole picture is put in the list";
  EXPECT_TRUE(BltRects().empty());
  EXPECT_EQ(screen.Update(), 1);
  EXPECT_EQ(BltRects().size(), 1u);
}

TEST_F(GDIScreenTest, WmPaintThroughTheWindowPaintsTheInvalidatedArea) {
  CGDIDirectScreen screen;
  screen.GetSurface()->FillAll(RGB(0, 255, 0));
  // Lets paints that are already waiting run, then drops their copies, so that only the area
  // invalidated below is counted.
  Pump();
  BltRects();
  RECT area{40, 30, 60, 50};
  // The last argument is FALSE: the background is not erased, since the picture covers the area
  // anyway.
  InvalidateRect(hwnd_, &area, FALSE);
  Pump();
  std::vector<RECT> rects = BltRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(SameRect(rects[0], area));
  EXPECT_EQ(Shown(45, 35), 0x00FF00u);
}

TEST_F(GDIScreenTest, TheScreenThatPaintsInWmPaint) {
  CGDIScreen screen;
  Pump();
  BltRects();
  screen.GetDirtyList()->Clear();
  screen.GetSurface()->Fill(RGB(255, 255, 255), 10, 10, 20, 20);
  // This screen's Update hands the dirty rectangles over as invalid areas of the window and
  // empties its list. The copying happens when the message loop delivers WM_PAINT.
  EXPECT_EQ(screen.Update(), 1);
  EXPECT_EQ(screen.GetDirtyList()->Count(), 0);
  EXPECT_TRUE(BltRects().empty()) << "copied only in WM_PAINT";
  Pump();
  std::vector<RECT> rects = BltRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(SameRect(rects[0], RECT{10, 10, 20, 20}));
  EXPECT_EQ(Shown(15, 15), 0xFFFFFFu);

  // A paint that fails resets the back buffer at the next update and repaints everything.
  platform::testing::SetDesktopBitsPerPixel(16);
  // A null rectangle invalidates the whole client area, which forces a paint while the depths
  // differ.
  InvalidateRect(hwnd_, nullptr, FALSE);
  Pump();
  // The failed paint is reported only here, by the next Update, which resets the picture and
  // invalidates everything for the Pump below.
  EXPECT_EQ(screen.Update(), -1);
  EXPECT_EQ(screen.GetSurface()->GetBpp(), 16);
  Pump();
  rects = BltRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(SameRect(rects[0], RECT{0, 0, 800, 600}));
  EXPECT_EQ(screen.Update(), 1);
}

// Only with a real display (the suite run under a virtual X server): SDL's dummy driver shows
// nothing, so elsewhere the test steps aside. Every way the window can present (its own choice,
// SDL's renderer, SDL's software renderer, the window's surface) shows the same picture.
class GDIScreenOnARealDisplay : public GDIScreenTest, public ::testing::WithParamInterface<platform::PresentPath> {
 protected:
  // Before the window is made: it takes its path at its first picture.
  void SetUp() override {
    platform::testing::SetPresentPath(GetParam());
    GDIScreenTest::SetUp();
  }
  void TearDown() override {
    // The path is a setting of the process. It goes back to automatic so that the windows of other
    // tests choose for themselves.
    platform::testing::SetPresentPath(platform::PresentPath::Automatic);
    GDIScreenTest::TearDown();
  }
};

TEST_P(GDIScreenOnARealDisplay, ThePictureFillsTheWindowWithItsAspectKept) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // An unset variable is treated like the dummy driver, so the test runs only when a display was
  // chosen on purpose.
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) GTEST_SKIP() << "no display: SDL's dummy driver";
  CGDIBackBuffer backBuffer;
  CSurface* picture = backBuffer.GetSurface();
  // Quadrants in colours that tell the channels and the corners apart.
  constexpr uint32_t kQuadrant[2][2] = {{0xE01020, 0x20C040}, {0x3050D0, 0xF0E060}};
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) {
      const uint32_t c = kQuadrant[qy][qx];
      // Takes the colour apart, since RGB wants the channels singly. For qx = 1 and qy = 0,
      // 0x20C040 gives red 0x20, green 0xC0 and blue 0x40 on the area (400, 0, 800, 300).
      picture->Fill(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF), qx * 400, qy * 300, qx * 400 + 400, qy * 300 + 300);
    }
  platform::testing::CaptureShownPixels(hwnd_, true);

  // The real window resized by the user: a letterbox and a pillarbox, both scaled down.
  struct Case {
    int width, height;
    RECT picture;
  };
  // The scale is the smaller of the two ratios. At 640 x 720 it is min(0.8, 1.2) = 0.8, so the
  // picture is 640 x 480 with bars of (720 - 480) / 2 = 120 above and below. At 1000 x 450 it is
  // min(1.25, 0.75) = 0.75, so it is 600 x 450 with bars of 200 at the sides.
  const Case cases[] = {{640, 720, RECT{0, 120, 640, 600}}, {1000, 450, RECT{200, 0, 800, 450}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    if (!platform::testing::ResizeRealWindow(hwnd_, c.width, c.height)) GTEST_SKIP() << "no real window";
    Pump();
    ASSERT_EQ(backBuffer.PresentAllToWindow(), 1);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::testing::ReadShownPixels(hwnd_, &shown, &width, &height));
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    // The picture is scaled with filtering: a channel may be off by its rounding.
    auto expectAt = [&](int x, int y, uint32_t want) {
      const uint32_t got = shown[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
      int worst = 0;
      // Compares channel by channel and keeps the largest difference. 0xE11020 against 0xE01020 is
      // off by 1, although the plain numbers differ by 0x10000.
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
      EXPECT_LE(worst, 3) << "at (" << x << ", " << y << ") " << std::hex << got << " instead of " << want;
    };
    const RECT& r = c.picture;
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx) {
        const uint32_t colour = kQuadrant[qy][qx];
        // Both choices are the third pixel in from their edge. For right = 640 the last column is
        // 639, so 637 mirrors column 2 on the left.
        const int x = qx ? r.right - 3 : r.left + 2, y = qy ? r.bottom - 3 : r.top + 2;
        // The quadrant's outer corner, its centre, and its corner beside the scaled middle.
        expectAt(x, y, colour);
        // Halfway between the middle and an outer edge. With the first window midX is 320, so x is
        // 160 on the left and 480 on the right.
        expectAt((qx ? midX + r.right : r.left + midX) / 2, (qy ? midY + r.bottom : r.top + midY) / 2, colour);
        // The fourth pixel on each side of the seam, 316 and 323 for midX = 320. Closer in, the
        // filter would mix the neighbouring quadrants' colours.
        expectAt(qx ? midX + 3 : midX - 4, qy ? midY + 3 : midY - 4, colour);
        // Just past the picture's corner, where the window has room: the bars are black.
        if (r.left > 0) expectAt(qx ? r.right + 2 : r.left - 3, y, 0);
        // The third pixel outside the picture, 117 above and 602 below for the first window.
        if (r.top > 0) expectAt(x, qy ? r.bottom + 2 : r.top - 3, 0);
      }
    // The window's first and last pixels lie in a bar in both cases.
    expectAt(0, 0, 0);
    expectAt(width - 1, height - 1, 0);
  }
  // With the automatic setting the window picks its own path, so there is nothing to compare. A
  // path asked for by name must be the one really used, or the test would have checked a different
  // one.
  if (GetParam() != platform::PresentPath::Automatic) {
    EXPECT_EQ(platform::testing::GetPresentPath(hwnd_), GetParam());
  }
  platform::testing::CaptureShownPixels(hwnd_, false);
}

// Gives each path a readable test name. The table is indexed by the enum's value, so its order
// must follow the enum, and GoogleTest allows only letters, digits and underscores in such names.
std::string PathName(const ::testing::TestParamInfo<platform::PresentPath>& info) {
  static const char* const kNames[] = {"Automatic", "Renderer", "SoftwareRenderer", "WindowSurface"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, GDIScreenOnARealDisplay,
                         ::testing::Values(platform::PresentPath::Automatic, platform::PresentPath::Renderer,
                                           platform::PresentPath::SoftwareRenderer,
                                           platform::PresentPath::WindowSurface),
                         PathName);

// ---------------------------------------------------------------------------------------------

TEST_F(GDIScreenTest, CursorFramesAreStackedAndTheSaveUnderIsOneFrame) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("cursor.bmp", CursorBmp());
  CMouseCursor cursor;
  EXPECT_FALSE(cursor.IsLoaded());
  EXPECT_EQ(cursor.GetSize().cx, 0);
  // The picture is 96 high and holds 3 frames on top of each other, so one frame is 96 / 3 = 32
  // high.
  ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
  EXPECT_EQ(cursor.GetSize().cx, 32);
  EXPECT_EQ(cursor.GetSize().cy, 32);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_ - 1) << "the system cursor is hidden";

  CMemorySurface picture;
  ASSERT_TRUE(picture.Create(100, 100, 32, false));
  picture.FillAll(RGB(1, 2, 3));
  // Restore must bring back exactly these pixels, so the whole picture is compared and not just
  // the cursor's area.
  const Snapshot before = Snap(picture);
  cursor.SetFrame(1);
  cursor.Draw(&picture, 10, 20);
  EXPECT_EQ(picture.GetPixel(10, 20), kFrameColour[1]);
  // Column 30 - 10 = 20 of the frame's top row lies in the green half, so the background shows
  // through.
  EXPECT_EQ(picture.GetPixel(30, 20), 0x010203u) << "the key is transparent";
  // The frame covers 10 to 41 across and 20 to 51 down. This is its last pixel, and the next check
  // is one step beyond it.
  EXPECT_EQ(picture.GetPixel(41, 51), kFrameColour[1]);
  EXPECT_EQ(picture.GetPixel(42, 52), 0x010203u);
  cursor.Restore(&picture);
  EXPECT_TRUE(Snap(picture) == before);
  cursor.Restore(&picture);  // a second restore has nothing to put back
  EXPECT_TRUE(Snap(picture) == before);

  // Partly off the picture, and a frame beyond the picture: nothing outside is touched.
  cursor.Draw(&picture, 90, -10);
  // Drawn at (90, -10), the frame shows its column 5 and row 15 here. The parts off the picture
  // are clipped in the draw and in the saved background alike.
  EXPECT_EQ(picture.GetPixel(95, 5), kFrameColour[1]);
  cursor.Restore(&picture);
  EXPECT_TRUE(Snap(picture) == before);
  // The picture has only frames 0 to 2.
  cursor.SetFrame(7);
  cursor.Draw(&picture, 10, 20);
  cursor.Restore(&picture);
  EXPECT_TRUE(Snap(picture) == before);
}

TEST_F(GDIScreenTest, CursorFallsBackToTheSystemCursor) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("cursor.bmp", CursorBmp());
  CMouseCursor cursor;
  // A frame count of 0 is refused before the system cursor is hidden, so the counter does not
  // move; a missing file behaves the same.
  EXPECT_FALSE(cursor.Load("cursor.bmp", 0));
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_);
  EXPECT_FALSE(cursor.Load("missing.bmp", 1));
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_);

  ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  // Changing to a system cursor drops the loaded picture, hence the size of 0, and gives the
  // hidden cursor back. Draw then leaves the picture alone.
  cursor.SetSystemCursor(arrow);
  EXPECT_EQ(platform::testing::CurrentCursor(), arrow);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_);
  EXPECT_EQ(cursor.GetSize().cx, 0);
  CMemorySurface picture;
  ASSERT_TRUE(picture.Create(50, 50, 32, false));
  const Snapshot before = Snap(picture);
  cursor.Draw(&picture, 0, 0);
  EXPECT_TRUE(Snap(picture) == before);
}

TEST_F(GDIScreenTest, TheWindowsMessagesDecideWhichCursorShows) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("cursor.bmp", CursorBmp());
  CMouseCursor cursor;  // listens to this thread's window
  ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
  // The system cursor's counter is one lower while the program's own cursor, or none, is to be
  // seen over the window.
  const int hidden = cursorCount_ - 1;
  cursor.Hide();
  EXPECT_EQ(platform::testing::CursorDisplayCount(), hidden) << "no cursor at all over the window";
  // SendMessageA returns only after the window has handled the message, so the counter can be
  // checked at once without a Pump.
  SendMessageA(hwnd_, WM_NCMOUSEMOVE, 0, 0);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_) << "over the title bar";
  SendMessageA(hwnd_, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), hidden);
  cursor.SetFrame(0);
  // When the window loses activation the system cursor comes back, because the pointer may now
  // serve another window.
  SendMessageA(hwnd_, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_);
  SendMessageA(hwnd_, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(platform::testing::CursorDisplayCount(), hidden);
  // Leaving the window through the window layer's own event.
  platform::testing::InjectMouseLeave(hwnd_);
  // The leave event is queued and not sent, so it takes effect only when the loop runs.
  Pump();
  EXPECT_EQ(platform::testing::CursorDisplayCount(), cursorCount_);
}

// Tries random orders of calls and messages. Windows shows the cursor by a counter, so hiding
// twice and showing once would leave it hidden; the class must therefore keep its share at 0 or
// -1, whatever the order.
TEST_F(GDIScreenTest, TheCursorsCounterNeverMovesMoreThanOneStep) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("cursor.bmp", CursorBmp());
  // A fixed seed makes each run take the same steps, so the round and step in a failure message
  // can be reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; ++round) {
    // Destroyed at the end of each round. A cursor that did not give the counter back would push
    // the next round to -2 or leave it off its baseline.
    CMouseCursor cursor;
    for (int step = 0; step < 60; ++step) {
      switch (random() % 9) {
        case 0: cursor.Load("cursor.bmp", 1 + static_cast<int>(random() % 3)); break;
        case 1: cursor.Load("cursor.bmp", 0); break;
        case 2: cursor.Release(); break;
        case 3: cursor.SetFrame(static_cast<int>(random() % 5) - 2); break;
        // Gives frames from -2 to 2, so negative numbers and frames beyond the loaded count are
        // tried as well.
        case 4: cursor.SetSystemCursor(random() % 2 ? LoadCursorA(nullptr, IDC_ARROW) : nullptr); break;
        case 5: cursor.Hide(); break;
        // 0 is WA_INACTIVE and 1 is WA_ACTIVE.
        case 6: SendMessageA(hwnd_, WM_ACTIVATE, random() % 2, 0); break;
        case 7: SendMessageA(hwnd_, WM_NCMOUSEMOVE, 0, 0); break;
        default: SendMessageA(hwnd_, WM_MOUSEMOVE, 0, 0); break;
      }
      const int moved = platform::testing::CursorDisplayCount() - cursorCount_;
      ASSERT_TRUE(moved == 0 || moved == -1) << "round " << round << " step " << step;
    }
  }
}

TEST_F(GDIScreenTest, UpdateShowsTheCursorWithoutKeepingIt) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("cursor.bmp", CursorBmp());
  CGDIDirectScreen screen;
  ASSERT_TRUE(screen.GetCursor()->Load("cursor.bmp", 3));
  CSurface* picture = screen.GetSurface();
  picture->FillAll(RGB(9, 9, 9));
  EXPECT_EQ(screen.Update(), 1);
  // The copy of the whole filled picture is dropped, so that the next one shows the cursor alone.
  BltRects();
  MoveMouseTo(200, 150);
  EXPECT_EQ(screen.Update(), 1);
  std::vector<RECT> rects = BltRects();
  ASSERT_EQ(rects.size(), 1u);
  // The cursor itself causes the copy: nothing was drawn, but its 32 x 32 rectangle at (200, 150)
  // is added to the update.
  EXPECT_TRUE(SameRect(rects[0], RECT{200, 150, 232, 182})) << "the cursor's rectangle";
  EXPECT_EQ(Shown(201, 151), kFrameColour[0]);
  // The cursor is drawn into the picture for the copy and taken out again afterwards, so the
  // program's own drawing never finds it there.
  EXPECT_EQ(picture->GetPixel(201, 151), 0x090909u) << "the back buffer never keeps the cursor";
  // The window still shows the cursor at this place, so its rectangle stays in the list; the next
  // Update paints the clean picture over it.
  ASSERT_EQ(screen.GetDirtyList()->Count(), 1) << "kept for the next frame";

  // Moved: the old place is repainted one frame later along with the new one.
  MoveMouseTo(400, 150);
  EXPECT_EQ(screen.Update(), 1);
  rects = BltRects();
  ASSERT_EQ(rects.size(), 2u);
  // The old place comes first because it was already in the list when the new one was added.
  // Without it the window would keep a stale cursor at (200, 150).
  EXPECT_TRUE(SameRect(rects[0], RECT{200, 150, 232, 182}));
  EXPECT_TRUE(SameRect(rects[1], RECT{400, 150, 432, 182}));
  EXPECT_EQ(Shown(201, 151), 0x090909u);
  EXPECT_EQ(Shown(401, 151), kFrameColour[0]);
}

}  // namespace
