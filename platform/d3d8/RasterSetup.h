// Set-up of the rasteriser: a triangle (or the screen-aligned rectangle of a two-triangle strip)
// snapped to 24.8 fixed point, culled by its winding, its attributes as planes over the screen,
// then walked in rows with Direct3D's pixel centres and top-left fill rule. Each row is handed on
// as spans; the planes answer what a span needs (texel coordinates, Gouraud colour).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Texture coordinate sets a vertex carries to the rasteriser.
constexpr int kTexCoordSets = 4;

// A vertex in screen space after vertex processing.
struct RasterVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u[kTexCoordSets], v[kTexCoordSets];
};

struct Plane {
  double a = 0, b = 0, c = 0;  // value = a x + b y + c
  double At(double x, double y) const { return a * x + b * y + c; }
};

// Texel coordinates (16.16) are kept within 2^14 texels either side, so they fit 32 bits.
constexpr int64_t kTexelLimit = int64_t(1) << 30;

// A 16.16 value rounded to the nearest, held within the texel limit; NaN gives 0.
inline int32_t ClampFixed(double v) {
  if (!(v == v)) return 0;
  if (v > static_cast<double>(kTexelLimit)) return static_cast<int32_t>(kTexelLimit);
  if (v < -static_cast<double>(kTexelLimit)) return static_cast<int32_t>(-kTexelLimit);
  return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);  // llround, without the library call
}

// The texel coordinates of a span without perspective: 16.16 start and step per pixel.
struct TexStep {
  int64_t u0 = 0, v0 = 0, du = 0, dv = 0;
  // Every coordinate of a span of n pixels lies within the texel limit, unclamped.
  bool Fits(int n) const {
    auto in = [](int64_t v) { return v > -kTexelLimit && v < kTexelLimit; };
    return in(u0) && in(v0) && in(u0 + du * n) && in(v0 + dv * n);
  }
};

// The texel coordinates of one coordinate set over a texture of one size, without perspective:
// what stays the same along a triangle's spans is worked out once, the start per span.
struct TexStepper {
  Plane u, v;
  double width = 0, height = 0;
  int64_t du = 0, dv = 0;
  TexStep At(int x, int y) const {
    TexStep s;
    double uu = u.At(x, y) * width, vv = v.At(x, y) * height;
    // The start is rounded to 1/256 texel so that exact texel centres survive float error.
    s.u0 = static_cast<int64_t>(ClampFixed(uu * 256.0)) * 256;
    s.v0 = static_cast<int64_t>(ClampFixed(vv * 256.0)) * 256;
    s.du = du;
    s.dv = dv;
    return s;
  }
};

// The 16.16 start (rounded by half a step, as the interpolation adds it) and step of a Gouraud
// channel along a span; narrow when every value of the span fits 32-bit arithmetic.
struct ColorStep {
  int32_t start = 0, step = 0;
  bool narrow = false;
};

class RasterSetup {
 public:
  // Receives the set-up triangle, then its spans.
  class Sink {
   public:
    virtual void Triangle() = 0;
    virtual void Span(int y, int x, int n) = 0;
    // The spans (y, x, n) for y in [top, bottom), in that order: a rectangle's rows.
    virtual void Rows(int top, int bottom, int x, int n) = 0;

   protected:
    ~Sink() = default;
  };

  void Begin(const RECT& clip, DWORD cullMode, DWORD shadeMode) {
    m_clip = clip;
    m_cullMode = cullMode;
    m_shadeMode = shadeMode;
  }

  // A triangle, or with v3 the axis-aligned rectangle of a two-triangle strip (the caller checks
  // that it is one). False when the rectangle is degenerate and its triangles must be drawn.
  bool Shape(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, const RasterVertex* v3,
             Sink& sink);

  // Per triangle, valid inside the sink's calls.
  bool Perspective() const { return m_perspective; }
  bool ConstColor() const { return m_constColor; }
  uint32_t ColorValue() const { return m_colorValue; }
  bool ColorOpaque() const { return m_colorOpaque; }
  bool ColorWhite() const { return m_colorWhite; }
  // How many texels of a texture of this size one pixel covers at most (squared), at the
  // triangle's centre: more than 1 minifies.
  double TexelScale(int coordIndex, int width, int height) const;
  // Texel coordinates of the span at (x, y), without perspective.
  TexStep Step(int coordIndex, int width, int height, int x, int y) const {
    return Stepper(coordIndex, width, height).At(x, y);
  }
  TexStepper Stepper(int coordIndex, int width, int height) const;
  // Texel coordinates of each pixel of the span, with perspective.
  void PerspectiveCoordinates(int coordIndex, int width, int height, int x, int y, int n, int32_t* us,
                              int32_t* vs) const;
  // Channel c (0 a, 1 r, 2 g, 3 b) of the Gouraud colour along the span at (x, y) of n pixels.
  ColorStep Color(int c, int x, int y, int n) const;

 private:
  RECT m_clip = {0, 0, 0, 0};
  DWORD m_cullMode = D3DCULL_CCW;
  DWORD m_shadeMode = D3DSHADE_GOURAUD;
  bool m_perspective = false;
  Plane m_q, m_tu[kTexCoordSets], m_tv[kTexCoordSets], m_col[4];  // col: a, r, g, b
  double m_cx = 0, m_cy = 0;              // centre of the triangle
  bool m_constColor = false;
  uint32_t m_colorValue = 0;
  bool m_colorOpaque = false;
  bool m_colorWhite = false;
};

}  // namespace platform::d3d8
