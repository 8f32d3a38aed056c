// The reference the text benchmarks are measured against: one 40-character Japanese line loaded
// and rendered by FreeType directly, character by character, into an 8-bit bitmap, with the face
// the GDI layer matched opened once.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <time.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiText.h"
#include "platform/gdi/GdiTextTesting.h"

namespace freetype_line {

// <chrono> does not compile with Shift-JIS literals, so time with the clock directly.
inline double NowNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// 40 characters, all double-byte.
inline const std::string kLine = "今日は朝から良い天気で、窓の外には青い空が広がっていた。町の人々も楽しそうだね。";
constexpr int kHeight = -24;  // an em of 24 pixels, the size the reference renders at

inline HFONT MakeFont(DWORD quality) {
  return CreateFontA(kHeight, 0, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, 0, "ＭＳ ゴシック");
}

// The reference: the face the GDI layer matched, opened once, each character loaded and
// rendered on every run, as a plain FreeType program would.
class Reference {
 public:
  Reference() {
    HFONT font = MakeFont(ANTIALIASED_QUALITY);
    std::string file = platform::testing::FontFileOf(font);
    DeleteObject(font);
    FT_Init_FreeType(&m_Library);
    FT_New_Face(m_Library, file.c_str(), 0, &m_Face);
    FT_Set_Pixel_Sizes(m_Face, 0, -kHeight);
    // The line's characters as Unicode, decoded once from the UTF-8 of this source.
    const std::u32string text = U"今日は朝から良い天気で、窓の外には青い空が広がっていた。町の人々も楽しそうだね。";
    m_Text.assign(text.begin(), text.end());
    m_Bitmap.assign(static_cast<size_t>(kWidth) * kRows, 0);
  }
  ~Reference() {
    FT_Done_Face(m_Face);
    FT_Done_FreeType(m_Library);
  }

  void DrawLine() {
    std::memset(m_Bitmap.data(), 0, m_Bitmap.size());
    int pen = 0;
    int baseline = -kHeight;
    for (char32_t c : m_Text) {
      if (FT_Load_Char(m_Face, c, FT_LOAD_DEFAULT) != 0) continue;
      FT_GlyphSlot slot = m_Face->glyph;
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
      const FT_Bitmap& b = slot->bitmap;
      for (unsigned y = 0; y < b.rows; ++y) {
        int row = baseline - slot->bitmap_top + static_cast<int>(y);
        if (row < 0 || row >= kRows) continue;
        for (unsigned x = 0; x < b.width; ++x) {
          int column = pen + slot->bitmap_left + static_cast<int>(x);
          if (column < 0 || column >= kWidth) continue;
          uint8_t& d = m_Bitmap[static_cast<size_t>(row) * kWidth + column];
          d = std::max<uint8_t>(d, b.buffer[y * b.pitch + x]);
        }
      }
      pen += static_cast<int>(slot->advance.x >> 6);
    }
    benchmark::DoNotOptimize(m_Bitmap.data());
  }

  // Nanoseconds per line, measured once per process.
  double NanosPerLine() {
    if (m_Nanos == 0) {
      for (int i = 0; i < 50; ++i) DrawLine();
      constexpr int kRuns = 2000;
      double start = NowNanos();
      for (int i = 0; i < kRuns; ++i) DrawLine();
      m_Nanos = (NowNanos() - start) / kRuns;
    }
    return m_Nanos;
  }

  static constexpr int kWidth = 1100;
  static constexpr int kRows = 40;

 private:
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
  std::vector<char32_t> m_Text;
  std::vector<uint8_t> m_Bitmap;
  double m_Nanos = 0;
};

inline Reference& TheReference() {
  static Reference reference;
  return reference;
}

// The reference's own figure, for each benchmark program that includes this.
inline void BM_FreeTypeLine(benchmark::State& state) {
  Reference& reference = TheReference();
  for (auto _ : state) reference.DrawLine();
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_FreeTypeLine)->Unit(benchmark::kMicrosecond);

}  // namespace freetype_line
