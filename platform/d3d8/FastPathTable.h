// The rasteriser's fast paths: one table of rows (operation, texture format, flags -> span
// function) over the one general path of set-up, sampling, stage combine and blend. A draw's
// states and each triangle's vertices give the key; the first row that matches draws the
// triangle's spans, and a span it declines (perspective, coordinates out of range, colours too
// steep for 32 bits) goes through the general path. Every row computes exactly what the general
// path computes, so the table can be switched off: then the general path alone draws.
#pragma once

#include <cstdint>

#include "platform/d3d8/RasterSample.h"
#include "platform/d3d8/RasterSetup.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class RasterBlend;

// What a fast span writes, from the texels T of stage 0 and the diffuse colour D, when the
// stage's colour is T's (or T times a white D).
enum class FastOp : uint8_t {
  None,             // no fast path
  Src,              // T, its own alpha or opaque, replaces the target
  Over,             // T over the target by T's alpha
  OverConst,        // T's colour over the target by D's constant alpha
  OverConstMask,    // ... by T's alpha times D's constant alpha
  OverVarying,      // ... by D's Gouraud alpha
  OverVaryingMask,  // ... by T's alpha times D's Gouraud alpha
  Any,              // any stages and blend: only stage 0's texels are fetched fast
};

// Flags of a triangle.
constexpr uint32_t kFastAffine = 1u;  // texel coordinates without perspective
constexpr uint32_t kFastPoint = 2u;   // stage 0 is point sampled
constexpr uint32_t kFastLinear = 4u;  // stage 0 is bilinear filtered
// A row's texture format that matches every format.
constexpr D3DFORMAT kFastAnyFormat = D3DFMT_UNKNOWN;

// What a fast span reads and writes; the rasteriser fills it per draw and per triangle.
struct FastSpanContext {
  // The general path's stages after stage 0's texels are fetched.
  class General {
   public:
    virtual void FinishSpan(int y, int x, int n, const uint32_t* texels) = 0;

   protected:
    ~General() = default;
  };

  const RasterSetup* setup = nullptr;
  const TexInfo* tex = nullptr;  // stage 0
  TexStepper stepper;            // stage 0's coordinates over tex, per triangle
  int coordIndex = 0;
  bool linear = false;
  SampleFn edgeSampler = nullptr;  // the general sampler, for pixels whose texels need addressing
  Addr addrU = Addr::Clamp, addrV = Addr::Clamp;  // stage 0's address modes
  RasterBlend* blend = nullptr;
  General* general = nullptr;
  uint32_t srcOrMask = 0;     // Src: 0xFF000000 when the result is opaque whatever T's alpha
  uint32_t diffuseAlpha = 0;  // D's constant alpha
  bool wide = false;          // AVX2 loops
  uint32_t* texels = nullptr;  // scratch of kMaxSpan words
  int32_t* us = nullptr;       // scratch coordinates
  int32_t* vs = nullptr;
};

// Draws the spans of n pixels at x of the rows [y, y + rows), top down, and answers how many
// it drew: fewer when it came to a span that is not its, which it left undrawn.
using FastSpanFn = int (*)(FastSpanContext& context, int y, int x, int n, int rows);

struct FastPath {
  FastOp op;          // FastOp::Any rows serve every operation
  D3DFORMAT texture;  // or kFastAnyFormat
  uint32_t flags;     // all of them required
  FastSpanFn span;
};

// The draw's states as the table sees them.
struct FastDrawShape {
  bool fetch = false;  // stage 0 samples a texture that is not the target: its texels can be fetched fast
  bool fused = false;  // and one stage, no shader, no alpha test, a 32-bit target, copied or blended over
  bool colorTimesDiffuse = false;  // the colour is T times D (else T)
  enum class Alpha : uint8_t { One, Texel, Diffuse, TexelDiffuse } alpha = Alpha::One;
  bool over = false;  // blended over by the source's alpha (else copied)
};

class FastPathTable {
 public:
  static FastDrawShape Analyse(const DrawSetup& setup, int stageCount, bool stage0Samples, bool direct32,
                               bool copyOnly, bool over);
  // The operation of a triangle of the draw, and the Src row's orMask.
  static FastOp Classify(const FastDrawShape& shape, bool textureHasAlpha, const RasterSetup& triangle,
                         uint32_t& srcOrMask);
  // The first row serving op on the texture format with the flags; null when none does.
  static FastSpanFn Find(FastOp op, D3DFORMAT texture, uint32_t flags);
};

// The table is used unless VELMORA_RASTER_GENERAL is set (to anything but 0) or a test turned
// it off; the AVX2 loops run when the processor has AVX2, no test forced a processor level and
// no test turned them off.
bool FastPathsEnabled();
bool WideVectorsEnabled();

// Notes spans drawn by the table, for the test seam's count.
void CountFastSpans(int spans);

namespace testing {
void SetRasterFastPaths(bool enabled);
void SetRasterWideVectors(bool enabled);
// Spans the table drew on this thread so far.
uint64_t RasterFastSpanCount();
}  // namespace testing

}  // namespace platform::d3d8
