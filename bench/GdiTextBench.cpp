// Drawing one 40-character Japanese line through the GDI-shaped calls, the way the engine's font
// does it (font made, selected, the line measured, drawn, the font deleted), against FreeType
// loading and rendering every character of the same line directly into an 8-bit bitmap. The
// ratio to that reference is reported beside each figure.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/FreeTypeLine.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiText.h"
#include "platform/gdi/GdiTextTesting.h"

namespace {

using namespace freetype_line;

// One line into a 24-bit DIB, white on black, with the font made and measured on every run.
void BM_TextOutLine(benchmark::State& state) {
  DWORD quality = static_cast<DWORD>(state.range(0));
  struct {
    BITMAPINFOHEADER header;
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = Reference::kWidth;
  info.header.biHeight = -Reference::kRows;
  info.header.biPlanes = 1;
  info.header.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  size_t bytes = static_cast<size_t>((Reference::kWidth * 3 + 3) & ~3) * Reference::kRows;
  double referenceNanos = TheReference().NanosPerLine();

  double start = NowNanos();
  for (auto _ : state) {
    std::memset(bits, 0, bytes);
    HFONT font = MakeFont(quality);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SIZE space{}, line{};
    GetTextExtentPoint32A(dc, " ", 1, &space);
    GetTextExtentPoint32A(dc, kLine.data(), static_cast<int>(kLine.size()), &line);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 0, 0, kLine.data(), static_cast<int>(kLine.size()));
    SelectObject(dc, previousFont);
    DeleteObject(font);
    benchmark::DoNotOptimize(bits);
  }
  double nanos = (NowNanos() - start) / static_cast<double>(state.iterations());
  state.counters["x_freetype"] = nanos / referenceNanos;
  state.SetItemsProcessed(state.iterations() * 40);

  SelectObject(dc, previousBitmap);
  DeleteDC(dc);
  DeleteObject(bitmap);
}
BENCHMARK(BM_TextOutLine)->Arg(ANTIALIASED_QUALITY)->Arg(NONANTIALIASED_QUALITY)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
