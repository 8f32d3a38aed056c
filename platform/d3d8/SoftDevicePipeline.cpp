// The software device's vertex pipeline: vertices fetched from user memory or the stream,
// transformed, clipped against the near plane and handed to the rasteriser.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/SoftDevice.h"
#include "platform/d3d8/SoftSurface.h"
#include "platform/d3d8/SoftTexture.h"
#include "platform/d3d8/SoftVertexBuffer.h"
#include "platform/d3d8/VertexFormat.h"

namespace platform::d3d8 {
namespace {

// Points are row vectors, so the product applies a first and then b. Swapping the arguments would
// change the order of the transforms.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Four triangles need 12 vertices as a list but 6 as a strip or fan, where each triangle after the
// first adds one. Point and line types give -1, which the callers refuse.
int VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_TRIANGLELIST: return static_cast<int>(primitives * 3);
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return static_cast<int>(primitives + 2);
    default: return -1;
  }
}

// Vertex data may have any alignment, so the bytes are copied instead of reading through a cast
// pointer.
float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  int count = VertexCount(type, primitiveCount);
  // Checked before the stream is released, so a call refused here leaves the binding as it was.
  if (vertexData == nullptr || primitiveCount == 0 || count < 0) return D3DERR_INVALIDCALL;
  // Drawing from user memory unbinds the stream, as Direct3D does.
  if (m_stream != nullptr) m_stream->Release();
  m_stream = nullptr;
  m_streamStride = 0;
  return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData), stride, static_cast<UINT>(count),
              nullptr, 0, 0);
}

// Transforms just the vertices from minIndex to minIndex + vertexCount - 1, not the whole array.
// The indices are checked against that range first, because Draw looks vertices up without a check
// of its own.
HRESULT SoftDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  int count = VertexCount(type, primitiveCount);
  if (vertexData == nullptr || indexData == nullptr || primitiveCount == 0 || vertexCount == 0 || count < 0)
    return D3DERR_INVALIDCALL;
  // 0 marks a format that is neither of the two index formats and is refused on the next line.
  int indexSize = indexFormat == D3DFMT_INDEX16 ? 2 : (indexFormat == D3DFMT_INDEX32 ? 4 : 0);
  if (indexSize == 0) return D3DERR_INVALIDCALL;
  // Every index must name one of the vertices given.
  for (int i = 0; i < count; ++i) {
    uint32_t index = indexSize == 2 ? static_cast<const uint16_t*>(indexData)[i]
                                    : static_cast<const uint32_t*>(indexData)[i];
    // The first test keeps the unsigned subtraction from wrapping. With minIndex 10 and
    // vertexCount 4, indices 10 to 13 pass, while 14 fails because 14 - 10 is not below 4.
    if (index < minIndex || index - minIndex >= vertexCount) return D3DERR_INVALIDCALL;
  }
  if (m_stream != nullptr) m_stream->Release();
  m_stream = nullptr;
  m_streamStride = 0;
  // The pointer moves to vertex minIndex, so that vertex becomes entry 0 of m_vertices: minIndex
  // 10 with a stride of 24 starts 240 bytes in. Passing minIndex as indexBase lets Draw undo the
  // shift for each index.
  return Draw(type, primitiveCount, static_cast<const uint8_t*>(vertexData) + static_cast<size_t>(minIndex) * stride,
              stride, vertexCount, indexData, indexSize, minIndex);
}

HRESULT SoftDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  int count = VertexCount(type, primitiveCount);
  // A locked buffer is refused because its contents may still be in the middle of being written.
  if (m_stream == nullptr || primitiveCount == 0 || count < 0 || m_stream->IsLocked()) return D3DERR_INVALIDCALL;
  // Worked out in 64 bits, since a 32-bit product could wrap to a small number and pass the test.
  // Start 4 with 6 vertices of 32 bytes ends at 320, which a buffer of exactly 320 bytes still
  // allows.
  uint64_t end = (static_cast<uint64_t>(startVertex) + static_cast<uint64_t>(count)) * m_streamStride;
  if (end > m_stream->Length()) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, m_stream->Data() + static_cast<size_t>(startVertex) * m_streamStride,
              m_streamStride, static_cast<UINT>(count), nullptr, 0, 0);
}

HRESULT SoftDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride,
                         UINT vertexCount, const void* indices, int indexSize, UINT indexBase) {
  FvfLayout layout;
  // A stride below the format's size would make fetches run into the next vertex or past the last;
  // a larger one just skips the extra bytes. This comes before the loss test, so a bad format
  // fails on a lost device too.
  if (m_fvf == 0 || !DecodeFvf(m_fvf, layout) || stride < layout.size) return D3DERR_INVALIDCALL;
  if (m_lost) return D3D_OK;  // a lost device draws nothing, silently
  DrawSetup setup;
  if (!BuildSetup(setup)) return D3D_OK;
  // Begin hands the setup to the rasteriser before any quad or triangle. If it answers false, the
  // draw ends with success and no vertex is processed.
  if (!m_raster.Begin(setup)) return D3D_OK;
  m_transformed = layout.transformed;
  if (!m_transformed) {
    // Combined once per draw, so each vertex goes through one matrix instead of three.
    m_combined = Multiply(Multiply(m_world[0], m_view), m_projection);
  }
  // The whole range is transformed before any triangle is built, so a vertex shared by several
  // triangles is transformed once.
  ProcessVertices(vertices, stride, vertexCount);

  // Turns a position in the primitive's sequence into a transformed vertex. With indexBase 10 and
  // indices 10, 12, 11, position 1 reads index 12 and gives m_vertices[2]. The references stay
  // good because m_vertices is not resized until a later draw.
  auto vertexAt = [&](UINT i) -> const ClipVertex& {
    if (indices == nullptr) return m_vertices[i];
    uint32_t index = indexSize == 2 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    return m_vertices[index - indexBase];
  };
  // A screen-aligned quad is shaded in whole rows.
  if (m_transformed && type == D3DPT_TRIANGLESTRIP && primitiveCount == 2 &&
      m_raster.DrawQuad(Project(vertexAt(0)), Project(vertexAt(1)), Project(vertexAt(2)), Project(vertexAt(3))))
    return D3D_OK;
  // Flat shading colours triangle i by one vertex: the first of a list's triangle, vertex i of a
  // strip, vertex i + 1 of a fan; given to all three, it survives the winding swap and clipping.
  bool flat = setup.shadeMode == D3DSHADE_FLAT;
  // Flat shading works on copies, because neighbouring triangles share the entries of m_vertices
  // and still need their own colours.
  auto emit = [&](const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ClipVertex& provoking) {
    if (!flat) return EmitTriangle(a, b, c);
    ClipVertex fa = a, fb = b, fc = c;
    fa.diffuse = fb.diffuse = fc.diffuse = provoking.diffuse;
    EmitTriangle(fa, fb, fc);
  };
  for (UINT p = 0; p < primitiveCount; ++p) {
    switch (type) {
      case D3DPT_TRIANGLELIST:
        // Triangle p owns three vertices outright: p = 2 uses 6, 7 and 8.
        emit(vertexAt(3 * p), vertexAt(3 * p + 1), vertexAt(3 * p + 2), vertexAt(3 * p));
        break;
      case D3DPT_TRIANGLESTRIP:
        // Odd triangles of a strip swap their first two vertices to keep the winding.
        if (p % 2 == 0) emit(vertexAt(p), vertexAt(p + 1), vertexAt(p + 2), vertexAt(p));
        else emit(vertexAt(p + 1), vertexAt(p), vertexAt(p + 2), vertexAt(p));
        break;
      // Every triangle starts at vertex 0: p = 2 uses 0, 3 and 4, and takes its flat colour from
      // 3.
      case D3DPT_TRIANGLEFAN: emit(vertexAt(0), vertexAt(p + 1), vertexAt(p + 2), vertexAt(p + 1)); break;
      default: break;
    }
  }
  return D3D_OK;
}

// Gathers the states for one draw. The target, textures and shader are borrowed pointers, so the
// setup is good only while the device keeps those objects bound.
bool SoftDevice::BuildSetup(DrawSetup& setup) {
  setup.target = m_renderTarget;
  // The rectangle holds edges, not sizes: X 100 and Width 200 give left 100 and right 300.
  setup.clip = RECT{static_cast<LONG>(m_viewport.X), static_cast<LONG>(m_viewport.Y),
                    static_cast<LONG>(m_viewport.X + m_viewport.Width),
                    static_cast<LONG>(m_viewport.Y + m_viewport.Height)};
  const DWORD* rs = m_renderStates;
  setup.cullMode = rs[D3DRS_CULLMODE];
  setup.shadeMode = rs[D3DRS_SHADEMODE];
  for (int s = 0; s < kRasterStages; ++s) {
    const DWORD* ts = m_stageStates[s];
    StageSetup& st = setup.stages[s];
    // Just the top level is passed on, so smaller mipmap levels are not sampled. An unbound stage
    // gets a null texture.
    st.texture = m_textures[s] != nullptr ? m_textures[s]->Level(0) : nullptr;
    st.colorOp = ts[D3DTSS_COLOROP];
    st.colorArg1 = ts[D3DTSS_COLORARG1];
    st.colorArg2 = ts[D3DTSS_COLORARG2];
    st.alphaOp = ts[D3DTSS_ALPHAOP];
    st.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    st.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    st.minFilter = ts[D3DTSS_MINFILTER];
    st.magFilter = ts[D3DTSS_MAGFILTER];
    st.addressU = ts[D3DTSS_ADDRESSU];
    st.addressV = ts[D3DTSS_ADDRESSV];
    // The low 16 bits select the coordinate set; the flags above them, which ask Direct3D for
    // generated coordinates, are dropped. 0x10001 thus gives set 1.
    st.texCoordIndex = static_cast<int>(ts[D3DTSS_TEXCOORDINDEX] & 0xFFFFu);
    // Bump states are floats passed as raw bits in a DWORD: 0x3F800000 must come out as 1.0, while
    // a numeric cast would make it 1065353216.
    auto asFloat = [](DWORD bits) {
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    };
    st.bump = PsBumpEnv{asFloat(ts[D3DTSS_BUMPENVMAT00]), asFloat(ts[D3DTSS_BUMPENVMAT01]),
                        asFloat(ts[D3DTSS_BUMPENVMAT10]), asFloat(ts[D3DTSS_BUMPENVMAT11]),
                        asFloat(ts[D3DTSS_BUMPENVLSCALE]), asFloat(ts[D3DTSS_BUMPENVLOFFSET])};
  }
  setup.textureFactor = rs[D3DRS_TEXTUREFACTOR];
  if (m_pixelShader != 0) {
    auto it = m_shaders.find(m_pixelShader);
    // A handle that is not in m_shaders gives a null shader instead of failing the draw.
    setup.shader = it != m_shaders.end() ? it->second.get() : nullptr;
    // Registers hold -1 to 1, as the shader's own constants do.
    for (int c = 0; c < kPsConstCount; ++c) {
      // Constants are stored as red, green, blue, alpha; this table puts each into the lane where
      // the shader registers expect it.
      const int lanes[4] = {kLaneR, kLaneG, kLaneB, kLaneA};
      for (int k = 0; k < 4; ++k) {
        // Clamping before scaling keeps the result between -255 and 255, well inside int16_t. NaN
        // needs its own test because clamp would let it through to lround.
        float value = m_psConstants[c][k];
        value = value == value ? std::clamp(value, -1.0f, 1.0f) : 0.0f;  // NaN reads 0
        // 1.0 becomes 255, and -0.5 becomes -128, because lround takes halves away from zero.
        setup.shaderConstants[c][lanes[k]] = static_cast<int16_t>(std::lround(value * 255.0f));
      }
    }
  }
  setup.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
  setup.alphaFunc = rs[D3DRS_ALPHAFUNC];
  // Alpha has eight bits, so higher bits of the reference value are ignored.
  setup.alphaRef = rs[D3DRS_ALPHAREF] & 0xFFu;
  setup.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  setup.srcBlend = rs[D3DRS_SRCBLEND];
  setup.destBlend = rs[D3DRS_DESTBLEND];
  setup.blendOp = rs[D3DRS_BLENDOP];
  return m_renderTarget != nullptr;
}

void SoftDevice::ProcessVertices(const uint8_t* data, UINT stride, UINT count) {
  FvfLayout layout;
  DecodeFvf(m_fvf, layout);
  if (m_vertices.size() < count) m_vertices.resize(count);
  const D3DMATRIX& m = m_combined;
  // Pre-transformed vertices keep their own colour whatever the lighting state says.
  bool lit = !layout.transformed && m_renderStates[D3DRS_LIGHTING] != 0;
  for (UINT i = 0; i < count; ++i) {
    const uint8_t* p = data + static_cast<size_t>(i) * stride;
    ClipVertex& v = m_vertices[i];
    float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    if (layout.transformed) {
      v.x = x;
      v.y = y;
      v.z = z;
      // This fourth float exists only in the pre-transformed format, so it is read in this branch
      // alone.
      v.w = ReadFloat(p + 12);  // rhw
    } else {
      // The position is a row vector with an implied w of 1, so the matrix's fourth row is added
      // as the translation. No division happens yet, because clipping needs the undivided w.
      v.x = x * m._11 + y * m._21 + z * m._31 + m._41;
      v.y = x * m._12 + y * m._22 + z * m._32 + m._42;
      v.z = x * m._13 + y * m._23 + z * m._33 + m._43;
      v.w = x * m._14 + y * m._24 + z * m._34 + m._44;
    }
    // A negative offset means that the format has no diffuse colour; the vertex is then opaque
    // white, which leaves a texture unchanged when multiplied with it.
    if (layout.diffuse >= 0) std::memcpy(&v.diffuse, p + layout.diffuse, 4);
    else v.diffuse = 0xFFFFFFFFu;
    // Comes after the colour is fetched, because the material sources may refer to it. The flag
    // tells a colour from the data apart from the white default.
    if (lit) v.diffuse = LitColor(v.diffuse, layout.diffuse >= 0);
    for (int k = 0; k < kTexCoordSets; ++k) {
      if (k < layout.textureSets) {
        // Each set is two packed floats, so set 1 starts 8 bytes after set 0.
        v.u[k] = ReadFloat(p + layout.texture + 8 * k);
        v.v[k] = ReadFloat(p + layout.texture + 8 * k + 4);
      } else {
        v.u[k] = v.v[k] = 0.0f;
      }
    }
  }
}

// The device advertises no lights (MaxActiveLights 0), so a lit vertex is what Direct3D gives
// without any: the emissive colour plus the ambient light times the ambient colour, with the
// alpha of the diffuse colour, each colour taken from the material or the vertex as the material
// sources say.
uint32_t SoftDevice::LitColor(uint32_t vertexDiffuse, bool hasDiffuse) const {
  const DWORD* rs = m_renderStates;
  // The vertex colour is used only if vertex colours are enabled, the source asks for it and the
  // format has one. Any other source, the specular colour included, falls back to the material.
  auto fromVertex = [&](const D3DCOLORVALUE& fallback, DWORD source) {
    if (rs[D3DRS_COLORVERTEX] == 0 || source != 1 || !hasDiffuse) return fallback;  // 1: the diffuse colour
    auto channel = [&](int shift) { return static_cast<float>((vertexDiffuse >> shift) & 255u) / 255.0f; };
    return D3DCOLORVALUE{channel(16), channel(8), channel(0), channel(24)};
  };
  D3DCOLORVALUE ambient = fromVertex(m_material.Ambient, rs[D3DRS_AMBIENTMATERIALSOURCE]);
  D3DCOLORVALUE emissive = fromVertex(m_material.Emissive, rs[D3DRS_EMISSIVEMATERIALSOURCE]);
  D3DCOLORVALUE diffuse = fromVertex(m_material.Diffuse, rs[D3DRS_DIFFUSEMATERIALSOURCE]);
  uint32_t light = rs[D3DRS_AMBIENT];
  // Clamping makes a sum above 1 saturate, where it would otherwise spill into the next channel of
  // the packed colour: 0.8 + 0.5 gives 255.
  auto byte = [](float value) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  auto lightOf = [&](int shift) { return static_cast<float>((light >> shift) & 255u) / 255.0f; };
  // With emissive red 0.2, ambient light red 128 and ambient material red 0.5, red is 0.2 + 0.502
  // * 0.5, about 0.451, which is stored as 115.
  return (byte(diffuse.a) << 24) | (byte(emissive.r + lightOf(16) * ambient.r) << 16) |
         (byte(emissive.g + lightOf(8) * ambient.g) << 8) | byte(emissive.b + lightOf(0) * ambient.b);
}

RasterVertex SoftDevice::Project(const ClipVertex& v) const {
  RasterVertex r;
  if (m_transformed) {
    r.x = v.x;
    r.y = v.y;
    r.z = v.z;
    r.rhw = v.w;
  } else {
    float rw = 1.0f / v.w;
    // Maps -1 to 1 onto the viewport's width: with X 0 and Width 800, a divided x of 0.5 lands at
    // 600.
    r.x = static_cast<float>(m_viewport.X) + (1.0f + v.x * rw) * 0.5f * static_cast<float>(m_viewport.Width);
    // The sign is turned because y points up in clip space and down on the screen: with Y 0 and
    // Height 600, a divided y of 0.5 lands at 150.
    r.y = static_cast<float>(m_viewport.Y) + (1.0f - v.y * rw) * 0.5f * static_cast<float>(m_viewport.Height);
    r.z = m_viewport.MinZ + v.z * rw * (m_viewport.MaxZ - m_viewport.MinZ);
    r.rhw = rw;
  }
  r.diffuse = v.diffuse;
  for (int k = 0; k < kTexCoordSets; ++k) {
    r.u[k] = v.u[k];
    r.v[k] = v.v[k];
  }
  return r;
}

void SoftDevice::EmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  if (m_transformed) {
    // Already in screen space, so the clip tests below, which assume clip coordinates, do not
    // apply.
    m_raster.DrawTriangle(Project(a), Project(b), Project(c));
    return;
  }
  // Clip against the near plane (z >= 0) and w > 0; the rest is clipped by the rasteriser.
  constexpr float kMinW = 1e-6f;
  auto inside = [](const ClipVertex& v) { return v.z >= 0.0f && v.w > kMinW; };
  if (inside(a) && inside(b) && inside(c)) {
    m_raster.DrawTriangle(Project(a), Project(b), Project(c));
    return;
  }
  // The smaller of the two margins, so it is negative as soon as either condition fails and one
  // pass serves both planes.
  auto distance = [](const ClipVertex& v) { return std::min(v.z, v.w - kMinW); };
  auto lerp = [](const ClipVertex& p, const ClipVertex& q, float t) {
    ClipVertex r;
    r.x = p.x + (q.x - p.x) * t;
    r.y = p.y + (q.y - p.y) * t;
    r.z = p.z + (q.z - p.z) * t;
    r.w = p.w + (q.w - p.w) * t;
    r.diffuse = 0;
    // Channels are blended one by one, since blending the packed value would carry from one colour
    // into the next.
    for (int ch = 0; ch < 32; ch += 8) {
      float cp = static_cast<float>((p.diffuse >> ch) & 255u), cq = static_cast<float>((q.diffuse >> ch) & 255u);
      r.diffuse |= static_cast<uint32_t>(std::clamp(std::lround(cp + (cq - cp) * t), 0L, 255L)) << ch;
    }
    for (int k = 0; k < kTexCoordSets; ++k) {
      r.u[k] = p.u[k] + (q.u[k] - p.u[k]) * t;
      r.v[k] = p.v[k] + (q.v[k] - p.v[k]) * t;
    }
    return r;
  };
  ClipVertex in[3] = {a, b, c};
  // One pass over a triangle yields at most four vertices: two that are inside plus two crossings.
  ClipVertex out[4];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const ClipVertex& p = in[i];
    const ClipVertex& q = in[(i + 1) % 3];
    float dp = distance(p), dq = distance(q);
    if (dp >= 0) out[n++] = p;
    // Runs only where the edge changes sides, so dp - dq cannot be 0 and the fraction stays within
    // 0 to 1. With dp 3 and dq -1 the new vertex lies 0.75 of the way from p to q.
    if ((dp >= 0) != (dq >= 0)) out[n++] = lerp(p, q, dp / (dp - dq));
  }
  // The remaining polygon is drawn as a fan in its original order, which keeps the winding. Four
  // vertices give triangles 0, 1, 2 and 0, 2, 3; none left gives nothing.
  for (int i = 1; i + 1 < n; ++i) m_raster.DrawTriangle(Project(out[0]), Project(out[i]), Project(out[i + 1]));
}

}  // namespace platform::d3d8
