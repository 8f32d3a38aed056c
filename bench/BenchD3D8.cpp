// The software Direct3D device on full-screen (800 x 600) draws of the kinds the game makes
// every frame, each against pixman compositing the same picture in this process and against a
// plain copy of the frame. Every round times the device's draw, the same draw through the
// general path alone (the fast-path table off), pixman's and the copy, one after another in a
// rotating order, so that all four see the same machine; the counters are medians over the
// rounds: milliseconds, and the ratios of each round's times: the device's over pixman's
// (vs_pixman) and over the copy's (vs_memcpy), and the general path's over the device's
// (general_vs_fast).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include <time.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "platform/d3d8/FastPathTable.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/d3d8.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kRounds = 31;
constexpr int kRepeats = 4;  // draws per timing

struct Vertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Pixels of a picture, and the same as pixman wants them (alpha premultiplied).
struct Picture {
  int width = 0, height = 0;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> premultiplied;
  IDirect3DTexture8* texture = nullptr;
  pixman_image_t* image = nullptr;
};

uint32_t Premultiply(uint32_t c) {
  uint32_t a = c >> 24;
  auto ch = [&](int shift) { return (((c >> shift) & 255u) * a + 127) / 255 << shift; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

// Random colours; alpha random, opaque, or a sprite's (clear around opaque shapes with soft edges).
enum class Alpha { Random, Opaque, Sprite };

struct Scene {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  Picture opaque, picture, sprite, small, smallOpaque;
  std::vector<uint32_t> target;  // pixman's destination
  pixman_image_t* destination = nullptr;
  std::vector<uint8_t> ramp;  // a8 mask: alpha across the screen
  pixman_image_t* rampMask = nullptr;
  std::vector<uint32_t> copyFrom, copyTo;

  Scene() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x1000),
                      D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &device);
    std::mt19937 random(7);
    Make(opaque, kWidth, kHeight, D3DFMT_X8R8G8B8, Alpha::Opaque, random);
    Make(picture, kWidth, kHeight, D3DFMT_A8R8G8B8, Alpha::Random, random);
    Make(sprite, kWidth, kHeight, D3DFMT_A8R8G8B8, Alpha::Sprite, random);
    Make(small, 400, 300, D3DFMT_A8R8G8B8, Alpha::Random, random);
    Make(smallOpaque, 400, 300, D3DFMT_X8R8G8B8, Alpha::Opaque, random);
    target.assign(kWidth * kHeight, 0xFF204060u);
    destination = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    ramp.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ramp[y * kWidth + x] = static_cast<uint8_t>(0x20 + (0xDF * (x + y)) / (kWidth + kHeight));
    rampMask = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(ramp.data()), kWidth);
    copyFrom.assign(kWidth * kHeight, 0x12345678u);
    copyTo.assign(kWidth * kHeight, 0);
  }

  void Make(Picture& p, int w, int h, D3DFORMAT format, Alpha alpha, std::mt19937& random) {
    p.width = w;
    p.height = h;
    p.format = format;
    p.pixels.resize(static_cast<size_t>(w) * h);
    // Sprites: a few ellipses, opaque inside, a two-pixel soft edge, clear outside (about 41%
    // opaque and 58% clear over the whole picture).
    struct Blob {
      float cx, cy, rx, ry;
    } blobs[] = {{170, 300, 102, 218}, {400, 330, 94, 208}, {630, 280, 104, 225}};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t a = random() >> 24;
        if (alpha == Alpha::Opaque) a = 255;
        if (alpha == Alpha::Sprite) {
          float inside = -1e9f;
          for (const Blob& b : blobs) {
            float dx = (x - b.cx) / b.rx, dy = (y - b.cy) / b.ry;
            inside = std::max(inside, (1.0f - std::sqrt(dx * dx + dy * dy)) * std::min(b.rx, b.ry) / 2.0f);
          }
          a = static_cast<uint32_t>(std::clamp(inside * 255.0f, 0.0f, 255.0f));
        }
        p.pixels[static_cast<size_t>(y) * w + x] = (a << 24) | (random() & 0xFFFFFFu);
      }
    device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &p.texture);
    D3DLOCKED_RECT locked;
    p.texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &p.pixels[static_cast<size_t>(y) * w], w * 4);
    p.texture->UnlockRect(0);
    p.premultiplied.resize(p.pixels.size());
    std::transform(p.pixels.begin(), p.pixels.end(), p.premultiplied.begin(),
                   format == D3DFMT_X8R8G8B8 ? [](uint32_t c) { return c | 0xFF000000u; } : &Premultiply);
    p.image = pixman_image_create_bits(format == D3DFMT_X8R8G8B8 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h,
                                       p.premultiplied.data(), w * 4);
  }

  // The engine's standard textured draw.
  void States(IDirect3DTexture8* texture, bool useAlpha, DWORD filter, bool blend = true) {
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, useAlpha ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, useAlpha ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetVertexShader(kFvf);
  }

  void Quad(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    Vertex v[4] = {{-0.5f, -0.5f, 0, 1, c0, 0, 0},
                   {kWidth - 0.5f, -0.5f, 0, 1, c1, 1, 0},
                   {-0.5f, kHeight - 0.5f, 0, 1, c2, 0, 1},
                   {kWidth - 0.5f, kHeight - 0.5f, 0, 1, c3, 1, 1}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  }

  // The screen turned by 30 degrees about its centre, scaled by 1.6 so that it still covers it.
  static constexpr float kAngle = 0.5235988f, kScale = 1.6f;
  void TurnedQuad() {
    float c = std::cos(kAngle) * kScale, sn = std::sin(kAngle) * kScale;
    auto corner = [&](float x, float y, float u, float v) {
      float dx = x - kWidth / 2.0f, dy = y - kHeight / 2.0f;
      return Vertex{kWidth / 2.0f + dx * c - dy * sn - 0.5f, kHeight / 2.0f + dx * sn + dy * c - 0.5f, 0, 1,
                    0xFFFFFFFF, u, v};
    };
    Vertex v[4] = {corner(0, 0, 0, 0), corner(kWidth, 0, 1, 0), corner(0, kHeight, 0, 1),
                   corner(kWidth, kHeight, 1, 1)};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  }

  // pixman's source: picture p scaled to the screen, or turned as TurnedQuad turns it.
  void Transform(Picture& p, pixman_filter_t filter, bool turned) {
    pixman_f_transform f;
    if (turned) {
      // Screen to picture: about the centre, back by the angle, down by the scale.
      pixman_f_transform_init_translate(&f, -kWidth / 2.0, -kHeight / 2.0);
      pixman_f_transform_rotate(&f, nullptr, std::cos(-kAngle), std::sin(-kAngle));
      pixman_f_transform_scale(&f, nullptr, 1.0 / kScale, 1.0 / kScale);
      pixman_f_transform_translate(&f, nullptr, kWidth / 2.0, kHeight / 2.0);
    } else {
      pixman_f_transform_init_scale(&f, static_cast<double>(p.width) / kWidth, static_cast<double>(p.height) / kHeight);
    }
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(p.image, &t);
    pixman_image_set_filter(p.image, filter, nullptr, 0);
    pixman_image_set_repeat(p.image, PIXMAN_REPEAT_PAD);
  }
  void Untransform(Picture& p) {
    pixman_image_set_transform(p.image, nullptr);
    pixman_image_set_filter(p.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(p.image, PIXMAN_REPEAT_NONE);
  }
  void Composite(pixman_op_t op, Picture& p, pixman_image_t* mask = nullptr) {
    pixman_image_composite32(op, p.image, mask, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

// Whether the upper halves of the vector registers are in use (XGETBV with ECX = 1), where the
// processor can say.
#if defined(__x86_64__)
__attribute__((target("xsave"))) std::optional<bool> UpperHalvesInUse() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid_count(0xD, 1, &a, &b, &c, &d) == 0 || (a & 4u) == 0) return std::nullopt;
  return (_xgetbv(1) & 4u) != 0;
}
#else
std::optional<bool> UpperHalvesInUse() { return std::nullopt; }
#endif

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One case: the device's draw (states already set), pixman's, in rounds with the general path
// and the copy.
void Compare(benchmark::State& state, const std::function<void()>& draw, const std::function<void()>& reference,
             bool hasGeneral = true) {
  Scene& s = GetScene();
  // <chrono> does not build with the Shift-JIS literals; the monotonic clock serves.
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  auto time = [&](const std::function<void()>& fn) {
    double start = now();
    for (int i = 0; i < kRepeats; ++i) fn();
    return (now() - start) / kRepeats;
  };
  auto general = [&] {
    platform::d3d8::testing::SetRasterFastPaths(false);
    draw();
    platform::d3d8::testing::SetRasterFastPaths(true);
  };
  auto copy = [&] {
    std::memcpy(s.copyTo.data(), s.copyFrom.data(), s.copyFrom.size() * 4);
    benchmark::ClobberMemory();
  };
  const std::function<void()> ops[4] = {draw, reference, general, copy};
  std::vector<double> samples[4];
  draw();  // warm
  reference();
  int round = 0;
  for (auto _ : state) {
    double seconds[4] = {};
    for (int k = 0; k < 4; ++k) {
      int which = (round + k) % 4;
      if (which == 2 && !hasGeneral) continue;
      seconds[which] = time(ops[which]);
    }
    for (int k = 0; k < 4; ++k) samples[k].push_back(seconds[k]);
    state.SetIterationTime(seconds[0]);
    ++round;
  }
  // Ratios round by round, so that each compares times taken under the same load.
  auto ratio = [&](int a, int b) {
    std::vector<double> r;
    for (size_t k = 0; k < samples[a].size(); ++k) r.push_back(samples[a][k] / samples[b][k]);
    return Median(r);
  };
  state.counters["ms"] = Median(samples[0]) * 1e3;
  state.counters["pixman_ms"] = Median(samples[1]) * 1e3;
  state.counters["memcpy_ms"] = Median(samples[3]) * 1e3;
  state.counters["vs_pixman"] = ratio(0, 1);
  state.counters["vs_memcpy"] = ratio(0, 3);
  if (hasGeneral) {
    state.counters["general_ms"] = Median(samples[2]) * 1e3;
    state.counters["general_vs_fast"] = ratio(2, 0);
  }
}

void BM_OpaqueCopy(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.opaque.texture, false, D3DTEXF_POINT);
  s.Untransform(s.opaque);
  Compare(state, [&] { s.Quad(~0u, ~0u, ~0u, ~0u); }, [&] { s.Composite(PIXMAN_OP_SRC, s.opaque); });
}

void BM_OpaqueCopyArgb(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture.texture, true, D3DTEXF_POINT, false);
  s.Untransform(s.picture);
  Compare(state, [&] { s.Quad(~0u, ~0u, ~0u, ~0u); }, [&] { s.Composite(PIXMAN_OP_SRC, s.picture); });
}

void BM_AlphaBlended(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture.texture, true, D3DTEXF_POINT);
  s.Untransform(s.picture);
  Compare(state, [&] { s.Quad(~0u, ~0u, ~0u, ~0u); }, [&] { s.Composite(PIXMAN_OP_OVER, s.picture); });
}

void BM_SpriteBlended(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.sprite.texture, true, D3DTEXF_POINT);
  s.Untransform(s.sprite);
  Compare(state, [&] { s.Quad(~0u, ~0u, ~0u, ~0u); }, [&] { s.Composite(PIXMAN_OP_OVER, s.sprite); });
}

void Faded(benchmark::State& state, Picture& p) {
  Scene& s = GetScene();
  s.States(p.texture, true, D3DTEXF_POINT);
  s.Untransform(p);
  pixman_color_t half = {0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  const uint32_t c = 0x80FFFFFFu;
  Compare(state, [&] { s.Quad(c, c, c, c); }, [&] { s.Composite(PIXMAN_OP_OVER, p, mask); });
  pixman_image_unref(mask);
}
void BM_FadedPicture(benchmark::State& state) { Faded(state, GetScene().picture); }
void BM_FadedOpaquePicture(benchmark::State& state) { Faded(state, GetScene().opaque); }

void BM_FadedPerVertexAlpha(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture.texture, true, D3DTEXF_POINT);
  s.Untransform(s.picture);
  Compare(state, [&] { s.Quad(0x20FFFFFF, 0x80FFFFFF, 0xC0FFFFFF, 0xFFFFFFFF); },
          [&] { s.Composite(PIXMAN_OP_OVER, s.picture, s.rampMask); });
}

void BM_BilinearStretchOpaque(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.smallOpaque.texture, true, D3DTEXF_LINEAR);
  s.Transform(s.smallOpaque, PIXMAN_FILTER_BILINEAR, false);
  Compare(state, [&] { s.Quad(~0u, ~0u, ~0u, ~0u); }, [&] { s.Composite(PIXMAN_OP_SRC, s.smallOpaque); });
}

void BM_BilinearStretchBlended(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.small.texture, true, D3DTEXF_LINEAR);
  s.Transform(s.small, PIXMAN_FILTER_BILINEAR, false);
  Compare(state, [&] { s.Quad(~0u, ~0u, ~0u, ~0u); }, [&] { s.Composite(PIXMAN_OP_OVER, s.small); });
}

void Turned(benchmark::State& state, DWORD filter, pixman_filter_t pixmanFilter) {
  Scene& s = GetScene();
  s.States(s.picture.texture, true, filter);
  s.Transform(s.picture, pixmanFilter, true);
  Compare(state, [&] { s.TurnedQuad(); }, [&] { s.Composite(PIXMAN_OP_OVER, s.picture); });
  s.Untransform(s.picture);
}
void BM_TurnedPoint(benchmark::State& state) { Turned(state, D3DTEXF_POINT, PIXMAN_FILTER_NEAREST); }
void BM_TurnedBilinear(benchmark::State& state) { Turned(state, D3DTEXF_LINEAR, PIXMAN_FILTER_BILINEAR); }

void BM_Clear(benchmark::State& state) {
  Scene& s = GetScene();
  Compare(
      state, [&] { s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); },
      [&] { pixman_fill(s.target.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF000000u); }, false);
}

// pixman's plain blend of a full-screen picture timed right after one of the device's draws: after
// a bilinear stretch (the AVX2 loops) against after an opaque copy, in alternating rounds. A
// routine that leaves the upper halves of the vector registers dirty makes every SSE instruction
// after it pay, pixman's included: the ratio (after_bilinear_vs_after_copy) shows it (goal within 1.1).
void BM_BlendAfterBilinear(benchmark::State& state) {
  Scene& s = GetScene();
  s.Transform(s.smallOpaque, PIXMAN_FILTER_BILINEAR, false);
  s.Untransform(s.picture);
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  int dirty = 0;
  auto blendAfter = [&](bool bilinear) {
    if (bilinear) s.States(s.smallOpaque.texture, true, D3DTEXF_LINEAR, false);
    else s.States(s.opaque.texture, false, D3DTEXF_POINT, false);
    s.Quad(~0u, ~0u, ~0u, ~0u);
    if (bilinear) dirty += UpperHalvesInUse().value_or(false) ? 1 : 0;
    double start = now();
    for (int i = 0; i < kRepeats; ++i) s.Composite(PIXMAN_OP_OVER, s.picture);
    return (now() - start) / kRepeats;
  };
  blendAfter(true);  // warm
  dirty = 0;
  std::vector<double> afterBilinear, afterCopy, ratios;
  int round = 0;
  for (auto _ : state) {
    bool bilinearFirst = (round++ % 2) == 0;
    double first = blendAfter(bilinearFirst), second = blendAfter(!bilinearFirst);
    double b = bilinearFirst ? first : second, c = bilinearFirst ? second : first;
    afterBilinear.push_back(b);
    afterCopy.push_back(c);
    ratios.push_back(b / c);
    state.SetIterationTime(b);
  }
  state.counters["after_bilinear_ms"] = Median(afterBilinear) * 1e3;
  state.counters["after_copy_ms"] = Median(afterCopy) * 1e3;
  state.counters["after_bilinear_vs_after_copy"] = Median(ratios);
  // Where the processor reports it: the share of bilinear draws that left the upper halves dirty.
  if (UpperHalvesInUse().has_value()) state.counters["dirty_after_bilinear"] = dirty / static_cast<double>(round);
}

#define VELMORA_CASE(name) BENCHMARK(name)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond)
VELMORA_CASE(BM_OpaqueCopy);
VELMORA_CASE(BM_OpaqueCopyArgb);
VELMORA_CASE(BM_AlphaBlended);
VELMORA_CASE(BM_SpriteBlended);
VELMORA_CASE(BM_FadedPicture);
VELMORA_CASE(BM_FadedOpaquePicture);
VELMORA_CASE(BM_FadedPerVertexAlpha);
VELMORA_CASE(BM_BilinearStretchOpaque);
VELMORA_CASE(BM_BilinearStretchBlended);
VELMORA_CASE(BM_TurnedPoint);
VELMORA_CASE(BM_TurnedBilinear);
VELMORA_CASE(BM_Clear);
// Many rounds: the ratio compares two like times, so only its median over a long run holds on a
// loaded machine.
BENCHMARK(BM_BlendAfterBilinear)->Iterations(301)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
