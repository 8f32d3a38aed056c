// The fast paths against the general path: seeded random draws (target and texture formats,
// filters, addressing, stage operations, blend factors, alpha test, vertex colours, odd sizes,
// offsets, stretches, turns and perspective), each drawn through the fast paths with the AVX2
// loops, with the baseline loops, and through the general path alone, compared byte for byte;
// the general path's output over a fixed range of seeds against a pinned checksum; and the AVX2
// draws must leave the upper halves of the vector registers clear.
// VELMORA_RASTER_SEEDS sets how many seeds run (and VELMORA_RASTER_FIRST_SEED the first, to
// repeat a failing one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "platform/d3d8/FastPathTable.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;
namespace seam = platform::d3d8::testing;

// The members follow the order that the flags in kFvf2 lay down: position with rhw, diffuse, then
// two texture coordinate pairs. Draw passes sizeof(Vertex2), 36 bytes, as the stride, so a member
// added here without a matching flag would shift what the device reads.
struct Vertex2 {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2
  float x, y, z, rhw;
  uint32_t color;
  float u0, v0, u1, v1;
};
constexpr DWORD kFvf2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// An unset or empty variable gives the fallback. Text that does not start with a number parses as
// 0, and a seed count of 0 runs no case, so the closing checks of the test then fail.
uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

// Whether the upper halves of the vector registers are in use (XGETBV with ECX = 1), where the
// processor can say.
#if defined(__x86_64__)
__attribute__((target("xsave"))) std::optional<bool> UpperHalvesInUse() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // CPUID leaf 0xD, subleaf 1, bit 2 of EAX says whether XGETBV accepts ECX = 1. Without that bit
  // the instruction would fault, so the answer is nullopt, neither yes nor no.
  if (__get_cpuid_count(0xD, 1, &a, &b, &c, &d) == 0 || (a & 4u) == 0) return std::nullopt;
  // Bit 2 of the result is the AVX state component, the upper 128 bits of the YMM registers. It
  // reads 0 once they have been cleared, as VZEROUPPER does.
  return (_xgetbv(1) & 4u) != 0;
}
#else
std::optional<bool> UpperHalvesInUse() { return std::nullopt; }
#endif

// Restores the table and the wide loops whatever a test did.
struct SeamGuard {
  // FAIL and ASSERT return from the middle of a test, possibly with a switch still off. Resetting
  // in a destructor covers those exits too, so a failure does not change which loops later tests
  // run.
  ~SeamGuard() {
    seam::SetRasterFastPaths(true);
    seam::SetRasterWideVectors(true);
  }
};

struct TextureSpec {
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  int width = 1, height = 1;
};

// One random draw: everything needed to make it again, and to say what it was.
struct Case {
  // MakeCase and MakeInputs derive everything else from this number, so the seed alone is enough
  // to make the case again.
  uint32_t seed = 0;
  D3DFORMAT target = D3DFMT_X8R8G8B8;
  int width = 1, height = 1;
  int textureCount = 0;
  TextureSpec textures[2];
  // MakeCase fills these ten slots and Draw hands them to the device by the same index, so the two
  // must change together.
  DWORD stage[2][10] = {};  // colour op, arg1, arg2, alpha op, arg1, arg2, min, mag, address u, address v
  DWORD coordIndex[2] = {};
  DWORD textureFactor = 0;
  // When set, Draw binds one of three small pixel shaders, chosen by seed % 3. The stage
  // operations are still set, but a bound pixel shader takes their place.
  bool shader = false;
  bool blend = false;
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO, blendOp = D3DBLENDOP_ADD;
  bool alphaTest = false;
  DWORD alphaFunc = D3DCMP_ALWAYS, alphaRef = 0;
  DWORD shade = D3DSHADE_GOURAUD;
  D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLESTRIP;
  // Four corners for a strip or six loose vertices for a list; Draw works out the primitive count
  // from the size.
  std::vector<Vertex2> vertices;

  // The text is for reading a failure. Floats are printed at the stream's default six digits, so
  // the exact case comes back from the seed and not from the numbers shown here.
  std::string Describe() const {
    std::ostringstream out;
    out << "seed " << seed << ": target " << target << " " << width << "x" << height;
    for (int t = 0; t < textureCount; ++t)
      out << ", texture " << t << " " << textures[t].format << " " << textures[t].width << "x" << textures[t].height;
    for (int s = 0; s < 2; ++s) {
      out << ", stage " << s << " {";
      for (DWORD v : stage[s]) out << v << " ";
      out << "tci " << coordIndex[s] << "}";
    }
    // The switch back to std::dec matters because the stream keeps its base, and the blend and
    // alpha test values that follow would otherwise print in hex.
    out << ", tfactor " << std::hex << textureFactor << std::dec << (shader ? ", shader" : "");
    out << ", blend " << blend << " " << srcBlend << "/" << destBlend << "/" << blendOp;
    out << ", alpha test " << alphaTest << " " << alphaFunc << " " << alphaRef << ", shade " << shade;
    out << ", primitive " << primitive << " vertices";
    for (const Vertex2& v : vertices)
      out << " (" << v.x << "," << v.y << " rhw " << v.rhw << " " << std::hex << v.color << std::dec << " uv " << v.u0
          << "," << v.v0 << " " << v.u1 << "," << v.v1 << ")";
    return out.str();
  }
};

template <class T>
T Pick(std::mt19937& random, std::initializer_list<T> values) {
  // Takes one number from the generator. A value listed more than once is picked more often, which
  // is how callers weight a choice; the list must not be empty, as its size is the divisor.
  return values.begin()[random() % values.size()];
}

// Alpha in runs of clear, opaque and in between, as pictures have it.
uint32_t RandomTexel(std::mt19937& random, int& run, uint32_t& runAlpha) {
  // The caller keeps run and runAlpha between calls. A run covers the texel that starts it and as
  // many more as the number drawn, so drawing 0 gives a run of 1 and drawing 23 a run of 24.
  if (run-- <= 0) {
    run = static_cast<int>(random() % 24);
    switch (random() % 4) {
      case 0: runAlpha = 0; break;
      case 1: runAlpha = 255; break;
      // 256 lies outside the range of an 8-bit alpha, so it can serve as a marker that no real
      // alpha value collides with.
      case 2: runAlpha = 256; break;  // each texel its own
      default: runAlpha = random() & 255u; break;
    }
  }
  uint32_t alpha = runAlpha == 256 ? random() & 255u : runAlpha;
  return (alpha << 24) | (random() & 0xFFFFFFu);
}

Case MakeCase(uint32_t seed) {
  // One generator feeds the whole case in sequence. Adding, removing or moving a call changes
  // everything drawn after it for the same seed, and with it the checksum pinned further down.
  std::mt19937 random(seed);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  // The standard fixes the numbers mt19937 yields but not how this distribution turns them into
  // floats, so the geometry of a seed depends on the standard library in use.
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  Case c;
  c.seed = seed;
  // The repeats are weights: X8R8G8B8 and A8R8G8B8 come up three times in nine each, and the three
  // 16-bit formats once in nine each.
  c.target = Pick(random, {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
                           D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4});
  c.width = 1 + static_cast<int>(random() % 90);
  c.height = 1 + static_cast<int>(random() % 40);

  // Works out at about 68% of cases with one texture, 17% with two and 15% with none.
  c.textureCount = chance(85) ? (chance(80) ? 1 : 2) : 0;
  for (int t = 0; t < c.textureCount; ++t) {
    // The other 30% take a format value from 20 to 30. If the device refuses one, Draw returns an
    // empty result and the comparison test skips the case.
    c.textures[t].format = chance(70) ? Pick(random, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
                                      : static_cast<D3DFORMAT>(20 + random() % 11);
    c.textures[t].width = 1 + static_cast<int>(random() % 70);
    c.textures[t].height = 1 + static_cast<int>(random() % 50);
  }

  const DWORD args[] = {D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TFACTOR};
  auto randomArg = [&] {
    DWORD arg = args[random() % 4];
    if (chance(15)) arg |= D3DTA_COMPLEMENT;
    if (chance(15)) arg |= D3DTA_ALPHAREPLICATE;
    return arg;
  };
  auto randomOp = [&] { return static_cast<DWORD>(D3DTOP_SELECTARG1 + random() % 15); };  // SELECTARG1..BLENDCURRENTALPHA
  for (int s = 0; s < 2; ++s) {
    DWORD* st = c.stage[s];
    if (s == 0 && chance(60)) {
      // The engine's own shapes, which the fast paths serve.
      st[0] = Pick(random, {D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_SELECTARG2});
      st[1] = D3DTA_TEXTURE;
      st[2] = Pick(random, {D3DTA_DIFFUSE, D3DTA_CURRENT});
      // SELECTARG2 needs the texture in the second argument to show it at all. For MODULATE the
      // swap happens 30% of the time, so both argument orders are exercised.
      if (st[0] == D3DTOP_SELECTARG2 || (st[0] == D3DTOP_MODULATE && chance(30))) std::swap(st[1], st[2]);
      st[3] = Pick(random, {D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_SELECTARG2, D3DTOP_DISABLE});
      st[4] = Pick(random, {D3DTA_TEXTURE, D3DTA_DIFFUSE});
      // Keeps the texture in exactly one of the two alpha arguments, whichever way st[4] fell.
      st[5] = st[4] == D3DTA_TEXTURE ? Pick(random, {D3DTA_DIFFUSE, D3DTA_CURRENT}) : D3DTA_TEXTURE;
    } else if (s == 1 && chance(80)) {
      // A disabled colour operation ends the stage cascade, so most cases are decided by stage 0
      // alone. The remaining 20% get a random second stage from the branch below.
      st[0] = D3DTOP_DISABLE;
      st[1] = D3DTA_TEXTURE;
      st[2] = D3DTA_CURRENT;
      st[3] = D3DTOP_DISABLE;
      st[4] = D3DTA_TEXTURE;
      st[5] = D3DTA_CURRENT;
    } else {
      st[0] = randomOp();
      st[1] = randomArg();
      st[2] = randomArg();
      st[3] = chance(15) ? D3DTOP_DISABLE : randomOp();
      st[4] = randomArg();
      st[5] = randomArg();
    }
    st[6] = Pick(random, {D3DTEXF_POINT, D3DTEXF_LINEAR});
    st[7] = Pick(random, {D3DTEXF_POINT, D3DTEXF_LINEAR});
    st[8] = Pick(random, {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER});
    st[9] = Pick(random, {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER});
    // Index 1 selects the second coordinate pair, which the vertex lambda below derives from the
    // first with the axes exchanged, so a mix-up of the pairs changes the picture.
    c.coordIndex[s] = chance(85) ? 0 : 1;
  }
  c.textureFactor = random();
  c.shader = chance(4);

  c.blend = chance(75);
  const DWORD factors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,        D3DBLEND_SRCCOLOR,    D3DBLEND_INVSRCCOLOR,
                           D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA,  D3DBLEND_INVDESTALPHA,
                           D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT};
  // Of all cases, 60% get the usual alpha blend, 12% get ONE with ZERO or ONE, and 28% get any
  // pair of factors. Only that last group leaves D3DBLENDOP_ADD. The factors are chosen even when
  // blending is off.
  if (chance(60)) {
    c.srcBlend = D3DBLEND_SRCALPHA;
    c.destBlend = D3DBLEND_INVSRCALPHA;
  } else if (chance(30)) {
    c.srcBlend = D3DBLEND_ONE;
    c.destBlend = chance(50) ? D3DBLEND_ZERO : D3DBLEND_ONE;
  } else {
    c.srcBlend = factors[random() % 11];
    c.destBlend = factors[random() % 11];
    c.blendOp = static_cast<DWORD>(D3DBLENDOP_ADD + random() % 5);
  }
  c.alphaTest = chance(12);
  c.alphaFunc = static_cast<DWORD>(D3DCMP_NEVER + random() % 8);
  c.alphaRef = random() & 255u;
  c.shade = chance(85) ? D3DSHADE_GOURAUD : D3DSHADE_FLAT;

  // Vertex colours: white, a fade, a tint, an alpha ramp, anything.
  uint32_t colors[4];
  int colorKind = static_cast<int>(random() % 6);
  // Drawn whichever kind was chosen, so kinds 1 and 2 can share one value across all four corners:
  // kind 1 uses its alpha over white, kind 2 the whole colour.
  uint32_t one = random();
  for (uint32_t& color : colors) {
    switch (colorKind) {
      case 0: color = 0xFFFFFFFFu; break;
      case 1: color = (one & 0xFF000000u) | 0xFFFFFFu; break;
      case 2: color = one; break;
      case 3: color = (random() & 0xFF000000u) | 0xFFFFFFu; break;
      case 4: color = 0xFF000000u | random(); break;
      default: color = random(); break;
    }
  }
  // Corners 1 and 3 are the right-hand ones of the quad, so alpha runs out towards the right. With
  // corner 0 at 0x80FF8040 both become 0x00FF8040.
  if (chance(20)) colors[1] = colors[3] = colors[0] & 0x00FFFFFFu;  // an alpha ramp ending in clear

  // Where: a screen-aligned rectangle (pixel aligned or not), a turned one, or loose triangles.
  int geometry = static_cast<int>(random() % 10);
  // The start may lie left of or above the target, and the size may carry the far edge past the
  // other side, so clipping is exercised as well.
  float x0 = real(-12.0f, static_cast<float>(c.width)), y0 = real(-8.0f, static_cast<float>(c.height));
  float w = real(1.0f, static_cast<float>(c.width) + 12.0f), h = real(1.0f, static_cast<float>(c.height) + 8.0f);
  if (geometry < 4) {  // whole pixels, the engine's -0.5 shift
    // Direct3D 8 puts pixel centres on whole coordinates, so the half-pixel shift lays edges
    // between pixels. With x0 = 3.7 and w = 10.6 the edges fall at 2.5 and 12.5, which covers the
    // ten pixels 3 to 12.
    x0 = std::floor(x0) - 0.5f;
    y0 = std::floor(y0) - 0.5f;
    w = std::floor(w);
    h = std::floor(h);
  }
  // A case without textures keeps the default size of 1 x 1, so the divisions below stay defined.
  float tw = static_cast<float>(c.textures[0].width), th = static_cast<float>(c.textures[0].height);
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  switch (random() % 5) {
    case 0:  // one texel per pixel, from some texel
    case 1: {
      // With tx = 3, tw = 16 and w = 8, u runs from 3/16 to 11/16: eight texels over eight pixels.
      // A start below 0, or an end past the texture, brings the address modes into play.
      float tx = std::floor(real(-4.0f, tw)), ty = std::floor(real(-4.0f, th));
      u0 = tx / tw;
      v0 = ty / th;
      u1 = (tx + w) / tw;
      v1 = (ty + h) / th;
      break;
    }
    case 2: {  // a stretch or a shrink
      // The scale is in pixels per texel. With w = 60, scale = 2 and tw = 70, u1 is 30/70, so 30
      // texels are stretched over 60 pixels; 0.5 shrinks instead.
      float scale = Pick(random, {0.5f, 2.0f, 0.75f, 1.5f, 3.0f, 0.3f});
      u1 = w / scale / tw;
      v1 = h / scale / th;
      break;
    }
    case 3:  // mirrored
      std::swap(u0, u1);
      if (chance(50)) std::swap(v0, v1);
      break;
    default:
      u0 = real(-1.5f, 1.5f);
      v0 = real(-1.5f, 1.5f);
      u1 = real(-1.5f, 2.5f);
      v1 = real(-1.5f, 2.5f);
      break;
  }
  bool perspective = chance(10);
  // With perspective each vertex gets its own rhw, so the texture coordinates no longer run
  // linearly across the screen. Otherwise it is 1 throughout and no random number is used.
  auto rhw = [&] { return perspective ? real(0.2f, 2.0f) : 1.0f; };
  auto vertex = [&](float x, float y, float u, float v, uint32_t color) {
    return Vertex2{x, y, 0.5f, rhw(), color, u, v, v * 0.7f + 0.1f, u * 1.3f - 0.2f};
  };
  // The corners are in strip order: top left, top right, bottom left, bottom right. The colour
  // indices follow the same order.
  Vertex2 quad[4] = {vertex(x0, y0, u0, v0, colors[0]), vertex(x0 + w, y0, u1, v0, colors[1]),
                     vertex(x0, y0 + h, u0, v1, colors[2]), vertex(x0 + w, y0 + h, u1, v1, colors[3])};
  if (geometry < 7) {
    c.primitive = D3DPT_TRIANGLESTRIP;
    c.vertices.assign(quad, quad + 4);
    if (geometry == 6) {  // turned about its centre
      // The range reaches a little past half a turn either way, so every orientation can occur.
      float angle = real(-3.2f, 3.2f), cs = std::cos(angle), sn = std::sin(angle);
      float cx = x0 + w / 2, cy = y0 + h / 2;
      for (Vertex2& v : c.vertices) {
        // Both offsets are taken before v.x is overwritten, because the new y needs the old x as
        // well.
        float dx = v.x - cx, dy = v.y - cy;
        v.x = cx + dx * cs - dy * sn;
        v.y = cy + dx * sn + dy * cs;
      }
    }
  } else {
    c.primitive = D3DPT_TRIANGLELIST;
    // Six vertices make two independent triangles, with corners up to ten pixels outside the
    // target. They can wind either way, which is why Draw turns culling off.
    for (int i = 0; i < 6; ++i)
      c.vertices.push_back(vertex(real(-10.0f, c.width + 10.0f), real(-10.0f, c.height + 10.0f), real(-1.0f, 2.0f),
                                  real(-1.0f, 2.0f), colors[i % 4]));
  }
  return c;
}

// The target's first contents and the textures' texels of a case, from its seed.
void MakeInputs(const Case& c, std::vector<uint8_t>* background, std::vector<std::vector<uint32_t>>* texels) {
  // A generator of its own keeps the contents separate from MakeCase's sequence. The XOR stops it
  // from replaying the same numbers for the same seed.
  std::mt19937 random(c.seed ^ 0x9E3779B9u);
  int rest = 0;
  uint32_t alpha = 0;
  // Sized at four bytes a pixel whatever the target format. Draw reads rows packed at the format's
  // own size, so a 16-bit target uses just the first half.
  background->assign(static_cast<size_t>(c.width) * c.height * 4, 0);
  for (uint8_t& b : *background) b = static_cast<uint8_t>(random());
  texels->assign(2, {});
  // The alpha run carries on from one row to the next and from the first texture into the second.
  // Texels are stored row by row, the order in which Draw indexes them.
  for (int t = 0; t < c.textureCount; ++t) {
    D3DFORMAT f = c.textures[t].format;
    for (int i = 0; i < c.textures[t].width * c.textures[t].height; ++i)
      (*texels)[t].push_back(platform::d3d8::PackColor(f, RandomTexel(random, rest, alpha)));
  }
}

class RasterConformanceTest : public D3D8Test {
 public:
  // Set when Draw gets as far as DrawPrimitiveUP; after an earlier refusal it keeps its previous
  // value. The test counts nullopt as clear, so processors that cannot say pass.
  std::optional<bool> upperHalvesAfterDraw;

 protected:
  // The target after the case's draw; empty when the device refused something.
  std::vector<uint8_t> Draw(const Case& c, const std::vector<uint8_t>& background,
                            const std::vector<std::vector<uint32_t>>& texels) {
    // Holds one reference to each object obtained below, so a refusal at any step can fall through
    // to the single release loop at the end. Null pointers are left out.
    std::vector<IUnknown*> made;
    auto own = [&](IUnknown* object) {
      if (object != nullptr) made.push_back(object);
    };
    std::vector<uint8_t> result;
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8 *level = nullptr, *image = nullptr, *backBuffer = nullptr;
    IDirect3DTexture8* textures[2] = {nullptr, nullptr};
    device->CreateTexture(c.width, c.height, 1, D3DUSAGE_RENDERTARGET, c.target, D3DPOOL_DEFAULT, &target);
    own(target);
    // A lockable surface of the target's size and format. The background goes in and the result
    // comes out through it, as the render target itself is reached by CopyRects.
    device->CreateImageSurface(c.width, c.height, c.target, &image);
    own(image);
    if (target != nullptr) target->GetSurfaceLevel(0, &level);
    own(level);
    // Kept so that the device can be given its own target back once the case is drawn.
    device->GetRenderTarget(&backBuffer);
    own(backBuffer);
    bool ok = level != nullptr && image != nullptr;
    int bytes = platform::d3d8::BytesPerPixel(c.target);
    D3DLOCKED_RECT locked;
    if (ok && image->LockRect(&locked, nullptr, 0) == D3D_OK) {
      // Copied row by row because the surface's pitch may be larger than the packed width of the
      // background's rows.
      for (int y = 0; y < c.height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, background.data() + y * c.width * bytes,
                    static_cast<size_t>(c.width) * bytes);
      image->UnlockRect();
      ok = device->CopyRects(image, nullptr, 0, level, nullptr) == D3D_OK;
    } else {
      ok = false;
    }
    for (int t = 0; ok && t < c.textureCount; ++t) {
      const TextureSpec& spec = c.textures[t];
      ok = device->CreateTexture(spec.width, spec.height, 1, 0, spec.format, D3DPOOL_MANAGED, &textures[t]) == D3D_OK;
      own(textures[t]);
      if (!ok || textures[t]->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
        ok = false;
        break;
      }
      int tb = platform::d3d8::BytesPerPixel(spec.format);
      for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
          platform::d3d8::WriteRaw(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * tb, tb,
                                   texels[t][static_cast<size_t>(y) * spec.width + x]);
      textures[t]->UnlockRect(0);
    }
    // Handle 0 means no pixel shader, so SetPixelShader below selects the texture stages unless a
    // shader was created.
    DWORD shader = 0;
    if (ok && c.shader) {
      // The fast paths run the shader as span steps, the general path interprets it.
      const char* sources[] = {
          "ps.1.1\ntex t0\ntex t1\nmul r0, t0, v0\nlrp r0.rgb, t1.a, r0, t1\nmov r0.a, t0.a\n",
          "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\nmov r0.a, t1\n",
          "ps.1.1\ndef c2, 0.5, 0.25, 1, 0.75\ntex t0\nmad_x2 r1, 1-t0, c2, v0.a\nsub_sat r0, r1, t0.a\n"};
      const char* source = sources[c.seed % 3];
      LPD3DXBUFFER code = nullptr;
      if (D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, nullptr) == D3D_OK) {
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
        code->Release();
      }
    }
    if (ok) {
      device->SetRenderTarget(level, nullptr);
      for (int s = 0; s < 2; ++s) {
        const DWORD* st = c.stage[s];
        // An unused stage gets a null texture here.
        device->SetTexture(s, textures[s]);
        device->SetTextureStageState(s, D3DTSS_COLOROP, st[0]);
        device->SetTextureStageState(s, D3DTSS_COLORARG1, st[1]);
        device->SetTextureStageState(s, D3DTSS_COLORARG2, st[2]);
        device->SetTextureStageState(s, D3DTSS_ALPHAOP, st[3]);
        device->SetTextureStageState(s, D3DTSS_ALPHAARG1, st[4]);
        device->SetTextureStageState(s, D3DTSS_ALPHAARG2, st[5]);
        device->SetTextureStageState(s, D3DTSS_MINFILTER, st[6]);
        device->SetTextureStageState(s, D3DTSS_MAGFILTER, st[7]);
        device->SetTextureStageState(s, D3DTSS_ADDRESSU, st[8]);
        device->SetTextureStageState(s, D3DTSS_ADDRESSV, st[9]);
        device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, c.coordIndex[s]);
      }
      device->SetPixelShader(shader);
      device->SetRenderState(D3DRS_TEXTUREFACTOR, c.textureFactor);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
      device->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
      device->SetRenderState(D3DRS_DESTBLEND, c.destBlend);
      device->SetRenderState(D3DRS_BLENDOP, c.blendOp);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
      device->SetRenderState(D3DRS_ALPHAFUNC, c.alphaFunc);
      device->SetRenderState(D3DRS_ALPHAREF, c.alphaRef);
      device->SetRenderState(D3DRS_SHADEMODE, c.shade);
      device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      device->SetVertexShader(kFvf2);
      // A strip of four vertices gives 4 - 2 = 2 triangles, and a list of six gives 6 / 3 = 2.
      UINT primitives = c.primitive == D3DPT_TRIANGLESTRIP ? static_cast<UINT>(c.vertices.size() - 2)
                                                           : static_cast<UINT>(c.vertices.size() / 3);
      ok = device->DrawPrimitiveUP(c.primitive, primitives, c.vertices.data(), sizeof(Vertex2)) == D3D_OK;
      // Read at once: the C library's copies behind us clear the halves themselves.
      upperHalvesAfterDraw = UpperHalvesInUse();
    }
    if (ok && device->CopyRects(level, nullptr, 0, image, nullptr) == D3D_OK &&
        image->LockRect(&locked, nullptr, 0) == D3D_OK) {
      for (int y = 0; y < c.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        // Rows are appended without the pitch's padding, so results compare byte for byte and a
        // byte offset converts straight to a pixel.
        result.insert(result.end(), row, row + static_cast<size_t>(c.width) * bytes);
      }
      image->UnlockRect();
    }
    // Runs after success and refusal alike. The shader, textures and target are unbound before
    // they are deleted or released, and the back buffer is set again before the loop drops the
    // reference taken above.
    device->SetPixelShader(0);
    if (shader != 0) device->DeletePixelShader(shader);
    for (int s = 0; s < 2; ++s) device->SetTexture(s, nullptr);
    if (backBuffer != nullptr) device->SetRenderTarget(backBuffer, nullptr);
    for (IUnknown* object : made) object->Release();
    return result;
  }
};

TEST_F(RasterConformanceTest, FastPathsDrawWhatTheGeneralPathDraws) {
  SeamGuard guard;
  const uint32_t first = EnvNumber("VELMORA_RASTER_FIRST_SEED", 1);
  const uint32_t count = EnvNumber("VELMORA_RASTER_SEEDS", 6000);
  // The counter keeps running across draws, so the figure that matters is the difference over this
  // test.
  uint64_t fastSpansBefore = seam::RasterFastSpanCount();
  int drawn = 0;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    Case c = MakeCase(seed);
    std::vector<uint8_t> background;
    std::vector<std::vector<uint32_t>> texels;
    MakeInputs(c, &background, &texels);

    // The same inputs are drawn three times: with the table off as the reference, then with the
    // table on and the wide loops on, then off. The rest of the state is set afresh inside Draw.
    seam::SetRasterFastPaths(false);
    std::vector<uint8_t> general = Draw(c, background, texels);
    seam::SetRasterFastPaths(true);
    seam::SetRasterWideVectors(true);
    std::vector<uint8_t> wide = Draw(c, background, texels);
    // Every AVX2 loop clears the upper halves on its way out, or all SSE code after it is slowed.
    if (upperHalvesAfterDraw.value_or(false)) FAIL() << "the wide loops left the upper halves dirty\n" << c.Describe();
    seam::SetRasterWideVectors(false);
    std::vector<uint8_t> narrow = Draw(c, background, texels);
    seam::SetRasterWideVectors(true);
    if (general.empty()) continue;  // a combination the device refuses
    ++drawn;
    // Going through pointers lets the message name the set of loops that differed by comparing
    // addresses.
    for (const auto* fast : {&wide, &narrow}) {
      if (*fast == general) continue;
      size_t at = 0;
      while (at < general.size() && at < fast->size() && (*fast)[at] == general[at]) ++at;
      int bytes = platform::d3d8::BytesPerPixel(c.target);
      // With a two-byte format and a width of 10, a first difference at byte 47 is pixel 23,
      // reported as (3, 2), byte 1.
      size_t pixel = at / bytes;
      FAIL() << (fast == &wide ? "wide" : "baseline") << " loops differ from the general path at pixel ("
             << pixel % c.width << ", " << pixel / c.width << "), byte " << at % bytes << ": "
             << (at < fast->size() ? int((*fast)[at]) : -1) << " against " << int(general[at]) << "\n"
             << c.Describe();
    }
  }
  // Refused cases are skipped above, so without this a device that refused nearly everything would
  // still pass.
  EXPECT_GT(drawn, static_cast<int>(count) / 2);
  // The cases reach the fast paths, or they would prove nothing.
  EXPECT_GT(seam::RasterFastSpanCount() - fastSpansBefore, static_cast<uint64_t>(count) * 4);
}

// 64-bit FNV-1a over every case's target, with its length, so a refused case counts too.
class DrawChecksum {
 public:
  void Add(const std::vector<uint8_t>& bytes) {
    const uint64_t size = bytes.size();
    // The length goes in first, low byte first, so an empty result still changes the hash, and
    // bytes cannot move from one case to the next unnoticed.
    for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(size >> (8 * i)));
    for (uint8_t b : bytes) Byte(b);
  }
  uint64_t Value() const { return m_Hash; }

 private:
  void Byte(uint8_t b) {
    m_Hash ^= b;
    // The product wraps modulo 2^64, as the hash requires; unsigned arithmetic makes that well
    // defined.
    m_Hash *= 0x100000001B3ull;
  }
  uint64_t m_Hash = 0xCBF29CE484222325ull;
};

// What the general path draws for a fixed range of seeds is pinned, so a fault that the fast
// paths share with it still shows; the fast paths give the same checksum. A deliberate change of
// the rasteriser's output changes the pinned figure with it.
TEST_F(RasterConformanceTest, TheGeneralPathDrawsThePinnedChecksumAndTheFastPathsTheSame) {
  SeamGuard guard;
  // Constants rather than the environment variables, because the pinned figure holds for exactly
  // these seeds.
  constexpr uint32_t kFirstSeed = 1, kSeeds = 3000;
  // It also moves when MakeCase or MakeInputs use their random numbers differently, even if the
  // rasteriser has not changed.
  constexpr uint64_t kPinned = 0x7C5D484007D0418Aull;
  DrawChecksum general, wide, narrow;
  for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeeds; ++seed) {
    Case c = MakeCase(seed);
    std::vector<uint8_t> background;
    std::vector<std::vector<uint32_t>> texels;
    MakeInputs(c, &background, &texels);
    seam::SetRasterFastPaths(false);
    // Nothing is skipped here: a refused case adds its zero length, so a change in what the device
    // accepts shows as well.
    general.Add(Draw(c, background, texels));
    seam::SetRasterFastPaths(true);
    seam::SetRasterWideVectors(true);
    wide.Add(Draw(c, background, texels));
    seam::SetRasterWideVectors(false);
    narrow.Add(Draw(c, background, texels));
    seam::SetRasterWideVectors(true);
  }
  // A mismatch prints the new value in hex, ready to be pinned when the change was intended.
  EXPECT_EQ(general.Value(), kPinned) << std::hex << "the general path now draws 0x" << general.Value();
  EXPECT_EQ(wide.Value(), general.Value()) << "wide loops";
  EXPECT_EQ(narrow.Value(), general.Value()) << "baseline loops";
}

// The engine's everyday draws go through the table, every span of them; with the table off,
// none does.
TEST_F(D3D8Test, EverydayDrawsTakeTheFastPaths) {
  SeamGuard guard;
  struct Row {
    const char* name;
    D3DFORMAT format;
    bool useAlpha;
    DWORD filter;
    // One colour per corner in strip order, so the alpha ramps, clear at entries 0 and 2, run from
    // left to right.
    uint32_t color[4];
    float scale;  // texels per pixel
  } rows[] = {
      {"opaque copy", D3DFMT_X8R8G8B8, false, D3DTEXF_POINT, {~0u, ~0u, ~0u, ~0u}, 1.0f},
      {"picture with alpha", D3DFMT_A8R8G8B8, true, D3DTEXF_POINT, {~0u, ~0u, ~0u, ~0u}, 1.0f},
      {"faded picture", D3DFMT_A8R8G8B8, true, D3DTEXF_POINT, {0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu}, 1.0f},
      {"faded opaque picture", D3DFMT_X8R8G8B8, true, D3DTEXF_POINT,
       {0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu}, 1.0f},
      {"alpha ramp", D3DFMT_X8R8G8B8, true, D3DTEXF_POINT, {0x00FFFFFFu, ~0u, 0x00FFFFFFu, ~0u}, 1.0f},
      {"alpha ramp over alpha", D3DFMT_A8R8G8B8, true, D3DTEXF_POINT, {0x00FFFFFFu, ~0u, 0x00FFFFFFu, ~0u}, 1.0f},
      {"bilinear stretch", D3DFMT_X8R8G8B8, true, D3DTEXF_LINEAR, {~0u, ~0u, ~0u, ~0u}, 0.5f},
      {"bilinear stretch with alpha", D3DFMT_A8R8G8B8, true, D3DTEXF_LINEAR, {~0u, ~0u, ~0u, ~0u}, 0.5f},
      {"bilinear shrink", D3DFMT_A8R8G8B8, true, D3DTEXF_LINEAR, {~0u, ~0u, ~0u, ~0u}, 1.5f},
      {"tinted picture", D3DFMT_A8R8G8B8, true, D3DTEXF_POINT, {0xFF8080FFu, 0xFF8080FFu, 0xFF8080FFu, 0xFF8080FFu}, 1.0f},
      {"16-bit picture", D3DFMT_R5G6B5, true, D3DTEXF_POINT, {~0u, ~0u, ~0u, ~0u}, 1.0f},
  };
  // The second pass with the table off shows that the counter answers to the table and does not
  // simply count rows.
  for (bool table : {true, false}) {
    seam::SetRasterFastPaths(table);
    for (const Row& row : rows) {
      IDirect3DTexture8* texture = MakeTexture(256, 128, row.format, Pattern);
      StandardStates(row.useAlpha);
      device->SetTexture(0, texture);
      // Both filters are set because the scales cover stretching and shrinking, and which of the
      // two applies depends on that.
      device->SetTextureStageState(0, D3DTSS_MINFILTER, row.filter);
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, row.filter);
      device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
      // At a scale of 0.5, u is 80/256 and v is 32/128. Even at 1.5 the quad needs 240 x 96
      // texels, which stays inside the 256 x 128 texture.
      const float w = 160, h = 64, u = w * row.scale / 256, v = h * row.scale / 128;
      TexVertex quad[4] = {{10 - 0.5f, 20 - 0.5f, 0, 1, row.color[0], 0, 0},
                           {10 + w - 0.5f, 20 - 0.5f, 0, 1, row.color[1], u, 0},
                           {10 - 0.5f, 20 + h - 0.5f, 0, 1, row.color[2], 0, v},
                           {10 + w - 0.5f, 20 + h - 0.5f, 0, 1, row.color[3], u, v}};
      device->SetVertexShader(kTexFvf);
      uint64_t before = seam::RasterFastSpanCount();
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexVertex)), D3D_OK);
      // The quad covers rows 20 to 83, so 64 spans are expected: one per row for the whole
      // rectangle, although the strip's two triangles meet along its diagonal.
      EXPECT_EQ(seam::RasterFastSpanCount() - before, table ? static_cast<uint64_t>(h) : 0u) << row.name;
    }
  }
}

}  // namespace
