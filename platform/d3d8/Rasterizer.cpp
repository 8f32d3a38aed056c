#include "platform/d3d8/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SoftSurface.h"

namespace platform::d3d8 {
namespace {

// The span loops are compiled for AVX2 as well and picked when the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VELMORA_SPAN_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VELMORA_SPAN_LOOP
#endif

// Rows longer than this are shaded in pieces; it bounds the span buffers.
constexpr int kMaxSpan = 1024;
// Texels of one row pair blended ahead of a stretched span.
constexpr int kRowBlendLength = 2 * kMaxSpan + 2;
// Vertex positions are clamped to this many pixels so that the 24.8 edge products fit 64 bits.
constexpr double kCoordLimit = 4.0e6;
// Texel coordinates (16.16) are kept within 2^14 texels either side, so they fit 32 bits.
constexpr int64_t kTexelLimit = int64_t(1) << 30;

// ---------------------------------------------------------------------------------------
// Channel arithmetic on bytes, 0..255 standing for 0..1.

inline uint32_t Mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}
inline uint32_t Lerp255(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t t = a * f + b * (255 - f) + 128;
  return (t + (t >> 8)) >> 8;
}
inline uint32_t Sat(int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }

// ---------------------------------------------------------------------------------------
// Texture sampling.

struct TexInfo {
  const uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int bytes = 0;
};

enum class Addr { Clamp, Wrap, Mirror };

template <Addr A>
inline int AddressT(int i, int size) {
  if constexpr (A == Addr::Clamp) {
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
  } else if constexpr (A == Addr::Wrap) {
    int r = i % size;
    return r < 0 ? r + size : r;
  } else {
    int period = 2 * size;
    int r = i % period;
    if (r < 0) r += period;
    return r < size ? r : period - 1 - r;
  }
}

// Blends two ARGB words by f/256, two channels per 16-bit lane.
inline uint32_t Lerp256(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t g = 256 - f;
  uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  uint32_t ag = (((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u) & 0xFF00FF00u;
  return rb | ag;
}

using SampleFn = void (*)(const TexInfo&, const int32_t*, const int32_t*, int, uint32_t*);

template <D3DFORMAT F, Addr AU, Addr AV>
void SamplePoint(const TexInfo& t, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    int x = AddressT<AU>(us[i] >> 16, t.width);
    int y = AddressT<AV>(vs[i] >> 16, t.height);
    out[i] = Layout<F>::Load(t.bits + static_cast<ptrdiff_t>(y) * t.pitch + x * Layout<F>::kBytes);
  }
}

// Bilinear samples whose four texels all lie inside the texture: no addressing needed.
template <D3DFORMAT F>
void SampleLinearInside(const TexInfo& t, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  constexpr int B = Layout<F>::kBytes;
  for (int i = 0; i < n; ++i) {
    int32_t u = us[i] - 32768;
    int32_t v = vs[i] - 32768;
    uint32_t fx = static_cast<uint32_t>(u >> 8) & 255u;
    uint32_t fy = static_cast<uint32_t>(v >> 8) & 255u;
    const uint8_t* p = t.bits + static_cast<ptrdiff_t>(v >> 16) * t.pitch + static_cast<ptrdiff_t>(u >> 16) * B;
    uint32_t c00 = Layout<F>::Load(p), c10 = Layout<F>::Load(p + B);
    uint32_t c01 = Layout<F>::Load(p + t.pitch), c11 = Layout<F>::Load(p + t.pitch + B);
    out[i] = Lerp256(Lerp256(c00, c10, fx), Lerp256(c01, c11, fx), fy);
  }
}

// The same for 32-bit texels, as gathers the compiler can vectorise.
VELMORA_SPAN_LOOP void SampleLinearInside32(const uint32_t* texels, int pitchWords, uint32_t orMask,
                                            const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    int32_t u = us[i] - 32768;
    int32_t v = vs[i] - 32768;
    uint32_t fx = static_cast<uint32_t>(u >> 8) & 255u, gx = 256u - fx;
    uint32_t fy = static_cast<uint32_t>(v >> 8) & 255u, gy = 256u - fy;
    int index = (v >> 16) * pitchWords + (u >> 16);
    uint32_t c00 = texels[index], c10 = texels[index + 1];
    uint32_t c01 = texels[index + pitchWords], c11 = texels[index + pitchWords + 1];
    uint32_t rbTop = (((c00 & 0xFF00FFu) * gx + (c10 & 0xFF00FFu) * fx + 0x800080u) >> 8) & 0xFF00FFu;
    uint32_t agTop = (((c00 >> 8) & 0xFF00FFu) * gx + ((c10 >> 8) & 0xFF00FFu) * fx + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t rbBottom = (((c01 & 0xFF00FFu) * gx + (c11 & 0xFF00FFu) * fx + 0x800080u) >> 8) & 0xFF00FFu;
    uint32_t agBottom = (((c01 >> 8) & 0xFF00FFu) * gx + ((c11 >> 8) & 0xFF00FFu) * fx + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t rb = ((rbTop * gy + rbBottom * fy + 0x800080u) >> 8) & 0xFF00FFu;
    uint32_t ag = (agTop * gy + agBottom * fy + 0x800080u) & 0xFF00FF00u;
    out[i] = (rb | ag) | orMask;
  }
}

template <D3DFORMAT F, Addr AU, Addr AV>
void SampleLinearAddressed(const TexInfo& t, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    int32_t u = us[i] - 32768;
    int32_t v = vs[i] - 32768;
    int x0 = u >> 16, y0 = v >> 16;
    uint32_t fx = static_cast<uint32_t>(u >> 8) & 255u;
    uint32_t fy = static_cast<uint32_t>(v >> 8) & 255u;
    int xa = AddressT<AU>(x0, t.width), xb = AddressT<AU>(x0 + 1, t.width);
    int ya = AddressT<AV>(y0, t.height), yb = AddressT<AV>(y0 + 1, t.height);
    const uint8_t* ra = t.bits + static_cast<ptrdiff_t>(ya) * t.pitch;
    const uint8_t* rb = t.bits + static_cast<ptrdiff_t>(yb) * t.pitch;
    constexpr int B = Layout<F>::kBytes;
    uint32_t c00 = Layout<F>::Load(ra + xa * B), c10 = Layout<F>::Load(ra + xb * B);
    uint32_t c01 = Layout<F>::Load(rb + xa * B), c11 = Layout<F>::Load(rb + xb * B);
    out[i] = Lerp256(Lerp256(c00, c10, fx), Lerp256(c01, c11, fx), fy);
  }
}

// The texels inside the texture need no addressing; only the pixels at the ends of a span,
// whose footprint reaches over the edge, go through the address modes.
template <D3DFORMAT F, Addr AU, Addr AV>
void SampleLinear(const TexInfo& t, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  auto inside = [&](int i) {
    int x = (us[i] - 32768) >> 16, y = (vs[i] - 32768) >> 16;
    return x >= 0 && x + 1 < t.width && y >= 0 && y + 1 < t.height;
  };
  int a = 0;
  while (a < n && !inside(a)) ++a;
  int b = n;
  while (b > a && !inside(b - 1)) --b;
  bool middleInside = a < b;
  if (middleInside) {
    int32_t minU = us[a], maxU = us[a], minV = vs[a], maxV = vs[a];
    for (int i = a + 1; i < b; ++i) {
      minU = std::min(minU, us[i]);
      maxU = std::max(maxU, us[i]);
      minV = std::min(minV, vs[i]);
      maxV = std::max(maxV, vs[i]);
    }
    middleInside = ((minU - 32768) >> 16) >= 0 && ((maxU - 32768) >> 16) + 1 < t.width &&
                   ((minV - 32768) >> 16) >= 0 && ((maxV - 32768) >> 16) + 1 < t.height;
  }
  if (!middleInside) {
    SampleLinearAddressed<F, AU, AV>(t, us, vs, n, out);
    return;
  }
  SampleLinearAddressed<F, AU, AV>(t, us, vs, a, out);
  // Along one texel row pair (a stretch without turning): blend the two rows once, then only
  // across.
  int first = (us[a] - 32768) >> 16, last = (us[b - 1] - 32768) >> 16;
  if (vs[a] == vs[b - 1] && first <= last && last - first + 2 <= kRowBlendLength) {
    bool sameRow = true;
    for (int i = a; i < b; ++i) sameRow &= vs[i] == vs[a];
    if (sameRow) {
      static thread_local uint32_t blended[kRowBlendLength];
      int32_t v = vs[a] - 32768;
      uint32_t fy = static_cast<uint32_t>(v >> 8) & 255u;
      const uint8_t* ra = t.bits + static_cast<ptrdiff_t>(v >> 16) * t.pitch;
      const uint8_t* rb = ra + t.pitch;
      constexpr int B = Layout<F>::kBytes;
      int count = last - first + 2;
      for (int k = 0; k < count; ++k)
        blended[k] = Lerp256(Layout<F>::Load(ra + (first + k) * B), Layout<F>::Load(rb + (first + k) * B), fy);
      for (int i = a; i < b; ++i) {
        int32_t u = us[i] - 32768;
        int x = (u >> 16) - first;
        out[i] = Lerp256(blended[x], blended[x + 1], static_cast<uint32_t>(u >> 8) & 255u);
      }
      SampleLinearAddressed<F, AU, AV>(t, us + b, vs + b, n - b, out + b);
      return;
    }
  }
  if constexpr (F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8) {
    SampleLinearInside32(reinterpret_cast<const uint32_t*>(t.bits), t.pitch / 4,
                         F == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u, us + a, vs + a, b - a, out + a);
  } else {
    SampleLinearInside<F>(t, us + a, vs + a, b - a, out + a);
  }
  SampleLinearAddressed<F, AU, AV>(t, us + b, vs + b, n - b, out + b);
}

Addr ToAddr(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_WRAP: return Addr::Wrap;
    case D3DTADDRESS_MIRROR: return Addr::Mirror;
    default: return Addr::Clamp;  // clamp, border and mirror-once sample the edge texels
  }
}

template <D3DFORMAT F, Addr AU>
SampleFn PickSamplerV(bool linear, Addr av) {
  switch (av) {
    case Addr::Clamp: return linear ? &SampleLinear<F, AU, Addr::Clamp> : &SamplePoint<F, AU, Addr::Clamp>;
    case Addr::Wrap: return linear ? &SampleLinear<F, AU, Addr::Wrap> : &SamplePoint<F, AU, Addr::Wrap>;
    case Addr::Mirror: return linear ? &SampleLinear<F, AU, Addr::Mirror> : &SamplePoint<F, AU, Addr::Mirror>;
  }
  return nullptr;
}

SampleFn PickSampler(D3DFORMAT format, bool linear, Addr au, Addr av) {
  SampleFn fn = nullptr;
  DispatchColorFormat(format, [&]<D3DFORMAT F>() {
    switch (au) {
      case Addr::Clamp: fn = PickSamplerV<F, Addr::Clamp>(linear, av); break;
      case Addr::Wrap: fn = PickSamplerV<F, Addr::Wrap>(linear, av); break;
      case Addr::Mirror: fn = PickSamplerV<F, Addr::Mirror>(linear, av); break;
    }
  });
  return fn;
}

// ---------------------------------------------------------------------------------------
// Texture stage operations, one loop per operation over whole spans.

enum class COp { Sel1, Sel2, Mod, Mod2, Mod4, Add, AddS, AddS2, Sub, AddSmooth, Lerp, PM };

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

// Colour-only multiply of a span by a constant colour (the fade of a picture).
void ModulateConst(const uint32_t* s, uint32_t c, uint32_t* out, int n, bool colour, bool alpha) {
  uint32_t cr = (c >> 16) & 255u, cg = (c >> 8) & 255u, cb = c & 255u, ca = c >> 24;
  for (int i = 0; i < n; ++i) {
    uint32_t x = s[i];
    uint32_t r = colour ? Mul255((x >> 16) & 255u, cr) : (x >> 16) & 255u;
    uint32_t g = colour ? Mul255((x >> 8) & 255u, cg) : (x >> 8) & 255u;
    uint32_t b = colour ? Mul255(x & 255u, cb) : x & 255u;
    uint32_t a = alpha ? Mul255(x >> 24, ca) : x >> 24;
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

// ---------------------------------------------------------------------------------------
// Blending into the target. out may be d.

struct BlendParams {
  DWORD src = D3DBLEND_ONE;
  DWORD dst = D3DBLEND_ZERO;
  DWORD op = D3DBLENDOP_ADD;
};

VELMORA_SPAN_LOOP void BlendSrcAlpha(const BlendParams&, const uint32_t* s, const uint32_t* d, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t x = s[i], y = d[i];
    uint32_t a = x >> 24, ia = 255u - a;
    uint32_t rb = (x & 0xFF00FFu) * a + (y & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t ag = ((x >> 8) & 0xFF00FFu) * a + ((y >> 8) & 0xFF00FFu) * ia + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    out[i] = rb | ag;
  }
}

VELMORA_SPAN_LOOP void BlendAddOne(const BlendParams&, const uint32_t* s, const uint32_t* d, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t x = s[i], y = d[i];
    uint32_t a = Min255((x >> 24) + (y >> 24));
    uint32_t r = Min255(((x >> 16) & 255u) + ((y >> 16) & 255u));
    uint32_t g = Min255(((x >> 8) & 255u) + ((y >> 8) & 255u));
    uint32_t b = Min255((x & 255u) + (y & 255u));
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

inline uint32_t Factor(DWORD f, bool isSource, int channel, uint32_t s, uint32_t d) {
  // channel: 0 b, 1 g, 2 r, 3 a
  uint32_t sc = (s >> (channel * 8)) & 255u, dc = (d >> (channel * 8)) & 255u;
  uint32_t sa = s >> 24, da = d >> 24;
  switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return sc;
    case D3DBLEND_INVSRCCOLOR: return 255 - sc;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 255 - da;
    case D3DBLEND_DESTCOLOR: return dc;
    case D3DBLEND_INVDESTCOLOR: return 255 - dc;
    case D3DBLEND_SRCALPHASAT: return channel == 3 ? 255u : std::min(sa, 255u - da);
    case D3DBLEND_BOTHSRCALPHA: return isSource ? sa : 255 - sa;
    case D3DBLEND_BOTHINVSRCALPHA: return isSource ? 255 - sa : sa;
    default: return isSource ? 255u : 0u;
  }
}

void BlendGeneric(const BlendParams& p, const uint32_t* s, const uint32_t* d, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t x = s[i], y = d[i], result = 0;
    for (int c = 0; c < 4; ++c) {
      uint32_t sc = (x >> (c * 8)) & 255u, dc = (y >> (c * 8)) & 255u;
      int a = static_cast<int>(Mul255(sc, Factor(p.src, true, c, x, y)));
      int b = static_cast<int>(Mul255(dc, Factor(p.dst, false, c, x, y)));
      int v;
      switch (p.op) {
        case D3DBLENDOP_SUBTRACT: v = a - b; break;
        case D3DBLENDOP_REVSUBTRACT: v = b - a; break;
        case D3DBLENDOP_MIN: v = std::min(static_cast<int>(sc), static_cast<int>(dc)); break;
        case D3DBLENDOP_MAX: v = std::max(static_cast<int>(sc), static_cast<int>(dc)); break;
        default: v = a + b; break;
      }
      result |= Sat(v) << (c * 8);
    }
    out[i] = result;
  }
}

using BlendFn = void (*)(const BlendParams&, const uint32_t*, const uint32_t*, uint32_t*, int);

bool CompareAlpha(DWORD func, uint32_t a, uint32_t ref) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < ref;
    case D3DCMP_EQUAL: return a == ref;
    case D3DCMP_LESSEQUAL: return a <= ref;
    case D3DCMP_GREATER: return a > ref;
    case D3DCMP_NOTEQUAL: return a != ref;
    case D3DCMP_GREATEREQUAL: return a >= ref;
    default: return true;
  }
}

// ---------------------------------------------------------------------------------------
// Triangle set-up helpers.

struct Plane {
  double a = 0, b = 0, c = 0;  // value = a x + b y + c
  double At(double x, double y) const { return a * x + b * y + c; }
};

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}
int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  return -FloorDiv(-a, b);
}

int32_t ClampFixed(double v) {
  if (!(v == v)) return 0;
  if (v > static_cast<double>(kTexelLimit)) return static_cast<int32_t>(kTexelLimit);
  if (v < -static_cast<double>(kTexelLimit)) return static_cast<int32_t>(-kTexelLimit);
  return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);  // llround, without the library call
}

// A span value: the pixels, and what is known about them for the shortcuts.
struct SpanRef {
  const uint32_t* p = nullptr;
  bool opaque = false;     // every alpha is 255
  bool isConst = false;    // every pixel is value
  uint32_t value = 0;
  bool white = false;      // every colour is white (alpha aside)
};

// Alpha of a times alpha of b, colour of a: the fade of a picture.
VELMORA_SPAN_LOOP void ModulateAlphaSpan(const uint32_t* a, const uint32_t* b, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t t = (a[i] >> 24) * (b[i] >> 24) + 128;
    out[i] = (a[i] & 0x00FFFFFFu) | (((t + (t >> 8)) >> 8) << 24);
  }
}

VELMORA_SPAN_LOOP void ModulateAlphaConst(const uint32_t* a, uint32_t alpha, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t t = (a[i] >> 24) * alpha + 128;
    out[i] = (a[i] & 0x00FFFFFFu) | (((t + (t >> 8)) >> 8) << 24);
  }
}

VELMORA_SPAN_LOOP void ForceOpaque(const uint32_t* a, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = a[i] | 0xFF000000u;
}

// Gouraud colour along a row: 16.16 start and step per channel (a, r, g, b).
VELMORA_SPAN_LOOP void InterpolateColor(const int32_t* start, const int32_t* step, uint32_t* out, int n) {
  const int32_t a0 = start[0] + 32768, r0 = start[1] + 32768, g0 = start[2] + 32768, b0 = start[3] + 32768;
  const int32_t da = step[0], dr = step[1], dg = step[2], db = step[3];
  for (int i = 0; i < n; ++i) {
    int32_t a = (a0 + da * i) >> 16, r = (r0 + dr * i) >> 16, g = (g0 + dg * i) >> 16, b = (b0 + db * i) >> 16;
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    r = r < 0 ? 0 : (r > 255 ? 255 : r);
    g = g < 0 ? 0 : (g > 255 ? 255 : g);
    b = b < 0 ? 0 : (b > 255 ? 255 : b);
    out[i] = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
             static_cast<uint32_t>(b);
  }
}

VELMORA_SPAN_LOOP void StepCoordinates(int32_t u0, int32_t du, int32_t v0, int32_t dv, int32_t* us, int32_t* vs,
                                       int n) {
  for (int i = 0; i < n; ++i) {
    us[i] = u0 + du * i;
    vs[i] = v0 + dv * i;
  }
}

}  // namespace

struct Rasterizer::Impl {
  DrawSetup setup;

  // Target.
  uint8_t* targetBits = nullptr;
  int targetPitch = 0;
  int targetBytes = 0;
  D3DFORMAT targetFormat = D3DFMT_UNKNOWN;
  bool direct32 = false;  // blend straight into 32-bit rows
  RowUnpacker unpack = nullptr;
  RowPacker pack = nullptr;
  RECT clip = {0, 0, 0, 0};

  // Pipeline of this draw.
  int stageCount = 0;
  bool stageSamples[kRasterStages] = {};
  TexInfo tex[kRasterStages];
  bool texOpaque[kRasterStages] = {};
  Addr addrU[kRasterStages] = {}, addrV[kRasterStages] = {};
  bool copyOnly = false;  // no blending at all
  BlendFn blend = nullptr;
  bool blendIsSrcAlpha = false;
  BlendParams blendParams;
  bool alphaTest = false;
  bool alphaNever = false;

  // Per triangle.
  bool perspective = false;
  Plane q, tu[2], tv[2], col[4];  // col: a, r, g, b
  bool constColor = false;
  uint32_t colorValue = 0;
  bool colorOpaque = false;
  bool colorWhite = false;
  int diffuseFilled = 0;
  uint32_t diffuseFilledValue = 0;
  SampleFn sampler[kRasterStages] = {};
  bool linear[kRasterStages] = {};

  // Span buffers.
  alignas(64) uint32_t diffuseBuf[kMaxSpan];
  alignas(64) uint32_t texBuf[kRasterStages][kMaxSpan];
  alignas(64) uint32_t curBuf[2][kMaxSpan];
  alignas(64) uint32_t argBuf[4][kMaxSpan];
  alignas(64) uint32_t dstBuf[kMaxSpan];
  alignas(64) uint32_t outBuf[kMaxSpan];
  alignas(64) uint32_t constBuf[3][kMaxSpan];  // texture factor, specular (0), white
  alignas(64) int32_t us[kMaxSpan];
  alignas(64) int32_t vs[kMaxSpan];
  alignas(64) uint8_t mask[kMaxSpan];
  // Pixel shader registers.
  alignas(64) uint32_t psTemp[kPsTempCount][kMaxSpan];
  alignas(64) uint32_t psConst[kPsConstCount][kMaxSpan];
  alignas(64) uint32_t psScratch[4][kMaxSpan];

  void Triangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2);
  // A triangle, or with v3 the axis-aligned rectangle of a two-triangle strip; false when the
  // rectangle could not be taken as one.
  bool Shape(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, const RasterVertex* v3);
  void Span(int y, int x, int n);
  SpanRef Fetch(int s, int y, int x, int n);
  SpanRef Diffuse(int y, int x, int n);
  SpanRef Combine(const SpanRef& diffuse, const SpanRef* tex, int n);
  SpanRef RunShader(const SpanRef& diffuse, const SpanRef* tex, int n);
  void Output(int y, int x, int n, const SpanRef& result);
};

Rasterizer::Rasterizer() : m_impl(std::make_unique<Impl>()) {
  std::fill(std::begin(m_impl->constBuf[0]), std::end(m_impl->constBuf[0]), 0xFFFFFFFFu);
  std::fill(std::begin(m_impl->constBuf[1]), std::end(m_impl->constBuf[1]), 0u);
  std::fill(std::begin(m_impl->constBuf[2]), std::end(m_impl->constBuf[2]), 0xFFFFFFFFu);
}

Rasterizer::~Rasterizer() = default;

bool Rasterizer::Begin(const DrawSetup& setup) {
  Impl& m = *m_impl;
  m.setup = setup;
  SoftSurface* target = setup.target;
  if (target == nullptr || !IsColorFormat(target->Format())) return false;
  m.targetBits = target->Bits();
  m.targetPitch = target->Pitch();
  m.targetBytes = target->BytesPerPixel();
  m.targetFormat = target->Format();
  m.unpack = GetRowUnpacker(m.targetFormat);
  m.pack = GetRowPacker(m.targetFormat);
  m.clip.left = std::max<LONG>(0, setup.clip.left);
  m.clip.top = std::max<LONG>(0, setup.clip.top);
  m.clip.right = std::min<LONG>(static_cast<LONG>(target->Width()), setup.clip.right);
  m.clip.bottom = std::min<LONG>(static_cast<LONG>(target->Height()), setup.clip.bottom);
  if (m.clip.left >= m.clip.right || m.clip.top >= m.clip.bottom) return false;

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
    for (int s = 0; s < kRasterStages; ++s) m.stageSamples[s] = setup.shader->usesTexture[s];
    for (int c = 0; c < kPsConstCount; ++c)
      std::fill(std::begin(m.psConst[c]), std::end(m.psConst[c]), setup.shader->constants[c]);
  } else {
    for (int s = 0; s < kRasterStages; ++s) {
      const StageSetup& st = setup.stages[s];
      if (st.colorOp == D3DTOP_DISABLE) break;
      m.stageCount = s + 1;
      auto usesTexture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
      bool alphaOn = st.alphaOp != D3DTOP_DISABLE;
      m.stageSamples[s] = usesTexture(st.colorArg1) || usesTexture(st.colorArg2) ||
                          (alphaOn && (usesTexture(st.alphaArg1) || usesTexture(st.alphaArg2))) ||
                          st.colorOp == D3DTOP_BLENDTEXTUREALPHA || st.alphaOp == D3DTOP_BLENDTEXTUREALPHA ||
                          st.colorOp == D3DTOP_BLENDTEXTUREALPHAPM || st.alphaOp == D3DTOP_BLENDTEXTUREALPHAPM;
    }
  }
  if (m.constBuf[0][0] != setup.textureFactor || m.constBuf[0][kMaxSpan - 1] != setup.textureFactor)
    std::fill(std::begin(m.constBuf[0]), std::end(m.constBuf[0]), setup.textureFactor);

  // Blending.
  m.blendParams = BlendParams{setup.srcBlend, setup.destBlend, setup.blendOp};
  m.copyOnly = !setup.blend || (setup.srcBlend == D3DBLEND_ONE && setup.destBlend == D3DBLEND_ZERO &&
                                setup.blendOp == D3DBLENDOP_ADD);
  m.blendIsSrcAlpha = setup.blend && setup.srcBlend == D3DBLEND_SRCALPHA &&
                      setup.destBlend == D3DBLEND_INVSRCALPHA && setup.blendOp == D3DBLENDOP_ADD;
  if (m.copyOnly) {
    m.blend = nullptr;
  } else if (m.blendIsSrcAlpha) {
    m.blend = &BlendSrcAlpha;
  } else if (setup.srcBlend == D3DBLEND_ONE && setup.destBlend == D3DBLEND_ONE &&
             setup.blendOp == D3DBLENDOP_ADD) {
    m.blend = &BlendAddOne;
  } else {
    m.blend = &BlendGeneric;
  }
  auto readsDestAlpha = [](DWORD f) {
    return f == D3DBLEND_DESTALPHA || f == D3DBLEND_INVDESTALPHA || f == D3DBLEND_SRCALPHASAT;
  };
  bool destAlphaMatters = !m.copyOnly && (readsDestAlpha(setup.srcBlend) || readsDestAlpha(setup.destBlend));
  m.direct32 = m.targetFormat == D3DFMT_A8R8G8B8 || (m.targetFormat == D3DFMT_X8R8G8B8 && !destAlphaMatters);
  m.alphaTest = setup.alphaTest && setup.alphaFunc != D3DCMP_ALWAYS;
  m.alphaNever = setup.alphaTest && setup.alphaFunc == D3DCMP_NEVER;
  return !m.alphaNever;
}

void Rasterizer::DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
  m_impl->Triangle(a, b, c);
}

bool Rasterizer::DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                          const RasterVertex& d) {
  // Only a screen-aligned rectangle whose attributes are those of one plane.
  bool rows = a.y == b.y && c.y == d.y && a.x == c.x && b.x == d.x;
  bool cols = a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y;
  if (!rows && !cols) return false;
  if (!(a.rhw == b.rhw && b.rhw == c.rhw && c.rhw == d.rhw)) return false;
  for (int k = 0; k < 2; ++k)
    if (a.u[k] + d.u[k] != b.u[k] + c.u[k] || a.v[k] + d.v[k] != b.v[k] + c.v[k]) return false;
  if (m_impl->setup.shadeMode == D3DSHADE_FLAT) {
    if (!(a.diffuse == b.diffuse && b.diffuse == c.diffuse && c.diffuse == d.diffuse)) return false;
  } else {
    for (int shift = 0; shift < 32; shift += 8) {
      int ca = (a.diffuse >> shift) & 255, cb = (b.diffuse >> shift) & 255;
      int cc = (c.diffuse >> shift) & 255, cd = (d.diffuse >> shift) & 255;
      if (ca + cd != cb + cc) return false;
    }
  }
  return m_impl->Shape(a, b, c, &d);
}

void Rasterizer::Impl::Triangle(const RasterVertex& v0, const RasterVertex& v1In, const RasterVertex& v2In) {
  Shape(v0, v1In, v2In, nullptr);
}

bool Rasterizer::Impl::Shape(const RasterVertex& v0, const RasterVertex& v1In, const RasterVertex& v2In,
                             const RasterVertex* v3) {
  auto bad = [](const RasterVertex& v) { return !std::isfinite(v.x) || !std::isfinite(v.y); };
  if (bad(v0) || bad(v1In) || bad(v2In)) return false;
  auto snap = [](float f) {
    double d = std::clamp(static_cast<double>(f), -kCoordLimit, kCoordLimit);
    return static_cast<int64_t>(std::llround(d * 256.0));
  };
  const RasterVertex* pv[3] = {&v0, &v1In, &v2In};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = snap(pv[i]->x);
    Y[i] = snap(pv[i]->y);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return v3 == nullptr;
  // Positive area is clockwise on screen (y grows downwards).
  if (area > 0 && setup.cullMode == D3DCULL_CW) return true;
  if (area < 0 && setup.cullMode == D3DCULL_CCW) return true;
  if (area < 0) {
    std::swap(pv[1], pv[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }

  // Attribute planes over the snapped positions.
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = static_cast<double>(X[i]) / 256.0;
    y[i] = static_cast<double>(Y[i]) / 256.0;
  }
  double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  double inv = 1.0 / det;
  auto plane = [&](double f0, double f1, double f2) {
    Plane p;
    p.a = ((f1 - f0) * (y[2] - y[0]) - (f2 - f0) * (y[1] - y[0])) * inv;
    p.b = ((f2 - f0) * (x[1] - x[0]) - (f1 - f0) * (x[2] - x[0])) * inv;
    p.c = f0 - p.a * x[0] - p.b * y[0];
    return p;
  };
  perspective = !(pv[0]->rhw == pv[1]->rhw && pv[1]->rhw == pv[2]->rhw);
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = perspective ? static_cast<double>(pv[i]->rhw) : 1.0;
  q = plane(w[0], w[1], w[2]);
  for (int k = 0; k < 2; ++k) {
    tu[k] = plane(pv[0]->u[k] * w[0], pv[1]->u[k] * w[1], pv[2]->u[k] * w[2]);
    tv[k] = plane(pv[0]->v[k] * w[0], pv[1]->v[k] * w[1], pv[2]->v[k] * w[2]);
  }
  // Flat shading takes the colour of the triangle's first vertex, as given.
  constColor = setup.shadeMode == D3DSHADE_FLAT ||
               (pv[0]->diffuse == pv[1]->diffuse && pv[1]->diffuse == pv[2]->diffuse);
  colorValue = v0.diffuse;
  colorOpaque = constColor ? (colorValue >> 24) == 255u
                           : ((pv[0]->diffuse & pv[1]->diffuse & pv[2]->diffuse) >> 24) == 255u;
  colorWhite = constColor ? (colorValue & 0xFFFFFFu) == 0xFFFFFFu
                          : (pv[0]->diffuse & pv[1]->diffuse & pv[2]->diffuse & 0xFFFFFFu) == 0xFFFFFFu;
  if (!constColor) {
    for (int c = 0; c < 4; ++c) {
      int shift = 24 - c * 8;
      col[c] = plane((pv[0]->diffuse >> shift) & 255u, (pv[1]->diffuse >> shift) & 255u,
                     (pv[2]->diffuse >> shift) & 255u);
    }
  }

  // Filters: minification when a pixel covers more than one texel.
  double cx = (x[0] + x[1] + x[2]) / 3.0, cy = (y[0] + y[1] + y[2]) / 3.0;
  for (int s = 0; s < kRasterStages; ++s) {
    sampler[s] = nullptr;
    if (!stageSamples[s] || tex[s].bits == nullptr) continue;
    const StageSetup& st = setup.stages[s];
    int k = std::clamp(st.texCoordIndex, 0, 1);
    double qc = q.At(cx, cy);
    if (qc == 0) qc = 1;
    double uc = tu[k].At(cx, cy) / qc, vc = tv[k].At(cx, cy) / qc;
    double dudx = (tu[k].a - uc * q.a) / qc * tex[s].width, dudy = (tu[k].b - uc * q.b) / qc * tex[s].width;
    double dvdx = (tv[k].a - vc * q.a) / qc * tex[s].height, dvdy = (tv[k].b - vc * q.b) / qc * tex[s].height;
    double scale = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    DWORD filter = scale > 1.0 + 1e-6 ? st.minFilter : st.magFilter;
    linear[s] = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC || filter == D3DTEXF_FLATCUBIC ||
                filter == D3DTEXF_GAUSSIANCUBIC;
    sampler[s] = PickSampler(tex[s].format, linear[s], addrU[s], addrV[s]);
  }

  if (v3 != nullptr) {
    // An axis-aligned rectangle: the two triangles of its strip cover [left, right) x [top, bottom)
    // of the snapped corners, the shared diagonal once.
    int64_t X3 = snap(v3->x), Y3 = snap(v3->y);
    int64_t x0 = std::min({X[0], X[1], X[2], X3}), x1 = std::max({X[0], X[1], X[2], X3});
    int64_t y0 = std::min({Y[0], Y[1], Y[2], Y3}), y1 = std::max({Y[0], Y[1], Y[2], Y3});
    int64_t left = std::max<int64_t>(clip.left, CeilDiv(x0, 256));
    int64_t right = std::min<int64_t>(clip.right, CeilDiv(x1, 256));
    int64_t top = std::max<int64_t>(clip.top, CeilDiv(y0, 256));
    int64_t bottom = std::min<int64_t>(clip.bottom, CeilDiv(y1, 256));
    for (int64_t py = top; py < bottom; ++py)
      for (int64_t px = left; px < right; px += kMaxSpan)
        Span(static_cast<int>(py), static_cast<int>(px), static_cast<int>(std::min<int64_t>(kMaxSpan, right - px)));
    return true;
  }

  // Rows: pixel (px, py) is inside when every edge function is positive, or zero on a top or
  // left edge.
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  int64_t rowStart = std::max<int64_t>(clip.top, CeilDiv(minY, 256));
  int64_t rowEnd = std::min<int64_t>(clip.bottom - 1, FloorDiv(maxY, 256));
  struct Edge {
    int64_t dx, dy, xa, ya;
    bool inclusive;
  } edges[3];
  for (int e = 0; e < 3; ++e) {
    int a = e, b = (e + 1) % 3;
    edges[e].dx = X[b] - X[a];
    edges[e].dy = Y[b] - Y[a];
    edges[e].xa = X[a];
    edges[e].ya = Y[a];
    edges[e].inclusive = edges[e].dy < 0 || (edges[e].dy == 0 && edges[e].dx > 0);
  }
  for (int64_t py = rowStart; py <= rowEnd; ++py) {
    int64_t left = clip.left, right = clip.right;  // [left, right)
    bool empty = false;
    for (const Edge& e : edges) {
      // E(px) = dx * (256 py - ya) - dy * (256 px - xa) = A px + B
      int64_t A = -e.dy * 256;
      int64_t B = e.dx * (py * 256 - e.ya) + e.dy * e.xa;
      if (A == 0) {
        if (!(B > 0 || (e.inclusive && B == 0))) empty = true;
      } else if (A > 0) {
        int64_t lo = e.inclusive ? CeilDiv(-B, A) : FloorDiv(-B, A) + 1;
        left = std::max(left, lo);
      } else {
        int64_t hi = e.inclusive ? FloorDiv(B, -A) + 1 : CeilDiv(B, -A);
        right = std::min(right, hi);
      }
      if (empty) break;
    }
    if (empty || left >= right) continue;
    for (int64_t x0 = left; x0 < right; x0 += kMaxSpan) {
      int n = static_cast<int>(std::min<int64_t>(kMaxSpan, right - x0));
      Span(static_cast<int>(py), static_cast<int>(x0), n);
    }
  }
  return true;
}

SpanRef Rasterizer::Impl::Diffuse(int y, int x, int n) {
  SpanRef r;
  r.p = diffuseBuf;
  r.opaque = colorOpaque;
  r.white = colorWhite;
  if (constColor) {
    // The buffer keeps a constant colour from span to span.
    if (diffuseFilled < n || diffuseFilledValue != colorValue) {
      std::fill(diffuseBuf, diffuseBuf + kMaxSpan, colorValue);
      diffuseFilled = kMaxSpan;
      diffuseFilledValue = colorValue;
    }
    r.isConst = true;
    r.value = colorValue;
    return r;
  }
  diffuseFilled = 0;
  int32_t start[4], step[4];
  bool narrow = true;
  for (int c = 0; c < 4; ++c) {
    start[c] = ClampFixed(col[c].At(x, y) * 65536.0);
    step[c] = ClampFixed(std::clamp(col[c].a * 65536.0, -16777216.0, 16777216.0));
    int64_t last = static_cast<int64_t>(start[c]) + static_cast<int64_t>(step[c]) * n;
    narrow = narrow && last > -(int64_t(1) << 30) && last < (int64_t(1) << 30) && start[c] > -(1 << 30) &&
             start[c] < (1 << 30);
  }
  if (narrow) {
    InterpolateColor(start, step, diffuseBuf, n);
    return r;
  }
  for (int i = 0; i < n; ++i) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      int64_t v = (static_cast<int64_t>(start[c]) + static_cast<int64_t>(step[c]) * i + 32768) >> 16;
      word |= static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)) << (24 - c * 8);
    }
    diffuseBuf[i] = word;
  }
  return r;
}

SpanRef Rasterizer::Impl::Fetch(int s, int y, int x, int n) {
  SpanRef r;
  const TexInfo& t = tex[s];
  if (t.bits == nullptr || sampler[s] == nullptr) {
    r.p = constBuf[2];
    r.opaque = true;
    r.isConst = true;
    r.value = 0xFFFFFFFFu;
    return r;
  }
  r.opaque = texOpaque[s];
  int k = std::clamp(setup.stages[s].texCoordIndex, 0, 1);
  uint32_t* out = texBuf[s];
  if (!perspective) {
    double u = tu[k].At(x, y) * t.width, v = tv[k].At(x, y) * t.height;
    // The start is rounded to 1/256 texel so that exact texel centres survive float error.
    int64_t U0 = static_cast<int64_t>(ClampFixed(u * 256.0)) * 256;
    int64_t V0 = static_cast<int64_t>(ClampFixed(v * 256.0)) * 256;
    int64_t dU = ClampFixed(tu[k].a * t.width * 65536.0);
    int64_t dV = ClampFixed(tv[k].a * t.height * 65536.0);
    // One texel per pixel along a texel row: the row itself.
    if (dU == 65536 && dV == 0 && (U0 & 0xFFFF) == 0x8000 && (V0 & 0xFFFF) == 0x8000) {
      int64_t xs = U0 >> 16, ys = V0 >> 16;
      if (xs >= 0 && xs + n <= t.width && ys >= 0 && ys < t.height) {
        const uint8_t* row = t.bits + ys * t.pitch + xs * t.bytes;
        if (t.format == D3DFMT_A8R8G8B8) {
          r.p = reinterpret_cast<const uint32_t*>(row);
        } else if (t.format == D3DFMT_X8R8G8B8) {
          ForceOpaque(reinterpret_cast<const uint32_t*>(row), out, n);
          r.p = out;
        } else {
          GetRowUnpacker(t.format)(row, out, n);
          r.p = out;
        }
        return r;
      }
    }
    auto fits = [](int64_t v) { return v > -kTexelLimit && v < kTexelLimit; };
    if (fits(U0) && fits(V0) && fits(U0 + dU * n) && fits(V0 + dV * n)) {
      StepCoordinates(static_cast<int32_t>(U0), static_cast<int32_t>(dU), static_cast<int32_t>(V0),
                      static_cast<int32_t>(dV), us, vs, n);
    } else {
      for (int i = 0; i < n; ++i) {
        int64_t a = U0 + dU * i, b = V0 + dV * i;
        us[i] = static_cast<int32_t>(std::clamp(a, -kTexelLimit, kTexelLimit));
        vs[i] = static_cast<int32_t>(std::clamp(b, -kTexelLimit, kTexelLimit));
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      double px = x + i;
      double qq = q.At(px, y);
      if (qq == 0) qq = 1e-30;
      us[i] = ClampFixed(tu[k].At(px, y) / qq * t.width * 65536.0);
      vs[i] = ClampFixed(tv[k].At(px, y) / qq * t.height * 65536.0);
    }
  }
  sampler[s](t, us, vs, n, out);
  r.p = out;
  return r;
}

SpanRef Rasterizer::Impl::Combine(const SpanRef& diffuse, const SpanRef* texRefs, int n) {
  SpanRef cur = diffuse;
  for (int s = 0; s < stageCount; ++s) {
    const StageSetup& st = setup.stages[s];
    int scratch = 0;
    auto resolve = [&](DWORD arg) {
      SpanRef a;
      switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: a = diffuse; break;
        case D3DTA_CURRENT: a = cur; break;
        case D3DTA_TEXTURE: a = texRefs[s]; break;
        case D3DTA_TFACTOR:
          a = SpanRef{constBuf[0], (setup.textureFactor >> 24) == 255u, true, setup.textureFactor};
          break;
        default: a = SpanRef{constBuf[1], false, true, 0u}; break;
      }
      if ((arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) != 0) {
        uint32_t* buf = argBuf[scratch++ & 3];
        bool replicate = (arg & D3DTA_ALPHAREPLICATE) != 0, complement = (arg & D3DTA_COMPLEMENT) != 0;
        for (int i = 0; i < n; ++i) {
          uint32_t v = a.p[i];
          if (replicate) v = (v >> 24) * 0x01010101u;
          if (complement) v = ~v;
          buf[i] = v;
        }
        uint32_t value = a.value;
        if (replicate) value = (value >> 24) * 0x01010101u;
        if (complement) value = ~value;
        a = SpanRef{buf, false, a.isConst, value};
        a.opaque = a.isConst && (value >> 24) == 255u;
      }
      return a;
    };
    auto toOp = [](DWORD op) {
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
    };
    auto factorOf = [&](DWORD op) -> const uint32_t* {
      switch (op) {
        case D3DTOP_BLENDDIFFUSEALPHA: return diffuse.p;
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM: return texRefs[s].p;
        case D3DTOP_BLENDFACTORALPHA: return constBuf[0];
        case D3DTOP_BLENDCURRENTALPHA: return cur.p;
        default: return constBuf[1];
      }
    };

    SpanRef c1 = resolve(st.colorArg1), c2 = resolve(st.colorArg2);
    COp cop = toOp(st.colorOp);
    // Multiplying by white changes nothing.
    auto white = [](const SpanRef& a) { return a.white || (a.isConst && (a.value & 0xFFFFFFu) == 0xFFFFFFu); };
    if (cop == COp::Mod && white(c2)) cop = COp::Sel1;
    if (cop == COp::Mod && white(c1)) cop = COp::Sel2;

    bool alphaDisabled = st.alphaOp == D3DTOP_DISABLE;
    SpanRef a1 = alphaDisabled ? cur : resolve(st.alphaArg1);
    SpanRef a2 = alphaDisabled ? cur : resolve(st.alphaArg2);
    COp aop = alphaDisabled ? COp::Sel1 : toOp(st.alphaOp);
    if (aop == COp::Mod && a2.opaque) aop = COp::Sel1;
    if (aop == COp::Mod && a1.opaque) aop = COp::Sel2;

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
    uint32_t* out = curBuf[s & 1];
    // The fade: a span times a constant colour in one pass.
    if (cop == COp::Mod && aop == COp::Mod && c2.isConst && a2.isConst && c1.p == a1.p && c2.value == a2.value) {
      ModulateConst(c1.p, c2.value, out, n, true, true);
      cur = SpanRef{out, c1.opaque && (c2.value >> 24) == 255u, false, 0};
      continue;
    }
    if (colorSelect && aop == COp::Mod && colorSource.p == a1.p) {
      if (a2.isConst) ModulateAlphaConst(a1.p, a2.value >> 24, out, n);
      else ModulateAlphaSpan(a1.p, a2.p, out, n);
      cur = SpanRef{out, false, false, 0};
      continue;
    }
    PickLoop(cop, false)(c1.p, c2.p, factorOf(st.colorOp), out, n);
    PickLoop(aop, true)(a1.p, a2.p, alphaDisabled ? constBuf[1] : factorOf(st.alphaOp), out, n);
    bool opaque = false;
    if (alphaSelect) opaque = alphaSource.opaque;
    else if (aop == COp::Mod) opaque = a1.opaque && a2.opaque;
    cur = SpanRef{out, opaque, false, 0};
  }
  return cur;
}

SpanRef Rasterizer::Impl::RunShader(const SpanRef& diffuse, const SpanRef* texRefs, int n) {
  const PsProgram& program = *setup.shader;
  SpanRef texRegs[kPsTextureCount];
  for (int t = 0; t < kPsTextureCount; ++t) texRegs[t] = SpanRef{constBuf[1], false, false, 0};
  for (int r = 0; r < kPsTempCount; ++r) std::fill(psTemp[r], psTemp[r] + n, 0u);
  // Texture registers written by arithmetic get their own copy.
  uint32_t* texWritten[kPsTextureCount] = {nullptr, nullptr, nullptr, nullptr};
  auto source = [&](const PsSource& src, int slot) -> const uint32_t* {
    const uint32_t* p = nullptr;
    switch (src.type) {
      case PsRegType::Temp: p = psTemp[src.index]; break;
      case PsRegType::Texture: p = texRegs[src.index].p; break;
      case PsRegType::Input: p = src.index == 0 ? diffuse.p : constBuf[1]; break;
      case PsRegType::Const: p = psConst[src.index]; break;
    }
    if (!src.complement && !src.alphaReplicate) return p;
    uint32_t* buf = psScratch[slot];
    for (int i = 0; i < n; ++i) {
      uint32_t v = p[i];
      if (src.alphaReplicate) v = (v >> 24) * 0x01010101u;
      if (src.complement) v = ~v;
      buf[i] = v;
    }
    return buf;
  };
  for (const PsInstruction& in : program.code) {
    if (in.op == PsOp::Tex) {
      texRegs[in.dstIndex] = in.dstIndex < kRasterStages ? texRefs[in.dstIndex] : SpanRef{constBuf[2], true, true, ~0u};
      continue;
    }
    const uint32_t* a = in.sourceCount > 0 ? source(in.src[0], 0) : nullptr;
    const uint32_t* b = in.sourceCount > 1 ? source(in.src[1], 1) : nullptr;
    const uint32_t* c = in.sourceCount > 2 ? source(in.src[2], 2) : nullptr;
    uint32_t* result = psScratch[3];
    for (int i = 0; i < n; ++i) {
      uint32_t word = 0;
      for (int ch = 0; ch < 4; ++ch) {
        int sh = ch * 8;
        uint32_t x = (a[i] >> sh) & 255u;
        uint32_t y = b != nullptr ? (b[i] >> sh) & 255u : 0u;
        uint32_t z = c != nullptr ? (c[i] >> sh) & 255u : 0u;
        int v = 0;
        switch (in.op) {
          case PsOp::Mov: v = static_cast<int>(x); break;
          case PsOp::Add: v = static_cast<int>(x + y); break;
          case PsOp::Sub: v = static_cast<int>(x) - static_cast<int>(y); break;
          case PsOp::Mul: v = static_cast<int>(Mul255(x, y)); break;
          case PsOp::Mad: v = static_cast<int>(Mul255(x, y) + z); break;
          case PsOp::Lrp: v = static_cast<int>(Lerp255(y, z, x)); break;
          default: break;
        }
        switch (in.scale) {
          case 1: v *= 2; break;
          case 2: v *= 4; break;
          case 3: v /= 2; break;
          default: break;
        }
        word |= Sat(v) << sh;
      }
      result[i] = word;
    }
    uint32_t keep = 0;
    if (!(in.mask & kMaskB)) keep |= 0x000000FFu;
    if (!(in.mask & kMaskG)) keep |= 0x0000FF00u;
    if (!(in.mask & kMaskR)) keep |= 0x00FF0000u;
    if (!(in.mask & kMaskA)) keep |= 0xFF000000u;
    uint32_t* dst;
    if (in.dstType == PsRegType::Temp) {
      dst = psTemp[in.dstIndex];
    } else {
      // Writing a texture register: copy what it held first (it may point into a texture).
      int t = in.dstIndex;
      if (texWritten[t] == nullptr) {
        texWritten[t] = t < kRasterStages ? texBuf[t] : argBuf[t];
        if (texRegs[t].p != texWritten[t]) std::memcpy(texWritten[t], texRegs[t].p, sizeof(uint32_t) * n);
      }
      dst = texWritten[t];
      texRegs[t] = SpanRef{dst, false, false, 0};
    }
    for (int i = 0; i < n; ++i) dst[i] = (dst[i] & keep) | (result[i] & ~keep);
  }
  return SpanRef{psTemp[0], false, false, 0};
}

void Rasterizer::Impl::Output(int y, int x, int n, const SpanRef& result) {
  uint8_t* row = targetBits + static_cast<ptrdiff_t>(y) * targetPitch + static_cast<ptrdiff_t>(x) * targetBytes;
  bool haveMask = false;
  if (alphaTest) {
    uint32_t ref = setup.alphaRef & 255u;
    bool any = false, all = true;
    for (int i = 0; i < n; ++i) {
      bool pass = CompareAlpha(setup.alphaFunc, result.p[i] >> 24, ref);
      mask[i] = pass ? 1 : 0;
      any |= pass;
      all &= pass;
    }
    if (!any) return;
    haveMask = !all;
  }
  BlendFn fn = blend;
  if (blendIsSrcAlpha && result.opaque) fn = nullptr;
  if (direct32 && !haveMask) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row);
    if (fn == nullptr) {
      if (result.p != d) std::memmove(d, result.p, sizeof(uint32_t) * n);
    } else {
      fn(blendParams, result.p, d, d, n);
    }
    return;
  }
  unpack(row, dstBuf, n);
  const uint32_t* src = result.p;
  if (fn != nullptr) {
    fn(blendParams, result.p, dstBuf, outBuf, n);
    src = outBuf;
  }
  if (haveMask) {
    for (int i = 0; i < n; ++i) outBuf[i] = mask[i] ? src[i] : dstBuf[i];
    src = outBuf;
  }
  pack(src, row, n);
}

void Rasterizer::Impl::Span(int y, int x, int n) {
  SpanRef diffuse = Diffuse(y, x, n);
  SpanRef texRefs[kRasterStages];
  for (int s = 0; s < kRasterStages; ++s) {
    if (stageSamples[s]) texRefs[s] = Fetch(s, y, x, n);
    else texRefs[s] = SpanRef{constBuf[2], true, true, 0xFFFFFFFFu};
  }
  SpanRef result = setup.shader != nullptr ? RunShader(diffuse, texRefs, n) : Combine(diffuse, texRefs, n);
  Output(y, x, n, result);
}

}  // namespace platform::d3d8
