// The texture's pixel, fill, copy and draw operations and the raw alpha plane.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundation/File.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/D3DVertexBuffer.h"
#include "engine/graphics/D3DViewport.h"
#include "engine/graphics/PixelConvert.h"

namespace {

// Vertices already in target pixels: with D3DFVF_XYZRHW Direct3D skips transform and lighting. The
// field order must match kColorVertexFVF, since the draw passes sizeof(ColorVertex) as the stride.
struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kColorVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

}  // namespace

// Meant as a hook before the draw, so that it replaces the source-alpha blending _DrawSetup has
// just set. Alpha then has no say in the colour: a source channel of 128 adds about 64 to the
// target, 255 adds 255.
void AdditiveBlendHook(CD3DDevice* device) {
  if (device != nullptr) device->SetAlphaBlendMode(D3DBLEND_SRCCOLOR, D3DBLEND_ONE);
}

// ---------------------------------------------------------------------------------------------
// Pixels and fills.

bool CD3DTexture::_ClipToTexture(RECT& rect) const {
  // Clips in place against the texture size, not the picture size. On a 64x64 texture (-5, 10, 70,
  // 20) becomes (0, 10, 64, 20). A rectangle wholly outside, empty or inverted ends with left >=
  // right or top >= bottom and gives false; its values are then of no use.
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min<LONG>(rect.right, m_TextureWidth);
  rect.bottom = std::min<LONG>(rect.bottom, m_TextureHeight);
  return rect.left < rect.right && rect.top < rect.bottom;
}

// Goes through FillRect as a 1x1 rectangle, so each call costs a lock, a draw or a surface copy,
// depending on the pool. A pixel outside the texture gives false.
bool CD3DTexture::SetPixel(int x, int y, D3DCOLOR color) {
  if (!IsCreated()) return false;
  return FillRect(color, x, y, x + 1, y + 1);
}

// Copies the one texel into a 1x1 surface of the same format and reads it there, so the texture
// itself is not locked. A result of 0 can mean a failure as well as a texel whose value is 0.
D3DCOLOR CD3DTexture::GetPixel(int x, int y) {
  if (!IsCreated() || x < 0 || y < 0 || x >= m_TextureWidth || y >= m_TextureHeight) return 0;
  CD3DSurface pixel;
  if (!pixel.Create(1, 1, m_Format) || !pixel.CopyFromTexture(this, 0, 0, x, y, 1, 1)) return 0;
  return pixel.GetPixel(0, 0);
}

// Covers m_Width x m_Height; where the texture is larger than that, the texels beyond keep their
// contents.
bool CD3DTexture::Fill(D3DCOLOR color) { return FillRect(color, 0, 0, m_Width, m_Height); }

bool CD3DTexture::FillColor(D3DCOLOR color) { return FillRectColor(color, 0, 0, m_Width, m_Height); }

bool CD3DTexture::FillRect(D3DCOLOR color, int left, int top, int right, int bottom) {
  if (!IsCreated()) return false;
  RECT rect{left, top, right, bottom};
  // The clip must come first: FillPixels gets the raw bits, and the other two ways take their
  // sizes from the clipped rectangle.
  if (!_ClipToTexture(rect)) return false;
  if (m_Pool != D3DPOOL_DEFAULT) {
    if (!Lock()) return false;
    FillPixels(m_Bits, m_Pitch, rect, color, m_Format);
    Unlock();
    return true;
  }
  // A render target in the default pool is filled by the device itself, with no surface in
  // between.
  if (m_RenderTarget) return _FillByDrawing(color, rect);
  // Video memory cannot be locked: fill a surface and copy it over.
  CD3DSurface patch;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (!patch.Create(static_cast<UINT>(width), static_cast<UINT>(height), m_Format)) return false;
  patch.FillRect(color, 0, 0, width, height);
  return CopyFromSurface(&patch, rect.left, rect.top, 0, 0, width, height);
}

// Makes the texture the render target for one untextured quad, then puts back the earlier target
// and viewport. The rectangle must already be clipped.
bool CD3DTexture::_FillByDrawing(D3DCOLOR color, const RECT& rect) {
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  CD3DSurface keptTarget;
  if (!keptTarget.Attach(device->GetRenderTargetSurface())) return false;
  // The viewport has to be kept too, because Direct3D 8 resets it to the full target whenever a
  // render target is set.
  CD3DViewport keptViewport = device->GetViewport();
  CD3DViewport viewport;
  viewport.SetSize(static_cast<DWORD>(m_TextureWidth), static_cast<DWORD>(m_TextureHeight));
  if (!device->SetRenderTargetTexture(this) || !device->SetViewport(&viewport)) return false;
  // Direct3D 8 has pixel centres at whole coordinates, so the edges move back by half a pixel.
  // Columns 2 to 5 become 1.5 to 4.5, which covers exactly the centres 2, 3 and 4.
  float l = static_cast<float>(rect.left) - 0.5f, t = static_cast<float>(rect.top) - 0.5f;
  float r = static_cast<float>(rect.right) - 0.5f, b = static_cast<float>(rect.bottom) - 0.5f;
  ColorVertex vertices[4] = {{l, t, 0, 1, color}, {r, t, 0, 1, color}, {l, b, 0, 1, color}, {r, b, 0, 1, color}};
  // Blending is off so that the colour replaces the texels, alpha included, instead of being mixed
  // with them.
  if (!device->SetVertexShader(kColorVertexFVF) || !device->EnableAlphaBlend(false) ||
      !device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(ColorVertex)))
    return false;
  device->SetVertexShader(0);
  // The target goes first: setting it resets the viewport, which would undo a viewport restored
  // earlier.
  return device->SetRenderTarget(&keptTarget) && device->SetViewport(&keptViewport);
}

bool CD3DTexture::FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) {
  if (!IsCreated()) return false;
  RECT rect{left, top, right, bottom};
  if (!_ClipToTexture(rect)) return false;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (m_Pool == D3DPOOL_DEFAULT) {
    // The copy carries the colour's alpha along: video memory has no colour-only path.
    CD3DTexture patch;
    // The patch is made in system memory so that its FillRect takes the locking branch. Only width
    // x height texels are copied.
    return patch.Create(width, height, m_Format, D3DPOOL_SYSTEMMEM, false, false) &&
           patch.FillRect(color, 0, 0, width, height) &&
           CopyFromTexture(&patch, rect.left, rect.top, 0, 0, width, height);
  }
  if (!Lock()) return false;
  FillPixelColors(m_Bits, m_Pitch, rect, color, m_Format);
  Unlock();
  return true;
}

// The file must hold at least width x height bytes; it is read whole and what follows the plane is
// ignored. It is read before the first texel is written, so a short read leaves the texture as it
// was. A format missing from the switch is left unchanged, yet the result is true.
bool CD3DTexture::LoadAlphaFile(const std::string& name, int width, int height) {
  if (!IsCreated() || width <= 0 || height <= 0) return false;
  CFile file;
  if (!file.Open(name.c_str())) return false;
  // Widened before multiplying, since the product of two ints can overflow.
  int64_t needed = static_cast<int64_t>(width) * height;
  const int64_t size = file.GetSize();
  if (size < needed || !FitsOneBuffer(size, "CD3DTexture::LoadAlphaFile()", name.c_str())) return false;
  std::vector<uint8_t> plane(static_cast<size_t>(size));
  if (!Lock()) return false;
  if (file.Read(plane.data(), 1, static_cast<unsigned int>(size)) != static_cast<unsigned int>(size)) {
    Unlock();
    return false;
  }
  int bytes = PixelFormatBytes(m_Format);
  // Only the part of the plane that lies on the texture is written.
  int rows = std::min(height, m_TextureHeight), columns = std::min(width, m_TextureWidth);
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = static_cast<uint8_t*>(m_Bits) + static_cast<ptrdiff_t>(y) * m_Pitch;
    // The source step is the plane's full width, not the clipped column count. With a plane 100
    // wide on a texture 64 wide, row 2 starts at byte 200 and 64 bytes of it are used.
    const uint8_t* from = plane.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < columns; ++x) {
      uint8_t a = from[x];
      uint8_t* p = row + static_cast<ptrdiff_t>(x) * bytes;
      uint16_t wide = 0;
      switch (m_Format) {
        case D3DFMT_A8R8G8B8: p[3] = a; break;
        case D3DFMT_A1R5G5B5:
          std::memcpy(&wide, p, 2);
          // One bit of alpha: any value but 0 sets it, so 1 is as opaque as 255.
          wide = static_cast<uint16_t>((wide & 0x7FFF) | (a != 0 ? 0x8000 : 0));
          std::memcpy(p, &wide, 2);
          break;
        case D3DFMT_A4R4G4B4:
          std::memcpy(&wide, p, 2);
          // Keeps the top four bits of the alpha: 0xC8 becomes 0xC and is stored as 0xC000 above
          // the twelve colour bits.
          wide = static_cast<uint16_t>((wide & 0x0FFF) | ((a >> 4) << 12));
          std::memcpy(p, &wide, 2);
          break;
        case D3DFMT_A8R3G3B2: p[1] = a; break;
        case D3DFMT_A8: p[0] = a; break;
        default: break;
      }
    }
  }
  Unlock();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Copies.

bool CD3DTexture::CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width,
                                  int height) {
  // The copy goes through m_Surface, attached to this texture just for the call and detached
  // whether or not the copy worked.
  if (surface == nullptr || !IsCreated()) return false;
  bool copied = AttachSurface() && m_Surface.CopyRect(surface, x, y, sourceX, sourceY, width, height);
  DetachSurface();
  return copied;
}

bool CD3DTexture::CopyFromTexture(ID3DTexture* source, int x, int y, int sourceX, int sourceY, int width,
                                  int height) {
  // A copy within one texture is refused: source and target would share the same attached surface.
  if (source == nullptr || source == this || !IsCreated() || !source->IsCreated()) return false;
  bool copied = AttachSurface() && source->AttachSurface() &&
                m_Surface.CopyRect(source->GetAttachedSurface(), x, y, sourceX, sourceY, width, height);
  source->DetachSurface();
  DetachSurface();
  return copied;
}

// ---------------------------------------------------------------------------------------------
// Draws.

bool CD3DTexture::_DrawSetup(CD3DDevice* device) {
  device->SetTexture(0, this);
  device->EnableAlphaBlend(true);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // In stage 0 D3DTA_CURRENT means the diffuse colour, so texels are tinted by the vertex colour
  // and white leaves them unchanged.
  device->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  // With m_UseAlpha texel and vertex alpha are multiplied: 128 and 128 give about 64. Without it
  // the vertex alpha alone counts, here 128, and the texture's alpha is ignored.
  if (m_UseAlpha)
    device->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  else
    device->SetTextureAlphaBlendMode(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
  return true;
}

// Takes the texture off stage 0, so later draws do not pick it up by accident.
void CD3DTexture::_DrawFinish(CD3DDevice* device) {
  device->SetVertexShader(0);
  device->SetTexture(0, nullptr);
}

// The quad draws end here. The vertices must be laid out as TexturedVertex. The order matters:
// setup, before hook, draw, after hook, finish; the after hook runs only when the draw succeeded.
bool CD3DTexture::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  DrawHook before, DrawHook after) {
  CD3DDevice* device = GetDevice();
  if (!IsCreated() || device == nullptr) return false;
  device->SetVertexShader(kTexturedVertexFVF);
  _DrawSetup(device);
  if (before != nullptr) before(device);
  if (!device->DrawPrimitiveUP(type, primitiveCount, vertices, sizeof(TexturedVertex))) return false;
  if (after != nullptr) after(device);
  _DrawFinish(device);
  return true;
}

bool CD3DTexture::DrawPrimitive(D3DPRIMITIVETYPE type, UINT primitiveCount, CD3DVertexBuffer* buffer,
                                DrawHook before, DrawHook after) {
  CD3DDevice* device = GetDevice();
  if (!IsCreated() || device == nullptr || buffer == nullptr) return false;
  _DrawSetup(device);
  // The vertices come from the buffer, starting at vertex 0; unlike the UP draws, no vertex format
  // is set here.
  device->SetVertexBuffer(buffer);
  if (before != nullptr) before(device);
  if (!device->DrawPrimitive(type, primitiveCount, 0)) return false;
  if (after != nullptr) after(device);
  device->SetVertexBuffer(nullptr);
  _DrawFinish(device);
  return true;
}

bool CD3DTexture::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT minIndex,
                                         D3DFORMAT indexFormat, const void* indices, const void* vertices,
                                         UINT indexDataSize, DrawHook before, DrawHook after) {
  CD3DDevice* device = GetDevice();
  if (!IsCreated() || device == nullptr) return false;
  device->SetVertexShader(kTexturedVertexFVF);
  _DrawSetup(device);
  if (before != nullptr) before(device);
  if (!device->DrawIndexedPrimitiveUP(type, primitiveCount, minIndex, indexFormat, indices, vertices, indexDataSize,
                                      sizeof(TexturedVertex)))
    return false;
  if (after != nullptr) after(device);
  _DrawFinish(device);
  return true;
}

bool CD3DTexture::DrawStretchF(const FRECT& d, const FRECT& s, D3DCOLOR color, DrawHook before, DrawHook after) {
  if (!IsCreated()) return false;
  float w = static_cast<float>(m_TextureWidth), h = static_cast<float>(m_TextureHeight);
  TexturedVertex vertices[4] = {{d.left - 0.5f, d.top - 0.5f, 0, 1, color, s.left / w, s.top / h},
                                {d.right - 0.5f, d.top - 0.5f, 0, 1, color, s.right / w, s.top / h},
                                {d.left - 0.5f, d.bottom - 0.5f, 0, 1, color, s.left / w, s.bottom / h},
                                {d.right - 0.5f, d.bottom - 0.5f, 0, 1, color, s.right / w, s.bottom / h}};
  return DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, before, after);
}

bool CD3DTexture::DrawStretch(const RECT& d, const RECT& s, D3DCOLOR color, DrawHook before, DrawHook after) {
  return DrawStretchF(ToFRECT(d), ToFRECT(s), color, before, after);
}

// Draws the picture area one to one, leaving out texels beyond m_Width and m_Height.
bool CD3DTexture::Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) {
  return DrawStretch(RECT{x, y, x + m_Width, y + m_Height}, RECT{0, 0, m_Width, m_Height}, color, before, after);
}

bool CD3DTexture::DrawAdd(int x, int y, D3DCOLOR color) { return Draw(x, y, color, AdditiveBlendHook, nullptr); }

bool CD3DTexture::DrawStretchAdd(const RECT& destination, const RECT& source, D3DCOLOR color) {
  return DrawStretch(destination, source, color, AdditiveBlendHook, nullptr);
}

bool CD3DTexture::DrawQuad(const D3DVECTOR corners[4], int sourceLeft, int sourceTop, int sourceRight,
                           int sourceBottom, D3DCOLOR color) {
  if (!IsCreated() || corners == nullptr) return false;
  float w = static_cast<float>(m_TextureWidth), h = static_cast<float>(m_TextureHeight);
  float l = static_cast<float>(sourceLeft) / w, t = static_cast<float>(sourceTop) / h;
  float r = static_cast<float>(sourceRight) / w, b = static_cast<float>(sourceBottom) / h;
  // The strip forms triangles 0-1-2 and 1-2-3, hence the corner order. With rhw fixed at 1 the
  // texture is stretched without perspective, whatever z holds.
  TexturedVertex vertices[4] = {{corners[0].x, corners[0].y, corners[0].z, 1, color, l, t},
                                {corners[1].x, corners[1].y, corners[1].z, 1, color, r, t},
                                {corners[2].x, corners[2].y, corners[2].z, 1, color, l, b},
                                {corners[3].x, corners[3].y, corners[3].z, 1, color, r, b}};
  return DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, nullptr, nullptr);
}
