/*
 * Loads, scrolls and draws a layered background: a wrapping picture at the back, a green-keyed
 * strip over it, and a band at the top and bottom made from a single pixel column.
 * CMenuBackdrop::Load fills either the two texture layers or the software layers, and then both
 * bands. Update and Draw call both kinds of layer without asking which was loaded, because an
 * unloaded layer returns at once. Restore refills only what is already loaded, so it does nothing
 * for a backdrop that was never loaded or has been released.
 */
#include "game/shell/ui/MenuBackdrop.h"

#include <vector>

#include "engine/foundation/File.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/D3DResource.h"
#include "game/shell/ui/MenuBackdropLayout.h"

namespace {

const char kTopBandPath[] = "obj\\b000_000.bmp";
const char kBottomBandPath[] = "obj\\b000_001.bmp";

constexpr int kBottomBandTop = 440;
// The quads' tops lie half a pixel below the layout's rows.
constexpr float kScrollerQuadTop = backdrop::kScrollerTop + 0.5f;
// With the strip's top at 55 and its height of 432, the quad runs from 55.5 to 487.5.
constexpr float kStripQuadTop = backdrop::kStripTop + 0.5f;
constexpr D3DCOLOR kGreenKey = 0xFF00FF00u;

// Fails on a missing file, an empty one, one too large for a single buffer, and a short read. The
// size is tested before the casts to size_t and unsigned int, which could otherwise cut a 64-bit
// size down. After a short read the vector is already resized, so callers must go by the result
// and not by the vector.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, const char* caller) {
  CFile file;
  if (!file.Open(path)) return false;
  const int64_t size = file.GetSize();
  if (size == 0 || !FitsOneBuffer(size, caller, path)) return false;
  bytes.resize(static_cast<size_t>(size));
  return file.Read(bytes.data(), 1, static_cast<unsigned int>(size)) == static_cast<unsigned int>(size);
}

// A 32-bit texture where the device has one; Create itself falls back to 16 bits.
bool CreateBackdropTexture(CD3DTexture& texture, int size) {
  if (!texture.Create(size, size, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false, true)) return false;
  texture.SetUseAlpha(true);
  return true;
}

// The picture in memory scaled into the whole texture with the triangle filter.
bool FillFromFile(CD3DTexture& texture, const std::vector<uint8_t>& bytes, const RECT* source, D3DCOLOR colorKey,
                  int* width = nullptr, int* height = nullptr) {
  return texture.LoadFromFileInMemory(bytes.data(), bytes.size(), source, colorKey, width, height);
}

// The corners go top left, top right, bottom left, bottom right. That order lets a triangle strip
// of two primitives cover the rectangle; swapping the last two would fold it.
void Quad(ScreenVertex (&v)[4], float left, float top, float right, float bottom, float u0, float v0, float u1,
          float v1) {
  v[0] = ScreenVertex{left, top, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0};
  v[1] = ScreenVertex{right, top, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0};
  v[2] = ScreenVertex{left, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1};
  v[3] = ScreenVertex{right, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1};
}

// The scroller needs wrapping because its right-hand u runs past 1 as the offset grows; clamping
// would smear the picture's last column there.
void SmoothWrapped(CD3DDevice* device) {
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  device->SetTextureAddressMode(0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
}
void PointClamped(CD3DDevice* device) {
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  device->SetTextureAddressMode(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
}
void Smooth(CD3DDevice* device) { device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR); }
void Point(CD3DDevice* device) { device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT); }

// Only the first pixel column of a band picture is kept; it is stretched across the screen.
bool LoadBandColumn(CImage& band, const char* path, bool create) {
  CImage picture;
  if (!picture.LoadFile(path, false, true)) return false;
  const int height = picture.GetSize().second;
  // With create false the band keeps the image and size it has, and only its pixels are copied in
  // again.
  if (create && !band.Create(1, height, false)) return false;
  return band.CopyFrom(&picture, 0, 0, 0, 0, 1, height);
}

// The one-pixel source is stretched sideways only, so each row becomes a line of one colour across
// the screen and the band keeps its picture's height.
void DrawBand(CImage& band, int top) {
  const int height = band.GetSize().second;
  band.DrawStretch(RECT{0, top, backdrop::kScreenWidth, top + height}, RECT{0, 0, 1, height}, 0xFFFFFFFFu);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CBackdropScroller

CBackdropScroller::~CBackdropScroller() = default;

// The file is read before the texture is touched. A failed fill releases the new texture, so that
// IsLoaded, which only asks whether the texture exists, doesn't report an empty one.
bool CBackdropScroller::Load() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(backdrop::kScrollerPath, bytes, "CBackdropScroller::Load()")) return false;
  if (!CreateBackdropTexture(m_Texture, 256)) return false;
  // The texture is 256 square whatever the picture measures, so the picture's own size is taken
  // from the fill. Draw needs it for the quad's height and the span of u.
  int width = 0, height = 0;
  if (!FillFromFile(m_Texture, bytes, nullptr, 0, &width, &height)) {
    m_Texture.Release();
    return false;
  }
  m_Width = width;
  m_Height = height;
  // A reload through Restore also starts the scroll again from the left edge.
  m_Offset = 0.0f;
  return true;
}

void CBackdropScroller::Release() { m_Texture.Release(); }

void CBackdropScroller::Advance() {
  if (!m_Texture.IsCreated()) return;
  m_Offset += backdrop::kScrollPerFrame;
  // One subtraction is enough because a step is far below 1. At 0.0001 a frame, a full turn takes
  // about 10,000 frames.
  if (m_Offset > 1.0f) m_Offset -= 1.0f;
}

void CBackdropScroller::Draw() {
  // The width test protects the division in the u span below.
  if (!m_Texture.IsCreated() || m_Width <= 0) return;
  ScreenVertex v[4];
  // The u span of 800 / width keeps the picture at its own horizontal scale. For a picture 1600
  // wide at offset 0.75, u runs from 0.75 to 1.25, so the right half of the screen shows the
  // picture's start again. The half pixel off left and right lines the quad's edges up with pixel
  // borders, since Direct3D of this generation puts pixel centres at whole coordinates.
  Quad(v, -0.5f, kScrollerQuadTop, backdrop::kScreenWidth - 0.5f, kScrollerQuadTop + static_cast<float>(m_Height),
       m_Offset, 0.0f, m_Offset + static_cast<float>(backdrop::kScreenWidth) / static_cast<float>(m_Width), 1.0f);
  m_Texture.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, SmoothWrapped, PointClamped);
}

// ---------------------------------------------------------------------------------------------
// CBackdropStrips

CBackdropStrips::~CBackdropStrips() = default;

// Each strip is a resample of its part of the picture: the backdrop draws only the first, so
// the others, made the same way, wait until someone asks for them (and the screen that loads
// the backdrop does not make two strips it never shows).
bool CBackdropStrips::Load() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(backdrop::kStripsPath, bytes, "CBackdropStrips::Load()")) return false;
  CD3DDeviceCaps* caps = CD3DResource::GetCaps();
  if (CD3DResource::GetDevice() == nullptr || caps == nullptr) return false;
  // The 800 x 432 strip is squeezed into a square of this size, and Draw stretches it back to its
  // real size.
  m_TextureSize = caps->GetMaxTextureWidth() > 256 || caps->GetMaxTextureHeight() > 256 ? 512 : 256;
  _Make(0, bytes);
  // Set on every load, so after a Restore strips 1 and 2 are also made afresh when next asked for.
  for (int i = 1; i < kStripCount; ++i) m_Pending[i] = true;
  m_Width = backdrop::kStripWidth;
  m_Height = backdrop::kStripHeight;
  return true;
}

// The pending mark is cleared before anything can fail, so a strip that can't be made is not tried
// again until the next Load.
void CBackdropStrips::_Make(int index, const std::vector<uint8_t>& bytes) {
  CD3DTexture& texture = m_Textures[index];
  m_Pending[index] = false;
  if (!CreateBackdropTexture(texture, m_TextureSize)) return;
  // Strips lie side by side in the picture: index 1 takes columns 800 up to, but not including,
  // 1600.
  const RECT source{backdrop::kStripWidth * index, 0, backdrop::kStripWidth * (index + 1), backdrop::kStripHeight};
  if (!FillFromFile(texture, bytes, &source, kGreenKey, nullptr)) texture.Release();
}

// The index is not checked here, unlike in Draw, so it must be 0 to 2. The texture returned may be
// uncreated if the strip could not be read or filled.
CD3DTexture& CBackdropStrips::GetTexture(int index) {
  // Asked once: a file gone since the load is not read again on every draw.
  if (m_Pending[index] && m_Textures[0].IsCreated()) {
    m_Pending[index] = false;
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(backdrop::kStripsPath, bytes, "CBackdropStrips::GetTexture()")) _Make(index, bytes);
  }
  return m_Textures[index];
}

void CBackdropStrips::Release() {
  for (CD3DTexture& texture : m_Textures) texture.Release();
  for (bool& pending : m_Pending) pending = false;
}

void CBackdropStrips::Draw(int index) {
  if (!m_Textures[0].IsCreated() || index < 0 || index >= kStripCount) return;
  ScreenVertex v[4];
  Quad(v, -0.5f, kStripQuadTop, static_cast<float>(m_Width) - 0.5f, kStripQuadTop + static_cast<float>(m_Height),
       0.0f, 0.0f, 1.0f, 1.0f);
  GetTexture(index).DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, Smooth, Point);
}

// ---------------------------------------------------------------------------------------------
// CMenuBackdrop

CMenuBackdrop::CMenuBackdrop() = default;

CMenuBackdrop::~CMenuBackdrop() { Release(); }

bool CMenuBackdrop::Load() {
  // Starting from nothing keeps layers of the other drawing path from staying loaded and being
  // drawn as well.
  Release();
  const bool layers = CSoftBackdropLayers::IsWanted() ? m_Soft.Load() : m_Scroller.Load() && m_Strips.Load();
  const bool loaded =
      LoadBandColumn(m_TopBand, kTopBandPath, true) && LoadBandColumn(m_BottomBand, kBottomBandPath, true) && layers;
  // A part that did load is dropped again, so a failed Load leaves no half backdrop for Draw to
  // show.
  if (!loaded) {
    Release();
    return false;
  }
  return true;
}

// Either kind of layer counts, but both bands must exist even while they are hidden.
bool CMenuBackdrop::IsLoaded() {
  const bool layers = m_Soft.IsLoaded() || (m_Strips.IsLoaded() && m_Scroller.IsLoaded());
  return m_TopBand.IsCreated() && m_BottomBand.IsCreated() && layers;
}

void CMenuBackdrop::Release() {
  m_TopBand.Release();
  m_BottomBand.Release();
  m_Scroller.Release();
  m_Strips.Release();
  m_Soft.Release();
}

void CMenuBackdrop::Update() {
  m_Scroller.Advance();
  m_Soft.Advance();
}

// The call order is the stacking order: the scroller lies under the strip, whose keyed areas let
// it show through, and the bands cover both.
void CMenuBackdrop::Draw() {
  m_Scroller.Draw();
  m_Strips.Draw(0);
  m_Soft.Draw();
  if (m_Bands) {
    if (m_TopBand.IsCreated()) DrawBand(m_TopBand, 0);
    if (m_BottomBand.IsCreated()) DrawBand(m_BottomBand, kBottomBandTop);
  }
}

void CMenuBackdrop::Restore() {
  if (m_Scroller.IsLoaded()) m_Scroller.Load();
  if (m_Strips.IsLoaded()) m_Strips.Load();
  // Passing false refills the existing band image instead of creating it a second time.
  if (m_TopBand.IsCreated()) LoadBandColumn(m_TopBand, kTopBandPath, false);
  if (m_BottomBand.IsCreated()) LoadBandColumn(m_BottomBand, kBottomBandPath, false);
}
