// A 40-character Japanese line measured and drawn into a text image, the way every string the
// game shows is made: plain, outlined, and plain at four-times sampling. Each figure carries its
// ratio to FreeType rendering the same line directly into an 8-bit bitmap (the anchor).
#include <benchmark/benchmark.h>

#include "bench/FreeTypeLine.h"
#include "engine/effects/TextImage.h"
#include "engine/software/BlendTables.h"

namespace {

using namespace freetype_line;

void BM_TextImageLine(benchmark::State& state) {
  static bool tables = false;
  if (!tables) {
    InitBlendTables();
    tables = true;
  }
  const int style = static_cast<int>(state.range(0));
  CTextImage image;
  image.SetAutoRestore(false);
  image.GetFont()->SetSize(kHeight, 0);
  image.SetColor(0xFFFFFF);
  const double referenceNanos = TheReference().NanosPerLine();
  bool rendered = true;

  const double start = NowNanos();
  for (auto _ : state) {
    rendered &= image.Render(kLine, style, 32, false);
    benchmark::DoNotOptimize(image.GetAlphaBits());
  }
  const double nanos = (NowNanos() - start) / static_cast<double>(state.iterations());
  if (!rendered) state.SkipWithError("the line did not render");
  state.counters["x_freetype"] = nanos / referenceNanos;
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextImageLine)->ArgName("style")->Arg(0)->Arg(6)->Arg(8)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
