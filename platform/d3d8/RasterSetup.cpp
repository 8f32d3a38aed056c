/*
 * Turns three vertices, or the corners of an axis-aligned rectangle, into clipped pixel spans for
 * a sink, and into planes from which the other methods work out texture coordinates and colours.
 * Shape runs first: it snaps positions to 1/256 pixel, culls, fills the planes and then calls the
 * sink. TexelScale, Stepper, PerspectiveCoordinates and Color only read what Shape stored, so
 * their answers belong to the last triangle that got that far.
 */
#include "platform/d3d8/RasterSetup.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/RasterSpan.h"

namespace platform::d3d8 {
namespace {

// Vertex positions are clamped to this many pixels so that the 24.8 edge products fit 64 bits.
constexpr double kCoordLimit = 4.0e6;

// Rounds towards positive infinity by negating twice: 257 / 256 gives -FloorDiv(-257, 256) = 2.
int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  return -FloorDiv(-a, b);
}

int64_t Snap(float f) {
  double d = std::clamp(static_cast<double>(f), -kCoordLimit, kCoordLimit);
  return static_cast<int64_t>(std::llround(d * 256.0));
}

}  // namespace

// False means nothing was drawn: a vertex was not finite, or a rectangle's first three corners
// have no area. A culled, fully clipped or zero-area triangle returns true. Of v3 only the
// position is used.
bool RasterSetup::Shape(const RasterVertex& v0, const RasterVertex& v1In, const RasterVertex& v2In,
                        const RasterVertex* v3, Sink& sink) {
  auto bad = [](const RasterVertex& v) { return !std::isfinite(v.x) || !std::isfinite(v.y); };
  if (bad(v0) || bad(v1In) || bad(v2In)) return false;
  const RasterVertex* pv[3] = {&v0, &v1In, &v2In};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = Snap(pv[i]->x);
    Y[i] = Snap(pv[i]->y);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return v3 == nullptr;
  // Positive area is clockwise on screen (y grows downwards).
  if (area > 0 && m_cullMode == D3DCULL_CW) return true;
  if (area < 0 && m_cullMode == D3DCULL_CCW) return true;
  // Swapping two vertices makes the area positive, so the edge tests below can take positive as
  // inside. Vertex 0 stays in place.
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
  // The area in square pixels; it cannot be zero, since the integer area was tested over the same
  // snapped positions.
  double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  double inv = 1.0 / det;
  auto plane = [&](double f0, double f1, double f2) {
    Plane p;
    p.a = ((f1 - f0) * (y[2] - y[0]) - (f2 - f0) * (y[1] - y[0])) * inv;
    p.b = ((f2 - f0) * (x[1] - x[0]) - (f1 - f0) * (x[2] - x[0])) * inv;
    p.c = f0 - p.a * x[0] - p.b * y[0];
    return p;
  };
  // With equal rhw every weight is 1, so m_q is the constant 1 and u and v are linear on screen.
  // Otherwise u * rhw and v * rhw are the linear quantities, and dividing by m_q recovers u and v.
  m_perspective = !(pv[0]->rhw == pv[1]->rhw && pv[1]->rhw == pv[2]->rhw);
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = m_perspective ? static_cast<double>(pv[i]->rhw) : 1.0;
  m_q = plane(w[0], w[1], w[2]);
  for (int k = 0; k < kTexCoordSets; ++k) {
    m_tu[k] = plane(pv[0]->u[k] * w[0], pv[1]->u[k] * w[1], pv[2]->u[k] * w[2]);
    m_tv[k] = plane(pv[0]->v[k] * w[0], pv[1]->v[k] * w[1], pv[2]->v[k] * w[2]);
  }
  // Flat shading takes the colour of the triangle's first vertex, as given.
  m_constColor = m_shadeMode == D3DSHADE_FLAT ||
                 (pv[0]->diffuse == pv[1]->diffuse && pv[1]->diffuse == pv[2]->diffuse);
  m_colorValue = v0.diffuse;
  // The AND keeps a byte at 255 only when all three vertices have 255 there.
  uint32_t all = pv[0]->diffuse & pv[1]->diffuse & pv[2]->diffuse;
  m_colorOpaque = m_constColor ? (m_colorValue >> 24) == 255u : (all >> 24) == 255u;
  m_colorWhite = m_constColor ? (m_colorValue & 0xFFFFFFu) == 0xFFFFFFu : (all & 0xFFFFFFu) == 0xFFFFFFu;
  if (!m_constColor) {
    for (int c = 0; c < 4; ++c) {
      int shift = 24 - c * 8;
      m_col[c] = plane((pv[0]->diffuse >> shift) & 255u, (pv[1]->diffuse >> shift) & 255u,
                       (pv[2]->diffuse >> shift) & 255u);
    }
  }
  m_cx = (x[0] + x[1] + x[2]) / 3.0;
  m_cy = (y[0] + y[1] + y[2]) / 3.0;
  // Called once the planes and flags are set and before any rows or spans, even if clipping then
  // leaves no pixels.
  sink.Triangle();

  if (v3 != nullptr) {
    // An axis-aligned rectangle: the two triangles of its strip cover [left, right) x [top, bottom)
    // of the snapped corners, the shared diagonal once.
    int64_t X3 = Snap(v3->x), Y3 = Snap(v3->y);
    int64_t x0 = std::min({X[0], X[1], X[2], X3}), x1 = std::max({X[0], X[1], X[2], X3});
    int64_t y0 = std::min({Y[0], Y[1], Y[2], Y3}), y1 = std::max({Y[0], Y[1], Y[2], Y3});
    // Pixel centres lie on whole coordinates. Edges at 2.5 and 5.0 snap to 640 and 1280, giving
    // left 3 and right 5, so pixels 3 and 4 are covered.
    int64_t left = std::max<int64_t>(m_clip.left, CeilDiv(x0, 256));
    int64_t right = std::min<int64_t>(m_clip.right, CeilDiv(x1, 256));
    int64_t top = std::max<int64_t>(m_clip.top, CeilDiv(y0, 256));
    int64_t bottom = std::min<int64_t>(m_clip.bottom, CeilDiv(y1, 256));
    if (top >= bottom || left >= right) return true;
    if (right - left <= kMaxSpan) {
      sink.Rows(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left), static_cast<int>(right - left));
      return true;
    }
    for (int64_t py = top; py < bottom; ++py)
      for (int64_t px = left; px < right; px += kMaxSpan)
        sink.Span(static_cast<int>(py), static_cast<int>(px),
                  static_cast<int>(std::min<int64_t>(kMaxSpan, right - px)));
    return true;
  }

  // Rows: pixel (px, py) is inside when every edge function is positive, or zero on a top or
  // left edge.
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  int64_t rowStart = std::max<int64_t>(m_clip.top, CeilDiv(minY, 256));
  int64_t rowEnd = std::min<int64_t>(m_clip.bottom - 1, FloorDiv(maxY, 256));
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
    // With clockwise order on screen, left edges run upwards and top edges run rightwards.
    // Counting only these as inside gives a pixel centre on an edge shared by two triangles to
    // just one of them.
    edges[e].inclusive = edges[e].dy < 0 || (edges[e].dy == 0 && edges[e].dx > 0);
  }
  for (int64_t py = rowStart; py <= rowEnd; ++py) {
    int64_t left = m_clip.left, right = m_clip.right;  // [left, right)
    bool empty = false;
    for (const Edge& e : edges) {
      // E(px) = dx * (256 py - ya) - dy * (256 px - xa) = A px + B
      int64_t A = -e.dy * 256;
      int64_t B = e.dx * (py * 256 - e.ya) + e.dy * e.xa;
      // A horizontal edge has the same sign along the whole row, so it accepts or rejects the row
      // outright.
      if (A == 0) {
        if (!(B > 0 || (e.inclusive && B == 0))) empty = true;
      } else if (A > 0) {
        int64_t lo = e.inclusive ? CeilDiv(-B, A) : FloorDiv(-B, A) + 1;
        left = std::max(left, lo);
      } else {
        // A one-pixel-high edge running down at x = 5 has A = -65536 and B = 327680, so hi is 5
        // and pixel 4 is the last one inside.
        int64_t hi = e.inclusive ? FloorDiv(B, -A) + 1 : CeilDiv(B, -A);
        right = std::min(right, hi);
      }
      if (empty) break;
    }
    if (empty || left >= right) continue;
    for (int64_t x0 = left; x0 < right; x0 += kMaxSpan) {
      int n = static_cast<int>(std::min<int64_t>(kMaxSpan, right - x0));
      sink.Span(static_cast<int>(py), static_cast<int>(x0), n);
    }
  }
  return true;
}

// Applies the quotient rule at the centroid and returns the larger squared texel distance for one
// pixel step across or down; two texels per pixel gives 4.
double RasterSetup::TexelScale(int k, int width, int height) const {
  double qc = m_q.At(m_cx, m_cy);
  if (qc == 0) qc = 1;
  double uc = m_tu[k].At(m_cx, m_cy) / qc, vc = m_tv[k].At(m_cx, m_cy) / qc;
  double dudx = (m_tu[k].a - uc * m_q.a) / qc * width, dudy = (m_tu[k].b - uc * m_q.b) / qc * width;
  double dvdx = (m_tv[k].a - vc * m_q.a) / qc * height, dvdy = (m_tv[k].b - vc * m_q.b) / qc * height;
  return std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
}

// The steps ignore m_q, so they hold only for triangles without perspective. A 64-texel texture
// spread once over 128 pixels gives du = 32768, half a texel.
TexStepper RasterSetup::Stepper(int k, int width, int height) const {
  TexStepper t;
  t.u = m_tu[k];
  t.v = m_tv[k];
  t.width = width;
  t.height = height;
  t.du = ClampFixed(m_tu[k].a * width * 65536.0);
  t.dv = ClampFixed(m_tv[k].a * height * 65536.0);
  return t;
}

void RasterSetup::PerspectiveCoordinates(int k, int width, int height, int x, int y, int n, int32_t* us,
                                         int32_t* vs) const {
  // Each pixel is evaluated from the planes afresh, so no stepping error builds up along the span.
  for (int i = 0; i < n; ++i) {
    double px = x + i;
    double qq = m_q.At(px, y);
    if (qq == 0) qq = 1e-30;
    us[i] = ClampFixed(m_tu[k].At(px, y) / qq * width * 65536.0);
    vs[i] = ClampFixed(m_tv[k].At(px, y) / qq * height * 65536.0);
  }
}

// Valid only when m_constColor is false, because Shape leaves m_col untouched otherwise.
ColorStep RasterSetup::Color(int c, int x, int y, int n) const {
  ColorStep s;
  int32_t start = ClampFixed(m_col[c].At(x, y) * 65536.0);
  s.step = ClampFixed(std::clamp(m_col[c].a * 65536.0, -16777216.0, 16777216.0));
  int64_t last = static_cast<int64_t>(start) + static_cast<int64_t>(s.step) * n;
  // The channel changes linearly, so checking both ends bounds every value between them.
  s.narrow = last > -(int64_t(1) << 30) && last < (int64_t(1) << 30) && start > -(1 << 30) && start < (1 << 30);
  // Adding half makes a later shift by 16 round to nearest: 127.6 becomes 128.1 and yields 128.
  s.start = start + 32768;
  return s;
}

}  // namespace platform::d3d8
