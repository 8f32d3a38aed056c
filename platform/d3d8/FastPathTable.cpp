/*
 * Chooses and runs specialised span functions for textured triangles. Analyse reduces a draw's
 * states to a shape, Classify turns that shape and one triangle's colours into an operation, and
 * Find scans kFastPaths for a function serving it. The function, an instance of DrawSpans, fetches
 * texels through FetchTexels and then stores them, blends them or hands them to the general
 * stages. A row it cannot handle ends the run early, and the returned count tells the caller where
 * to take over. Two process-wide switches and a per-thread span counter serve the tests.
 */
#include "platform/d3d8/FastPathTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/RasterBlend.h"
#include "platform/d3d8/RasterSpan.h"
#include "platform/kernel/Cpu.h"

namespace platform::d3d8 {
namespace {

std::atomic<int> g_fastPaths{-1};   // -1: as the environment says
std::atomic<int> g_wideVectors{-1};  // -1: as the processor says
thread_local uint64_t t_fastSpans = 0;

constexpr bool Is32(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }

// The general sampler for pixels [from, to) of the span, whose texels need the address modes.
void SampleEdge(FastSpanContext& c, const TexStep& s, int from, int to, uint32_t orMask, uint32_t* out) {
  if (from >= to) return;
  TexStep part = s;
  part.u0 += s.du * from;
  part.v0 += s.dv * from;
  // us and vs are filled from index 0 while the texels land at out + from, so the scratch
  // coordinates belong to this part alone and are overwritten by the next one.
  StepCoordinates(part, to - from, c.us, c.vs);
  c.edgeSampler(*c.tex, c.us, c.vs, to - from, out + from);
  if (orMask != 0)
    for (int i = from; i < to; ++i) out[i] |= orMask;
}

// Stage 0's texels along the span, each ORed with orMask: a pointer into the texture (a one to
// one row needing nothing done to it) or out. Null, with nothing written, when the span needs
// the general path. F: the texture format, or kFastAnyFormat for the one to one rows of any.
// Without Alpha the texels' alpha is not used, and an X8R8G8B8 row is taken as it lies.
// s: the span's texel coordinates.
template <D3DFORMAT F, bool Linear, bool Alpha = true>
const uint32_t* FetchTexels(FastSpanContext& c, const TexStep& s, int n, uint32_t orMask, uint32_t* out) {
  const TexInfo& t = *c.tex;
  // Src passes the target row itself as out, so a span has to be refused before a pixel is stored;
  // the general path then draws it whole.
  if (!s.Fits(n)) return nullptr;
  if constexpr (F == D3DFMT_X8R8G8B8 && Alpha) orMask |= 0xFF000000u;  // as a stored texel reads
  if (const uint8_t* row = IdentityRow(t, s, n)) {
    if constexpr (Is32(F)) {
      const uint32_t* words = reinterpret_cast<const uint32_t*>(row);
      if (orMask == 0) return words;
      RasterBlend::CopySpan(words, orMask, out, n, c.wide);
    } else {
      // GetRowUnpacker gives null for a format without a colour layout, so a texture that reaches
      // this point must have a colour format.
      GetRowUnpacker(t.format)(row, out, n);
      if (orMask != 0)
        for (int i = 0; i < n; ++i) out[i] |= orMask;
    }
    return out;
  }
  if constexpr (!Is32(F)) {
    return nullptr;
  } else {
    if constexpr (Linear) {
      // When the row-pair sampler refuses, the split below fills all n texels by itself.
      if (SampleLinearRowPair32(t, c.addrU, c.addrV, s, n, orMask, out, c.wide)) return out;
    }
    int first = 0, last = 0;
    // Cuts the span into [0, first), [first, last) and [last, n). With n = 10, first = 2 and last
    // = 7, the edge sampler takes 2 pixels, the inside loop 5 and the edge sampler the last 3.
    InsideRun(t, s, Linear, n, first, last);
    SampleEdge(c, s, 0, first, orMask, out);
    if (last > first) {
      TexStep inside = s;
      inside.u0 += s.du * first;
      inside.v0 += s.dv * first;
      if constexpr (Linear) SampleLinearInside32(t, inside, last - first, orMask, out + first, c.wide);
      else SamplePointInside32(t, inside, last - first, orMask, out + first, c.wide);
    }
    // When the inside run is empty, last may lie before first; starting at the larger keeps pixels
    // from being sampled twice. With first = 4 and last = 0 the second edge begins at 4.
    SampleEdge(c, s, std::max(first, last), n, orMask, out);
    return out;
  }
}

// Over itself takes the default, Texel. DrawSpan calls this for the blending operations only, so
// Src and Any do not get here.
constexpr RasterBlend::OverAlpha OverMode(FastOp op) {
  switch (op) {
    case FastOp::OverConst: return RasterBlend::OverAlpha::Const;
    case FastOp::OverConstMask: return RasterBlend::OverAlpha::ConstMask;
    case FastOp::OverVarying: return RasterBlend::OverAlpha::Varying;
    case FastOp::OverVaryingMask: return RasterBlend::OverAlpha::VaryingMask;
    default: return RasterBlend::OverAlpha::Texel;
  }
}

// Draws one row's span, or returns false before the target is touched so that the general path can
// still draw the row in full.
template <D3DFORMAT F, bool Linear, FastOp Op>
bool DrawSpan(FastSpanContext& c, const TexStep& step, int y, int x, int n) {
  if constexpr (Op == FastOp::Src) {
    // Straight into the target row.
    uint32_t* row = c.blend->Row32(y, x);
    const uint32_t* s = FetchTexels<F, Linear>(c, step, n, c.srcOrMask, row);
    if (s == nullptr) return false;
    // A pointer other than row is an unmasked row inside the texture, so the copy has nothing to
    // OR. Otherwise the texels already lie in the target.
    if (s != row) RasterBlend::CopySpan(s, 0, row, n, c.wide);
    return true;
  } else if constexpr (Op == FastOp::Any) {
    // The texels go to scratch because FinishSpan still has to run the stages and the blend before
    // the target may change.
    const uint32_t* s = FetchTexels<F, Linear>(c, step, n, 0, c.texels);
    if (s == nullptr) return false;
    c.general->FinishSpan(y, x, n, s);
    return true;
  } else {
    ColorStep alpha;
    if constexpr (Op == FastOp::OverVarying || Op == FastOp::OverVaryingMask) {
      // A colour too steep for the narrow steps is refused before the texels are fetched. In the
      // constant modes alpha keeps its default and c.diffuseAlpha carries the value.
      alpha = c.setup->Color(0, x, y, n);
      if (!alpha.narrow) return false;
    }
    // The diffuse alpha alone replaces the texels'.
    constexpr bool kTexelAlpha = Op != FastOp::OverConst && Op != FastOp::OverVarying;
    const uint32_t* s = FetchTexels<F, Linear, kTexelAlpha>(c, step, n, 0, c.texels);
    if (s == nullptr) return false;
    RasterBlend::OverSpan(OverMode(Op), s, c.diffuseAlpha, alpha, c.blend->Row32(y, x), n, c.wide);
    return true;
  }
}

// Drawn rows always form a prefix of the block: with rows = 8 and row 3 declined it returns 3, and
// rows 3 to 7 are still undrawn.
template <D3DFORMAT F, bool Linear, FastOp Op>
int DrawSpans(FastSpanContext& c, int y, int x, int n, int rows) {
  TexStep next = c.stepper.At(x, y);
  for (int r = 0; r < rows; ++r) {
    // The next row's coordinates are worked out before this row's pixels, so that their
    // latency hides behind the pixels instead of holding up the next row's start.
    TexStep step = next;
    if (r + 1 < rows) next = c.stepper.At(x, y + r + 1);
    if (!DrawSpan<F, Linear, Op>(c, step, y + r, x, n)) return r;
  }
  return rows;
}

constexpr D3DFORMAT A8R8G8B8 = D3DFMT_A8R8G8B8, X8R8G8B8 = D3DFMT_X8R8G8B8;
// kPoint is 1 | 2 = 3 and kLinear is 1 | 4 = 5. The last row of the table asks for the affine bit
// too, so a triangle with perspective matches nothing.
constexpr uint32_t kPoint = kFastAffine | kFastPoint, kLinear = kFastAffine | kFastLinear;

// Looked up in order: the first row whose operation, format and flags match draws.
constexpr FastPath kFastPaths[] = {
    // operation          texture         flags    span
    {FastOp::Src,             X8R8G8B8,       kPoint,  &DrawSpans<X8R8G8B8, false, FastOp::Src>},
    {FastOp::Src,             X8R8G8B8,       kLinear, &DrawSpans<X8R8G8B8, true, FastOp::Src>},
    {FastOp::Src,             A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::Src>},
    {FastOp::Src,             A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::Src>},
    {FastOp::Over,            A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::Over>},
    {FastOp::Over,            A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::Over>},
    {FastOp::OverConst,       X8R8G8B8,       kPoint,  &DrawSpans<X8R8G8B8, false, FastOp::OverConst>},
    {FastOp::OverConst,       X8R8G8B8,       kLinear, &DrawSpans<X8R8G8B8, true, FastOp::OverConst>},
    {FastOp::OverConst,       A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::OverConst>},
    {FastOp::OverConst,       A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::OverConst>},
    {FastOp::OverConstMask,   A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::OverConstMask>},
    {FastOp::OverConstMask,   A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::OverConstMask>},
    {FastOp::OverVarying,     X8R8G8B8,       kPoint,  &DrawSpans<X8R8G8B8, false, FastOp::OverVarying>},
    {FastOp::OverVarying,     X8R8G8B8,       kLinear, &DrawSpans<X8R8G8B8, true, FastOp::OverVarying>},
    {FastOp::OverVarying,     A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::OverVarying>},
    {FastOp::OverVarying,     A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::OverVarying>},
    {FastOp::OverVaryingMask, A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::OverVaryingMask>},
    {FastOp::OverVaryingMask, A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::OverVaryingMask>},
    {FastOp::Any,             X8R8G8B8,       kPoint,  &DrawSpans<X8R8G8B8, false, FastOp::Any>},
    {FastOp::Any,             X8R8G8B8,       kLinear, &DrawSpans<X8R8G8B8, true, FastOp::Any>},
    {FastOp::Any,             A8R8G8B8,       kPoint,  &DrawSpans<A8R8G8B8, false, FastOp::Any>},
    {FastOp::Any,             A8R8G8B8,       kLinear, &DrawSpans<A8R8G8B8, true, FastOp::Any>},
    {FastOp::Any,             kFastAnyFormat, kFastAffine, &DrawSpans<kFastAnyFormat, false, FastOp::Any>},
};

// Compares the whole argument, so one carrying a modifier flag such as D3DTA_COMPLEMENT does not
// match and the draw is not fused.
bool IsArg(DWORD arg, DWORD which) { return arg == which; }
bool IsDiffuseArg(DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; }  // current is diffuse at stage 0

}  // namespace

// Each early return hands back what is established so far: fetch alone still allows FastOp::Any.
// fused is set last, once colour and alpha are both recognised, so the other fields mean nothing
// while it is false.
FastDrawShape FastPathTable::Analyse(const DrawSetup& setup, int stageCount, bool stage0Samples, bool direct32,
                                     bool copyOnly, bool over) {
  FastDrawShape shape;
  const StageSetup& st = setup.stages[0];
  shape.fetch = stage0Samples && st.texture != nullptr && st.texture != setup.target;
  if (!shape.fetch || setup.shader != nullptr || stageCount != 1 || !direct32 || !(copyOnly || over)) return shape;
  // A test that passes every pixel drops none, so it does not rule the draw out.
  if (setup.alphaTest && setup.alphaFunc != D3DCMP_ALWAYS) return shape;
  shape.over = over;

  DWORD c1 = st.colorArg1, c2 = st.colorArg2;
  if ((st.colorOp == D3DTOP_SELECTARG1 && IsArg(c1, D3DTA_TEXTURE)) ||
      (st.colorOp == D3DTOP_SELECTARG2 && IsArg(c2, D3DTA_TEXTURE))) {
    shape.colorTimesDiffuse = false;
  } else if (st.colorOp == D3DTOP_MODULATE && ((IsArg(c1, D3DTA_TEXTURE) && IsDiffuseArg(c2)) ||
                                               (IsArg(c2, D3DTA_TEXTURE) && IsDiffuseArg(c1)))) {
    shape.colorTimesDiffuse = true;
  } else {
    return shape;
  }

  using Alpha = FastDrawShape::Alpha;
  DWORD a1 = st.alphaArg1, a2 = st.alphaArg2;
  auto selected = [](DWORD arg, Alpha& alpha) {
    if (IsArg(arg, D3DTA_TEXTURE)) alpha = Alpha::Texel;
    else if (IsDiffuseArg(arg)) alpha = Alpha::Diffuse;
    else return false;
    return true;
  };
  switch (st.alphaOp) {
    // A disabled alpha stage passes the current alpha on, which at stage 0 is the diffuse one.
    case D3DTOP_DISABLE: shape.alpha = Alpha::Diffuse; break;
    case D3DTOP_SELECTARG1:
      if (!selected(a1, shape.alpha)) return shape;
      break;
    case D3DTOP_SELECTARG2:
      if (!selected(a2, shape.alpha)) return shape;
      break;
    case D3DTOP_MODULATE:
      if (!((IsArg(a1, D3DTA_TEXTURE) && IsDiffuseArg(a2)) || (IsArg(a2, D3DTA_TEXTURE) && IsDiffuseArg(a1))))
        return shape;
      shape.alpha = Alpha::TexelDiffuse;
      break;
    default: return shape;
  }
  shape.fused = true;
  return shape;
}

FastOp FastPathTable::Classify(const FastDrawShape& shape, bool textureHasAlpha, const RasterSetup& triangle,
                               uint32_t& srcOrMask) {
  srcOrMask = 0;
  if (!shape.fetch) return FastOp::None;
  // Any keeps the general stages, so a draw with an unrecognised stage or a tinted triangle gains
  // only the fast texel fetch.
  if (!shape.fused || (shape.colorTimesDiffuse && !triangle.ColorWhite())) return FastOp::Any;
  using Alpha = FastDrawShape::Alpha;
  Alpha alpha = shape.alpha;
  // A texel without alpha reads 255; so does a diffuse colour that is opaque at every vertex.
  if (!textureHasAlpha) alpha = alpha == Alpha::Texel ? Alpha::One : (alpha == Alpha::TexelDiffuse ? Alpha::Diffuse : alpha);
  // Works on the result of the line above, so both factors can drop out: TexelDiffuse on a texture
  // without alpha becomes Diffuse, and with opaque vertices then One.
  if (triangle.ColorOpaque()) alpha = alpha == Alpha::Diffuse ? Alpha::One : (alpha == Alpha::TexelDiffuse ? Alpha::Texel : alpha);
  bool constant = triangle.ConstColor();
  switch (alpha) {
    // Blending with an alpha of 255 is a plain copy, so Src serves blended draws as well; the mask
    // makes the stored alpha 255.
    case Alpha::One: srcOrMask = 0xFF000000u; return FastOp::Src;
    case Alpha::Texel: return shape.over ? FastOp::Over : FastOp::Src;
    case Alpha::Diffuse:
      // A copy would have to store the diffuse alpha, or its product with the texel's, and no
      // operation of the table does that.
      if (!shape.over) return FastOp::Any;
      return constant ? FastOp::OverConst : FastOp::OverVarying;
    case Alpha::TexelDiffuse:
      if (!shape.over) return FastOp::Any;
      return constant ? FastOp::OverConstMask : FastOp::OverVaryingMask;
  }
  return FastOp::Any;
}

// Specific operations stand before the Any rows, so those are a fallback. OverConst on an R5G6B5
// texture passes over the 32-bit rows and gets the last one, which draws one-to-one spans and
// declines the rest.
FastSpanFn FastPathTable::Find(FastOp op, D3DFORMAT texture, uint32_t flags) {
  if (op == FastOp::None) return nullptr;
  for (const FastPath& row : kFastPaths) {
    if ((row.op == op || row.op == FastOp::Any) && (row.texture == texture || row.texture == kFastAnyFormat) &&
        (row.flags & ~flags) == 0)
      return row.span;
  }
  return nullptr;
}

bool FastPathsEnabled() {
  int forced = g_fastPaths.load(std::memory_order_relaxed);
  if (forced >= 0) return forced != 0;
  // Read once, at the first call that finds no forced setting; later changes to the variable have
  // no effect. The comparison is with exactly "0", so "00" switches the table off.
  static const bool fromEnvironment = [] {
    const char* general = std::getenv("VELMORA_RASTER_GENERAL");
    return general == nullptr || general[0] == '\0' || std::strcmp(general, "0") == 0;
  }();
  return fromEnvironment;
}

bool WideVectorsEnabled() {
#if defined(__x86_64__)
  // Both tests outrank the switch: SetRasterWideVectors(true) can undo an earlier false but cannot
  // force the wide loops on.
  if (!SpanLoopsUseAvx2() || platform::ForcedCpuFeatures() != -1) return false;
  int forced = g_wideVectors.load(std::memory_order_relaxed);
  return forced != 0;
#else
  return false;
#endif
}

// Each thread adds to its own counter, so no synchronisation is needed.
void CountFastSpans(int spans) { t_fastSpans += static_cast<uint64_t>(spans); }

namespace testing {
uint64_t RasterFastSpanCount() { return t_fastSpans; }
// After a call the environment no longer decides, because nothing here puts g_fastPaths back to
// -1.
void SetRasterFastPaths(bool enabled) { g_fastPaths = enabled ? 1 : 0; }
void SetRasterWideVectors(bool enabled) { g_wideVectors = enabled ? 1 : 0; }
}  // namespace testing

}  // namespace platform::d3d8
