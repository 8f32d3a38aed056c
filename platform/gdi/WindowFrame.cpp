/*
 * Holds one picture per window in a single process-wide store, apart from any device context. A
 * blit clips and converts its pixels into the picture and marks the context as drawn; presenting
 * later checks that mark, clears it and passes the whole picture on. The drawing functions rely on
 * the caller holding GdiLock, while the testing functions take it themselves. Each blit that
 * copies something is also logged for tests to collect.
 */
#include "platform/gdi/WindowFrame.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/GdiTesting.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"

namespace platform::gdi {
namespace {

// Rows run top-down without padding, so pixels holds width * height entries and a row is width * 4
// bytes.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct Frames {
  std::map<HWND, Frame> byWindow;
  std::vector<testing::WindowBlt> blts;
  bool refused = false;
};

// Allocated once and never freed, so the store stays usable while static objects are destroyed at
// exit.
Frames& F() {
  static Frames* frames = new Frames;
  return *frames;
}

// The window's picture at its current client size; resized (and cleared) when that changed.
Frame* FrameOf(HWND window) {
  RECT client{};
  if (!GetClientRect(window, &client)) return nullptr;
  const int width = client.right - client.left, height = client.bottom - client.top;
  // An empty client area yields no picture but leaves a stored one alone, so a window that returns
  // to its former size finds its pixels again.
  if (width <= 0 || height <= 0) return nullptr;
  // A new entry starts as 0 x 0, which differs from every size that gets here, so the check below
  // also does the first allocation. Map nodes don't move, so the pointer returned holds until the
  // entry is erased.
  Frame& frame = F().byWindow[window];
  if (frame.width != width || frame.height != height) {
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, 0);
  }
  return &frame;
}

// 16-bit pixels to X8R8G8B8, each channel's top bits repeated into its low bits.
struct Expand16 {
  // One entry for each 16-bit value, so no index needs a check. 0x7C00 in 555 and 0xF800 in 565
  // both become 0xFF0000; the top bit of a 555 pixel is ignored.
  std::vector<uint32_t> from555, from565;
  Expand16() : from555(65536), from565(65536) {
    for (uint32_t v = 0; v < 65536; ++v) {
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      from555[v] = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
      r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      from565[v] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
  }
};

const Expand16& Tables() {
  static const Expand16 tables;
  return tables;
}

void ConvertRow(uint32_t* to, const uint8_t* from, int64_t count, DibFormat format) {
  switch (format) {
    case DibFormat::k32:
      // The source already has the target's layout; its unused top byte is copied along.
      std::memcpy(to, from, static_cast<size_t>(count) * 4);
      break;
    case DibFormat::k24:
      // Bytes come as blue, green, red: 10, 20, 30 become 0x1E140A.
      for (int64_t i = 0; i < count; ++i, from += 3) to[i] = from[0] | (from[1] << 8) | (from[2] << 16);
      break;
    case DibFormat::k555:
    case DibFormat::k565: {
      const uint32_t* table = format == DibFormat::k555 ? Tables().from555.data() : Tables().from565.data();
      for (int64_t i = 0; i < count; ++i) {
        uint16_t v;
        // Copying the two bytes avoids any demand on the alignment of the source row.
        std::memcpy(&v, from + 2 * i, 2);
        to[i] = table[v];
      }
      break;
    }
  }
}

}  // namespace

void BltToWindow(DeviceContext* context, int x, int y, int width, int height, const Bitmap& from, int sourceX,
                 int sourceY) {
  Frame* frame = FrameOf(context->window);
  if (frame == nullptr || !from.HasPixels()) return;
  // 64-bit values keep the negations and sums below from overflowing, even for extreme int
  // arguments.
  int64_t dx = x, dy = y, sx = sourceX, sy = sourceY, w = width, h = height;
  // Cutting the left or top edge moves the source start along: x = -3 with width 10 and sourceX 0
  // becomes dx 0, sx 3, w 7. A negative source start moves the destination in the same way.
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  w = std::min({w, frame->width - dx, from.width - sx});
  h = std::min({h, frame->height - dy, from.height - sy});
  if (w <= 0 || h <= 0) return;
  for (int64_t row = 0; row < h; ++row) {
    ConvertRow(frame->pixels.data() + (dy + row) * frame->width + dx,
               from.Row(static_cast<int>(sy + row)) + sx * from.BytesPerPixel(), w, from.format);
  }
  // Reached after pixels were copied, so a blit that is clipped away entirely causes no
  // presentation.
  context->drawn = true;
  F().blts.push_back(testing::WindowBlt{context->window, RECT{static_cast<LONG>(dx), static_cast<LONG>(dy),
                                                              static_cast<LONG>(dx + w), static_cast<LONG>(dy + h)}});
  // Bounds the log when nobody collects it: the 4097th entry drops the oldest 2048.
  if (F().blts.size() > 4096) F().blts.erase(F().blts.begin(), F().blts.begin() + 2048);
}

void PresentIfDrawn(DeviceContext* context) {
  if (context == nullptr || !context->drawn) return;
  // Cleared before presenting, so a second call without new drawing shows nothing.
  context->drawn = false;
  auto found = F().byWindow.find(context->window);
  if (found == F().byWindow.end()) return;
  const Frame& frame = found->second;
  // Uses the size the picture had at the last blit, even if the window has been resized since.
  PresentFrame(context->window, frame.pixels.data(), frame.width, frame.height, frame.width * 4);
}

void DropDeadWindowFrames() {
  for (auto it = F().byWindow.begin(); it != F().byWindow.end();) {
    // erase returns the following entry, so the walk never steps from a removed one.
    it = IsWindow(it->first) ? std::next(it) : F().byWindow.erase(it);
  }
}

bool WindowDCRefused() { return F().refused; }

}  // namespace platform::gdi

namespace platform::testing {

void SetWindowDCRefused(bool refused) {
  std::lock_guard<std::recursive_mutex> guard(gdi::GdiLock());
  gdi::F().refused = refused;
}

// Swapping hands the log over and leaves it empty, so each blit is reported once.
std::vector<WindowBlt> TakeWindowBlts() {
  std::lock_guard<std::recursive_mutex> guard(gdi::GdiLock());
  std::vector<WindowBlt> taken;
  taken.swap(gdi::F().blts);
  return taken;
}

// Copies the picture out under the lock; null outputs are skipped, and false means the window has
// no picture yet or no longer.
bool ReadWindowFrame(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
  std::lock_guard<std::recursive_mutex> guard(gdi::GdiLock());
  auto found = gdi::F().byWindow.find(window);
  if (found == gdi::F().byWindow.end()) return false;
  if (pixels != nullptr) *pixels = found->second.pixels;
  if (width != nullptr) *width = found->second.width;
  if (height != nullptr) *height = found->second.height;
  return true;
}

}  // namespace platform::testing
