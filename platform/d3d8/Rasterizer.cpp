/*
 * Runs one draw call at a time: state is resolved once, then triangles or rectangles become spans
 * whose pixels are coloured and blended into the target. Begin copies the setup and prepares
 * textures, combine, blend and the fast-path context, so it must succeed before either draw call.
 * The draw calls pass their vertices to RasterSetup, which calls back into Impl: Triangle picks
 * samplers and perhaps a fast routine, then Span or Rows draw. Rows the fast routine does not take
 * go through General, which gathers diffuse colour and texels, combines or shades them, and
 * outputs the result. Span buffers are members reused from row to row.
 */
#include "platform/d3d8/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/FastPathTable.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/RasterBlend.h"
#include "platform/d3d8/RasterCombine.h"
#include "platform/d3d8/RasterSample.h"
#include "platform/d3d8/RasterSetup.h"
#include "platform/d3d8/RasterSpan.h"
#include "platform/d3d8/SoftSurface.h"

namespace platform::d3d8 {
namespace {

// Gouraud colour along a row: 16.16 start (rounded by half) and step per channel (a, r, g, b).
VELMORA_SPAN_BODY void InterpolateColorBody(const int32_t* start, const int32_t* step, uint32_t* out, int n) {
  // Local copies cannot be changed by the stores through out, which leaves the compiler free to
  // vectorise the loop.
  const int32_t a0 = start[0], r0 = start[1], g0 = start[2], b0 = start[3];
  const int32_t da = step[0], dr = step[1], dg = step[2], db = step[3];
  for (int i = 0; i < n; ++i) {
    // This is 32-bit arithmetic, so start plus step times i must fit for every pixel; Diffuse
    // calls it only when all four channels are narrow. The shift floors: a start of 0x808000 is
    // 128.5 and gives 128.
    int32_t a = (a0 + da * i) >> 16, r = (r0 + dr * i) >> 16, g = (g0 + dg * i) >> 16, b = (b0 + db * i) >> 16;
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    r = r < 0 ? 0 : (r > 255 ? 255 : r);
    g = g < 0 ? 0 : (g > 255 ? 255 : g);
    b = b < 0 ? 0 : (b > 255 ? 255 : b);
    out[i] = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
             static_cast<uint32_t>(b);
  }
}
// The body is inlined here and compiled for AVX2, so call this only once SpanLoopsUseAvx2 has said
// yes.
VELMORA_AVX2 void InterpolateColorAvx2(const int32_t* start, const int32_t* step, uint32_t* out, int n) {
  WideExit wideExit;
  InterpolateColorBody(start, step, out, n);
}
void InterpolateColor(const int32_t* start, const int32_t* step, uint32_t* out, int n) {
  if (SpanLoopsUseAvx2()) InterpolateColorAvx2(start, step, out, n);
  else InterpolateColorBody(start, step, out, n);
}

}  // namespace

// Serves as the sink of the set-up and as the general path the fast routines fall back on. The
// fast context and the shader inputs hold raw pointers to members of this object, so it must not
// move or be copied while in use.
struct Rasterizer::Impl final : RasterSetup::Sink, FastSpanContext::General {
  DrawSetup setup;
  RasterSetup raster;
  RasterCombine combine;
  RasterBlend blend;

  // Stages of this draw.
  int stageCount = 0;
  bool stageSamples[kRasterStages] = {};
  TexInfo tex[kRasterStages];
  // Also true for a stage without a texture, since that samples as opaque white.
  bool texOpaque[kRasterStages] = {};
  Addr addrU[kRasterStages] = {}, addrV[kRasterStages] = {};

  // Per triangle.
  SampleFn sampler[kRasterStages] = {};
  bool linear[kRasterStages] = {};
  // How many leading entries of diffuseBuf hold diffuseFilledValue: either 0 or kMaxSpan. Any
  // other write to the buffer must reset it to 0.
  int diffuseFilled = 0;
  uint32_t diffuseFilledValue = 0;

  // Fast paths.
  bool useTable = false;
  FastDrawShape shape;
  FastSpanContext fast;
  // Null sends every row of the current triangle through General.
  FastSpanFn fastSpan = nullptr;

  // Span buffers.
  alignas(64) uint32_t diffuseBuf[kMaxSpan];
  alignas(64) uint32_t texBuf[kRasterStages][kMaxSpan];
  // Scratch shared by the stages: Fetch overwrites us and vs for each stage, and only the texels
  // in texBuf[s] outlast the call.
  alignas(64) int32_t us[kMaxSpan];
  alignas(64) int32_t vs[kMaxSpan];
  // Pixel shaders: each stage's coordinates as the shader reads them, and the texel coordinates
  // of a dependent read.
  alignas(64) int32_t shaderU[kRasterStages][kMaxSpan];
  alignas(64) int32_t shaderV[kRasterStages][kMaxSpan];
  // Kept apart from shaderU and shaderV, which are still the shader's inputs while a dependent
  // read is being sampled.
  alignas(64) int32_t dependentU[kMaxSpan];
  alignas(64) int32_t dependentV[kMaxSpan];
  PsSpanInputs shaderInputs;

  void Triangle() override;
  void Span(int y, int x, int n) override;
  void Rows(int top, int bottom, int x, int n) override;
  void FinishSpan(int y, int x, int n, const uint32_t* texels) override;
  // The general path, with stage 0's texels already fetched when tex0 is not null.
  void General(int y, int x, int n, const uint32_t* tex0);
  SpanRef Fetch(int s, int y, int x, int n);
  SpanRef Diffuse(int y, int x, int n);
  // The pixel shader over a span.
  SpanRef Shade(const SpanRef& diffuse, const SpanRef* texRefs, int y, int x, int n, const uint8_t** keep);
  static void SampleDependent(void* context, int stage, const int32_t* u, const int32_t* v, int n, uint32_t* out);
};

Rasterizer::Rasterizer() : m_impl(std::make_unique<Impl>()) {}

Rasterizer::~Rasterizer() = default;

bool Rasterizer::Begin(const DrawSetup& setup) {
  Impl& m = *m_impl;
  // The copy keeps the shader constants alive between calls, but the target, textures and shader
  // are still borrowed pointers and must outlive the draw.
  m.setup = setup;
  // Comes before the set-up because the clip rectangle handed to raster is the one the blend stage
  // reports.
  if (!m.blend.Begin(m.setup)) return false;
  m.raster.Begin(m.blend.Clip(), setup.cullMode, setup.shadeMode);

  // Stages in use: up to the first disabled one. A shader replaces them.
  m.stageCount = 0;
  for (int s = 0; s < kRasterStages; ++s) {
    m.stageSamples[s] = false;
    const StageSetup& st = setup.stages[s];
    const SoftSurface* t = st.texture;
    if (t != nullptr && IsColorFormat(t->Format()) && t->Width() > 0 && t->Height() > 0) {
      m.tex[s] = TexInfo{t->Bits(), t->Pitch(), static_cast<int>(t->Width()), static_cast<int>(t->Height()),
                         t->Format(), t->BytesPerPixel()};
    } else {
      m.tex[s] = TexInfo();
    }
    m.texOpaque[s] = m.tex[s].bits == nullptr || !FormatHasAlpha(m.tex[s].format);
    m.addrU[s] = ToAddr(st.addressU);
    m.addrV[s] = ToAddr(st.addressV);
  }
  if (setup.shader != nullptr) {
    // usesTexture decides which stages Triangle gives a sampler, so it also governs dependent
    // reads. General fetches in advance only the stages in loadsTexture.
    for (int s = 0; s < kRasterStages; ++s) m.stageSamples[s] = setup.shader->usesTexture[s];
    m.shaderInputs = PsSpanInputs();
    m.shaderInputs.sample = &Impl::SampleDependent;
    m.shaderInputs.sampleContext = &m;
    m.shaderInputs.constants = m.setup.shaderConstants;
    for (int s = 0; s < kRasterStages; ++s) m.shaderInputs.bump[s] = setup.stages[s].bump;
  } else {
    for (int s = 0; s < kRasterStages; ++s) {
      const StageSetup& st = setup.stages[s];
      // Stages past the first disabled one keep the false set above: with stage 1 disabled, a
      // texture on stage 2 is not sampled.
      if (st.colorOp == D3DTOP_DISABLE) break;
      m.stageCount = s + 1;
      // The mask drops modifier bits, so a complemented or alpha-replicated texture argument still
      // counts.
      auto usesTexture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
      bool alphaOn = st.alphaOp != D3DTOP_DISABLE;
      // The texture-alpha blend operations read the texture even when no argument names it, hence
      // the separate tests.
      m.stageSamples[s] = usesTexture(st.colorArg1) || usesTexture(st.colorArg2) ||
                          (alphaOn && (usesTexture(st.alphaArg1) || usesTexture(st.alphaArg2))) ||
                          st.colorOp == D3DTOP_BLENDTEXTUREALPHA || st.alphaOp == D3DTOP_BLENDTEXTUREALPHA ||
                          st.colorOp == D3DTOP_BLENDTEXTUREALPHAPM || st.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM;
    }
  }
  m.combine.Begin(m.setup, m.stageCount);

  m.useTable = FastPathsEnabled();
  m.shape = FastPathTable::Analyse(m.setup, m.stageCount, m.stageSamples[0] && m.tex[0].bits != nullptr,
                                   m.blend.Direct32(), m.blend.CopyOnly(), m.blend.Over());
  m.fast.setup = &m.raster;
  m.fast.tex = &m.tex[0];
  // An index outside the carried sets is clamped to 0..3 so that it cannot run past the plane
  // arrays; Triangle, Shade and Fetch clamp the same way.
  m.fast.coordIndex = std::clamp(setup.stages[0].texCoordIndex, 0, kTexCoordSets - 1);
  m.fast.blend = &m.blend;
  m.fast.general = &m;
  m.fast.wide = WideVectorsEnabled();
  m.fast.texels = m.texBuf[0];
  m.fast.us = m.us;
  m.fast.vs = m.vs;
  return true;
}

void Rasterizer::DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  m_impl->raster.Shape(a, b, c, nullptr, *m_impl);
}

// In strip order a and d are opposite corners, as are b and c. Comparisons are exact, so a NaN or
// the slightest difference returns false and leaves the shape to the triangle path.
bool Rasterizer::DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                          const RasterVertex& d) {
  // Only a screen-aligned rectangle whose attributes are those of one plane.
  bool rows = a.y == b.y && c.y == d.y && a.x == c.x && b.x == d.x;
  // The same rectangle with the strip running the other way: a and b share a column instead of a
  // row.
  bool cols = a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y;
  if (!rows && !cols) return false;
  // Equal rhw at the corners means the attributes vary linearly over the screen.
  if (!(a.rhw == b.rhw && b.rhw == c.rhw && c.rhw == d.rhw)) return false;
  // The plane through a, b and c gives d the value b + c - a, so the sums must match. With u of 0,
  // 1, 0 at a, b, c, d must have 1; a d of 2 would need two planes.
  for (int k = 0; k < kTexCoordSets; ++k)
    if (a.u[k] + d.u[k] != b.u[k] + c.u[k] || a.v[k] + d.v[k] != b.v[k] + c.v[k]) return false;
  // Flat triangles take a single vertex's colour, and the strip's two triangles may take different
  // ones, so all four must agree.
  if (m_impl->setup.shadeMode == D3DSHADE_FLAT) {
    if (!(a.diffuse == b.diffuse && b.diffuse == c.diffuse && c.diffuse == d.diffuse)) return false;
  } else {
    for (int shift = 0; shift < 32; shift += 8) {
      int ca = (a.diffuse >> shift) & 255, cb = (b.diffuse >> shift) & 255;
      int cc = (c.diffuse >> shift) & 255, cd = (d.diffuse >> shift) & 255;
      // The plane test per channel: 255, 128, 127, 0 passes, as 255 + 0 equals 128 + 127.
      if (ca + cd != cb + cc) return false;
    }
  }
  // Can still return false, for a degenerate rectangle.
  return m_impl->raster.Shape(a, b, c, &d, *m_impl);
}

void Rasterizer::Impl::Triangle() {
  // Filters: minification when a pixel covers more than one texel.
  for (int s = 0; s < kRasterStages; ++s) {
    sampler[s] = nullptr;
    if (!stageSamples[s] || tex[s].bits == nullptr) continue;
    const StageSetup& st = setup.stages[s];
    double scale = raster.TexelScale(std::clamp(st.texCoordIndex, 0, kTexCoordSets - 1), tex[s].width, tex[s].height);
    // The scale is squared, so two texels per pixel each way gives 4. The small margin keeps a
    // one-to-one mapping on the magnification filter despite rounding error.
    DWORD filter = scale > 1.0 + 1e-6 ? st.minFilter : st.magFilter;
    linear[s] = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC || filter == D3DTEXF_FLATCUBIC ||
                filter == D3DTEXF_GAUSSIANCUBIC;
    sampler[s] = PickSampler(tex[s].format, linear[s], addrU[s], addrV[s]);
  }

  // Cleared before the early return, so a routine chosen for the previous triangle cannot draw
  // this one.
  fastSpan = nullptr;
  if (!useTable || sampler[0] == nullptr) return;
  FastOp op = FastPathTable::Classify(shape, !texOpaque[0], raster, fast.srcOrMask);
  uint32_t flags = (raster.Perspective() ? 0u : kFastAffine) | (linear[0] ? kFastLinear : kFastPoint);
  fastSpan = FastPathTable::Find(op, tex[0].format, flags);
  fast.linear = linear[0];
  fast.edgeSampler = sampler[0];
  fast.addrU = addrU[0];
  fast.addrV = addrV[0];
  fast.diffuseAlpha = raster.ColorValue() >> 24;
  // Worked out once per triangle, as the steps are the same for each of its spans.
  if (fastSpan != nullptr) fast.stepper = raster.Stepper(fast.coordIndex, tex[0].width, tex[0].height);
}

void Rasterizer::Impl::Span(int y, int x, int n) { Rows(y, y + 1, x, n); }

// The fast routine is offered all remaining rows and returns how many it drew, possibly none.
// General then draws one row and the fast routine is tried again. For rows 10 to 13 with 3 drawn,
// y becomes 13, General draws row 13 and the loop ends.
void Rasterizer::Impl::Rows(int top, int bottom, int x, int n) {
  int y = top;
  while (y < bottom) {
    if (fastSpan != nullptr) {
      int drawn = fastSpan(fast, y, x, n, bottom - y);
      CountFastSpans(drawn);
      y += drawn;
      // Relies on the routine drawing no more rows than it was offered; at the end, falling
      // through would draw a row below the shape.
      if (y == bottom) break;
    }
    // A span the table declined (or a draw it has no row for).
    General(y, x, n, nullptr);
    ++y;
  }
}

void Rasterizer::Impl::FinishSpan(int y, int x, int n, const uint32_t* texels) { General(y, x, n, texels); }

// Draws one row of at most kMaxSpan pixels, the size of the buffers it fills.
void Rasterizer::Impl::General(int y, int x, int n, const uint32_t* tex0) {
  SpanRef diffuse = Diffuse(y, x, n);
  SpanRef texRefs[kRasterStages];
  bool loads[kRasterStages];
  for (int s = 0; s < kRasterStages; ++s)
    loads[s] = setup.shader != nullptr ? setup.shader->loadsTexture[s] : stageSamples[s];
  for (int s = 0; s < kRasterStages; ++s) {
    if (!loads[s]) texRefs[s] = combine.White();
    else if (s == 0 && tex0 != nullptr) texRefs[s] = SpanRef{tex0, texOpaque[0], false, 0};
    else texRefs[s] = Fetch(s, y, x, n);
  }
  if (setup.shader == nullptr) {
    blend.Output(y, x, n, combine.Combine(diffuse, texRefs, n));
    return;
  }
  const uint8_t* keep = nullptr;
  SpanRef result = Shade(diffuse, texRefs, y, x, n, &keep);
  blend.Output(y, x, n, result, keep);
}

SpanRef Rasterizer::Impl::Shade(const SpanRef& diffuse, const SpanRef* texRefs, int y, int x, int n,
                                const uint8_t** keep) {
  PsSpanInputs& in = shaderInputs;
  in.diffuse = diffuse.p;
  const PsProgram& program = *setup.shader;
  for (int t = 0; t < kPsTextureCount; ++t) {
    // The shader may have more texture registers than there are raster stages; the extra ones get
    // null samples and coordinates.
    in.samples[t] = t < kRasterStages && program.loadsTexture[t] ? texRefs[t].p : nullptr;
    in.coordU[t] = in.coordV[t] = nullptr;
    if (t >= kRasterStages || !program.usesCoords[t]) continue;
    // Coordinates as over a texture of 256 texels: 16.16 texels are then 8.24 units.
    int k = std::clamp(setup.stages[t].texCoordIndex, 0, kTexCoordSets - 1);
    if (!raster.Perspective()) {
      StepCoordinates(raster.Step(k, 256, 256, x, y), n, shaderU[t], shaderV[t]);
    } else {
      raster.PerspectiveCoordinates(k, 256, 256, x, y, n, shaderU[t], shaderV[t]);
    }
    in.coordU[t] = shaderU[t];
    in.coordV[t] = shaderV[t];
  }
  return combine.RunShader(in, n, keep);
}

void Rasterizer::Impl::SampleDependent(void* context, int stage, const int32_t* u, const int32_t* v, int n,
                                       uint32_t* out) {
  Impl& m = *static_cast<Impl*>(context);
  if (stage >= kRasterStages || m.sampler[stage] == nullptr) {
    std::fill(out, out + n, 0xFFFFFFFFu);  // as a stage without a texture samples
    return;
  }
  const TexInfo& t = m.tex[stage];
  // Turns 8.24 units into 16.16 texels. A coordinate of 0.5 is 2^23; times a width of 64 and
  // shifted by 8 it is 2^21, or 32 texels. The product needs 64 bits before it is clamped.
  auto texel = [](int32_t c, int size) {
    int64_t value = (static_cast<int64_t>(c) * size) >> 8;
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kTexelLimit, kTexelLimit));
  };
  for (int i = 0; i < n; ++i) {
    m.dependentU[i] = texel(u[i], t.width);
    m.dependentV[i] = texel(v[i], t.height);
  }
  m.sampler[stage](t, m.dependentU, m.dependentV, n, out);
}

SpanRef Rasterizer::Impl::Diffuse(int y, int x, int n) {
  SpanRef r;
  r.p = diffuseBuf;
  r.opaque = raster.ColorOpaque();
  r.white = raster.ColorWhite();
  if (raster.ConstColor()) {
    // The buffer keeps a constant colour from span to span.
    uint32_t value = raster.ColorValue();
    if (diffuseFilled < n || diffuseFilledValue != value) {
      // Fills the whole buffer rather than n entries, so later spans of this colour need no refill
      // whatever their length.
      std::fill(diffuseBuf, diffuseBuf + kMaxSpan, value);
      diffuseFilled = kMaxSpan;
      diffuseFilledValue = value;
    }
    r.isConst = true;
    r.value = value;
    return r;
  }
  // The gradient is about to overwrite the buffer, so the next constant colour must fill it again.
  diffuseFilled = 0;
  int32_t start[4], step[4];
  bool narrow = true;
  for (int c = 0; c < 4; ++c) {
    ColorStep cs = raster.Color(c, x, y, n);
    start[c] = cs.start;
    step[c] = cs.step;
    narrow = narrow && cs.narrow;
  }
  if (narrow) {
    InterpolateColor(start, step, diffuseBuf, n);
    return r;
  }
  for (int i = 0; i < n; ++i) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      // The same formula in 64 bits for steep gradients: a step of 64 per pixel is 4194304, and at
      // pixel 1000 the product is 4194304000, beyond a signed 32-bit value.
      int64_t v = (static_cast<int64_t>(start[c]) + static_cast<int64_t>(step[c]) * i) >> 16;
      word |= static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)) << (24 - c * 8);
    }
    diffuseBuf[i] = word;
  }
  return r;
}

SpanRef Rasterizer::Impl::Fetch(int s, int y, int x, int n) {
  const TexInfo& t = tex[s];
  // Checked before sampling because Triangle leaves the sampler null for a stage with no usable
  // texture.
  if (t.bits == nullptr || sampler[s] == nullptr) return combine.White();
  int k = std::clamp(setup.stages[s].texCoordIndex, 0, kTexCoordSets - 1);
  if (!raster.Perspective()) {
    StepCoordinates(raster.Step(k, t.width, t.height, x, y), n, us, vs);
  } else {
    raster.PerspectiveCoordinates(k, t.width, t.height, x, y, n, us, vs);
  }
  sampler[s](t, us, vs, n, texBuf[s]);
  return SpanRef{texBuf[s], texOpaque[s], false, 0};
}

}  // namespace platform::d3d8
