/*
 * Runs a draw's texture-stage cascade, or its pixel shader, over spans of pixels and hands back a
 * reference to the resulting words. Begin must come first: it keeps a pointer to the setup,
 * prepares substitutes for stages without a texture and compiles the shader when the fast paths
 * are on. Combine then carries a current span from stage to stage, running a colour loop and an
 * alpha loop, or neither where a stage merely selects an existing span. Results lie in member
 * buffers or in the caller's own spans, so they last no longer than those do.
 */
#include "platform/d3d8/RasterCombine.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/FastPathTable.h"

namespace platform::d3d8 {
namespace {

enum class COp { Sel1, Sel2, Mod, Mod2, Mod4, Add, AddS, AddS2, Sub, AddSmooth, Lerp, PM };

// x and y are channels of 0..255; f is a factor alpha that Lerp and PM alone read. The signed adds
// treat 128 as zero: 200 and 100 give 172 for AddS, while AddS2 doubles that to 344 and saturates
// to 255.
template <COp Op>
inline uint32_t Chan(uint32_t x, uint32_t y, uint32_t f) {
  if constexpr (Op == COp::Sel1) return x;
  if constexpr (Op == COp::Sel2) return y;
  if constexpr (Op == COp::Mod) return Mul255(x, y);
  if constexpr (Op == COp::Mod2) return Min255(Mul255(x, y) * 2);
  if constexpr (Op == COp::Mod4) return Min255(Mul255(x, y) * 4);
  if constexpr (Op == COp::Add) return Min255(x + y);
  if constexpr (Op == COp::AddS) return Sat(static_cast<int>(x + y) - 128);
  if constexpr (Op == COp::AddS2) return Sat((static_cast<int>(x + y) - 128) * 2);
  if constexpr (Op == COp::Sub) return Sat(static_cast<int>(x) - static_cast<int>(y));
  if constexpr (Op == COp::AddSmooth) return Min255(x + Mul255(y, 255 - x));
  if constexpr (Op == COp::Lerp) return Lerp255(x, y, f);
  if constexpr (Op == COp::PM) return Min255(x + Mul255(y, 255 - f));
  return x;
}

using OpLoop = void (*)(const uint32_t*, const uint32_t*, const uint32_t*, uint32_t*, int);

template <COp Op>
void ColorLoop(const uint32_t* a, const uint32_t* b, const uint32_t* f, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t x = a[i], y = b[i], fa = f[i] >> 24;
    uint32_t r = Chan<Op>((x >> 16) & 255u, (y >> 16) & 255u, fa);
    uint32_t g = Chan<Op>((x >> 8) & 255u, (y >> 8) & 255u, fa);
    uint32_t bl = Chan<Op>(x & 255u, y & 255u, fa);
    // The alpha byte is left 0, so AlphaLoop has to follow on the same output to fill it in; it
    // keeps the colour written here.
    out[i] = (r << 16) | (g << 8) | bl;
  }
}

template <COp Op>
void AlphaLoop(const uint32_t* a, const uint32_t* b, const uint32_t* f, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t r = Chan<Op>(a[i] >> 24, b[i] >> 24, f[i] >> 24);
    out[i] = (out[i] & 0x00FFFFFFu) | (r << 24);
  }
}

// The operation and the channel group are settled once per span, which leaves the pixel loops free
// of branches on them.
OpLoop PickLoop(COp op, bool alpha) {
#define VELMORA_OP_CASE(name) \
  case COp::name: return alpha ? &AlphaLoop<COp::name> : &ColorLoop<COp::name>;
  switch (op) {
    VELMORA_OP_CASE(Sel1)
    VELMORA_OP_CASE(Sel2)
    VELMORA_OP_CASE(Mod)
    VELMORA_OP_CASE(Mod2)
    VELMORA_OP_CASE(Mod4)
    VELMORA_OP_CASE(Add)
    VELMORA_OP_CASE(AddS)
    VELMORA_OP_CASE(AddS2)
    VELMORA_OP_CASE(Sub)
    VELMORA_OP_CASE(AddSmooth)
    VELMORA_OP_CASE(Lerp)
    VELMORA_OP_CASE(PM)
  }
#undef VELMORA_OP_CASE
  return nullptr;
}

// Four of the alpha blends share Lerp and differ just in the factor span that Combine hands to the
// loop. An operation not listed passes its first argument through.
COp ToOp(DWORD op) {
  switch (op) {
    case D3DTOP_SELECTARG1: return COp::Sel1;
    case D3DTOP_SELECTARG2: return COp::Sel2;
    case D3DTOP_MODULATE: return COp::Mod;
    case D3DTOP_MODULATE2X: return COp::Mod2;
    case D3DTOP_MODULATE4X: return COp::Mod4;
    case D3DTOP_ADD: return COp::Add;
    case D3DTOP_ADDSIGNED: return COp::AddS;
    case D3DTOP_ADDSIGNED2X: return COp::AddS2;
    case D3DTOP_SUBTRACT: return COp::Sub;
    case D3DTOP_ADDSMOOTH: return COp::AddSmooth;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA: return COp::Lerp;
    case D3DTOP_BLENDTEXTUREALPHAPM: return COp::PM;
    default: return COp::Sel1;
  }
}

}  // namespace

// Buffer 0 starts white, in step with the default texture factor, and is refilled by Begin when a
// draw's factor differs. Buffers 1 and 2 keep the zeros and the white given here.
RasterCombine::RasterCombine() {
  std::fill(std::begin(m_constBuf[0]), std::end(m_constBuf[0]), 0xFFFFFFFFu);
  std::fill(std::begin(m_constBuf[1]), std::end(m_constBuf[1]), 0u);
  std::fill(std::begin(m_constBuf[2]), std::end(m_constBuf[2]), 0xFFFFFFFFu);
}

// setup is held by pointer, not copied, so it must stay alive and unchanged until the draw's last
// Combine or RunShader.
void RasterCombine::Begin(const DrawSetup& setup, int stageCount) {
  m_setup = &setup;
  m_stageCount = stageCount;
  m_textureFactor = setup.textureFactor;
  if (m_constBuf[0][0] != setup.textureFactor || m_constBuf[0][kMaxSpan - 1] != setup.textureFactor)
    std::fill(std::begin(m_constBuf[0]), std::end(m_constBuf[0]), setup.textureFactor);
  // A stage that reads a texture where none is bound passes the current colour (the diffuse
  // colour at stage 0) through, colour and alpha apart, as Direct3D 8 does.
  for (int s = 0; s < stageCount && s < kRasterStages; ++s) {
    // A copy, so that setup's own stage keeps its operations. Combine picks between the two by
    // whether the stage has a texture.
    StageSetup st = setup.stages[s];
    auto readsTexture = [](DWORD op, DWORD arg1, DWORD arg2) {
      auto texture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
      return texture(arg1) || texture(arg2) || op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
    };
    if (readsTexture(st.colorOp, st.colorArg1, st.colorArg2)) {
      st.colorOp = D3DTOP_SELECTARG1;
      st.colorArg1 = D3DTA_CURRENT;
    }
    if (st.alphaOp != D3DTOP_DISABLE && readsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2)) {
      st.alphaOp = D3DTOP_SELECTARG1;
      st.alphaArg1 = D3DTA_CURRENT;
    }
    m_untextured[s] = st;
  }
  m_compiled = setup.shader != nullptr && FastPathsEnabled();
  if (m_compiled) m_program.Compile(*setup.shader, setup.shaderConstants, WideVectorsEnabled());
}

// texRefs is indexed by stage. With no stages, or with stages that just select, the result can be
// the caller's diffuse or texture span itself rather than a buffer of this object.
SpanRef RasterCombine::Combine(const SpanRef& diffuse, const SpanRef* texRefs, int n) {
  SpanRef cur = diffuse;
  for (int s = 0; s < m_stageCount; ++s) {
    const StageSetup& st = m_setup->stages[s].texture != nullptr ? m_setup->stages[s] : m_untextured[s];
    int scratch = 0;
    auto resolve = [&](DWORD arg) {
      SpanRef a;
      switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: a = diffuse; break;
        case D3DTA_CURRENT: a = cur; break;
        case D3DTA_TEXTURE: a = texRefs[s]; break;
        case D3DTA_TFACTOR: a = SpanRef{m_constBuf[0], (m_textureFactor >> 24) == 255u, true, m_textureFactor}; break;
        default: a = SpanRef{m_constBuf[1], false, true, 0u}; break;
      }
      if ((arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) != 0) {
        // A stage resolves at most four arguments, two for colour and two for alpha, so each
        // modified one gets its own buffer.
        uint32_t* buf = m_argBuf[scratch++ & 3];
        bool replicate = (arg & D3DTA_ALPHAREPLICATE) != 0, complement = (arg & D3DTA_COMPLEMENT) != 0;
        for (int i = 0; i < n; ++i) {
          uint32_t v = a.p[i];
          // Replication comes before the complement: an alpha of 0x40 becomes 0x40404040 and then
          // 0xBFBFBFBF.
          if (replicate) v = (v >> 24) * 0x01010101u;
          if (complement) v = ~v;
          buf[i] = v;
        }
        // The constant's value goes through the same steps as the buffer, because the white and
        // opaque shortcuts below judge a constant by its value and not by its pixels.
        uint32_t value = a.value;
        if (replicate) value = (value >> 24) * 0x01010101u;
        if (complement) value = ~value;
        a = SpanRef{buf, false, a.isConst, value};
        a.opaque = a.isConst && (value >> 24) == 255u;
      }
      return a;
    };
    auto factorOf = [&](DWORD op) -> const uint32_t* {
      switch (op) {
        case D3DTOP_BLENDDIFFUSEALPHA: return diffuse.p;
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM: return texRefs[s].p;
        case D3DTOP_BLENDFACTORALPHA: return m_constBuf[0];
        case D3DTOP_BLENDCURRENTALPHA: return cur.p;
        // The loops read a factor word for every pixel whatever the operation, so those that
        // ignore it still need a readable span.
        default: return m_constBuf[1];
      }
    };

    SpanRef c1 = resolve(st.colorArg1), c2 = resolve(st.colorArg2);
    COp cop = ToOp(st.colorOp);
    // Multiplying by white changes nothing.
    auto white = [](const SpanRef& a) { return a.white || (a.isConst && (a.value & 0xFFFFFFu) == 0xFFFFFFu); };
    if (cop == COp::Mod && white(c2)) cop = COp::Sel1;
    if (cop == COp::Mod && white(c1)) cop = COp::Sel2;

    bool alphaDisabled = st.alphaOp == D3DTOP_DISABLE;
    SpanRef a1 = alphaDisabled ? cur : resolve(st.alphaArg1);
    SpanRef a2 = alphaDisabled ? cur : resolve(st.alphaArg2);
    COp aop = alphaDisabled ? COp::Sel1 : ToOp(st.alphaOp);
    // An opaque argument has alpha 255 throughout, so the product is the other argument's alpha.
    if (aop == COp::Mod && a2.opaque) aop = COp::Sel1;
    if (aop == COp::Mod && a1.opaque) aop = COp::Sel2;

    // A selection of one span for both colour and alpha is that span, not a copy of it.
    const SpanRef& colorSource = cop == COp::Sel1 ? c1 : c2;
    const SpanRef& alphaSource = aop == COp::Sel1 ? a1 : a2;
    bool colorSelect = cop == COp::Sel1 || cop == COp::Sel2;
    bool alphaSelect = aop == COp::Sel1 || aop == COp::Sel2;
    if (colorSelect && alphaSelect && colorSource.p == alphaSource.p) {
      cur = colorSource;
      continue;
    }
    // An opaque colour source with an alpha of 255 from elsewhere is the colour source itself.
    if (colorSelect && alphaSelect && colorSource.opaque && alphaSource.isConst && (alphaSource.value >> 24) == 255u) {
      cur = colorSource;
      continue;
    }
    uint32_t* out = m_curBuf[s & 1];
    PickLoop(cop, false)(c1.p, c2.p, factorOf(st.colorOp), out, n);
    // Must run after the colour loop, which stores whole words with a zero alpha.
    PickLoop(aop, true)(a1.p, a2.p, alphaDisabled ? m_constBuf[1] : factorOf(st.alphaOp), out, n);
    bool opaque = false;
    // Opacity is claimed where it is certain: a selected alpha inherits it, and a product has it
    // when both sides do. Other operations report false even if their result happens to be 255.
    if (alphaSelect) opaque = alphaSource.opaque;
    else if (aop == COp::Mod) opaque = a1.opaque && a2.opaque;
    cur = SpanRef{out, opaque, false, 0};
  }
  return cur;
}

SpanRef RasterCombine::RunShader(const PsSpanInputs& in, int n, const uint8_t** keep) {
  if (!m_compiled) return InterpretShader(in, n, keep);
  // A shader's alpha is not known ahead of its run, so the span is marked neither opaque nor
  // constant.
  return SpanRef{m_program.Run(in, n, keep), false, false, 0};
}

// Needs a setup with a shader. A program that cannot kill leaves keep null, which stands for all
// pixels staying.
SpanRef RasterCombine::InterpretShader(const PsSpanInputs& in, int n, const uint8_t** keep) {
  const PsProgram& program = *m_setup->shader;
  RunPixelShaderReference(program, in, n, m_psOut, program.kills ? m_psKeep : nullptr);
  *keep = program.kills ? m_psKeep : nullptr;
  return SpanRef{m_psOut, false, false, 0};
}

}  // namespace platform::d3d8
