/*
 * Turns a string into a picture whose alpha plane holds the glyph shapes. Render is the way in: it
 * tries the glyph cache, then either samples coverage from an enlarged GDI drawing or stacks
 * tinted copies of such a plain picture for shadows and outlines. The result lives in m_Inner, to
 * which the surface calls are forwarded; without it they do nothing or answer zero, null or false.
 * Release drops the picture but keeps font and shadow settings, which is what lets Restore render
 * the same text again.
 */
#include "engine/effects/TextImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/effects/GlyphPictureCache.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/software/DIBSurface.h"
#include "engine/software/MemorySurface.h"
#include "engine/software/SurfaceRegistry.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// A position in pixels from the top left corner of the finished picture.
struct Offset {
  int x;
  int y;
};

// The outline copies of the composed styles, by family: style / 100 is 0 for 6-8, else 11-16.
struct Outline {
  int family;
  // Entries of copies from this index on are zero filler and must not be drawn, since (0, 0) is a
  // valid position too.
  int count;
  Offset copies[4];
};

// The text itself is drawn at (1, 1), so {1, 0} is the copy one pixel above it and {0, 1} the one
// to its left.
constexpr Outline kOutlines[] = {
    {0, 4, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}},
    {11, 3, {{0, 1}, {1, 2}, {2, 1}}},  // no top copy
    {12, 3, {{0, 1}, {1, 0}, {2, 1}}},  // no bottom copy
    {13, 3, {{1, 0}, {1, 2}, {2, 1}}},  // no left copy
    {14, 3, {{0, 1}, {1, 0}, {1, 2}}},  // no right copy
    {15, 2, {{0, 1}, {2, 1}}},          // left and right only
    {16, 2, {{1, 0}, {1, 2}}},          // top and bottom only
};

// Integer division picks the row: 7 gives family 0 and 1204 gives family 12. Styles 0 to 5 would
// match family 0 as well, so the caller has to sort them out first.
const Outline* OutlineOf(int style) {
  const int family = style / 100;
  for (const Outline& outline : kOutlines) {
    if (outline.family == family) return &outline;
  }
  return nullptr;
}

}  // namespace

CTextImage::CTextImage() : m_InnerOwner(CAppManager::GetHWnd()) {}

// Leaving the registry here keeps it from holding a pointer to a destroyed image.
CTextImage::~CTextImage() { CTextImage::Release(); }

// A surface that exists but is not created counts as none, so the forwarding methods have one
// pointer to test.
CSurface* CTextImage::Inner() const { return m_Inner != nullptr && m_Inner->IsCreated() ? m_Inner.get() : nullptr; }

// Beside 0 to 8, a style is a family of 11 to 16 times 100 plus a member of 3 to 8: 1103 passes,
// 1102 and 1703 do not.
bool CTextImage::IsStyle(int style) {
  if (style >= 0 && style <= 8) return true;
  const int family = style / 100, member = style % 100;
  return family >= 11 && family <= 16 && member >= 3 && member <= 8;
}

// ---------------------------------------------------------------------------------------------
// The CPU image slots: a text image is made only by Render; the rest is its inner image's.

bool CTextImage::Create(int, int, int, bool) { return false; }
bool CTextImage::Load(const std::string&, int, bool) { return false; }

bool CTextImage::SaveBMP(const std::string& fileName) {
  CSurface* inner = Inner();
  return inner != nullptr && inner->SaveBMP(fileName);
}

void CTextImage::Release() {
  GetSurfaceRegistry().Remove(this);
  m_Inner.reset();
  m_Text.clear();
  m_Style = 0;
  m_UseDIB = false;
  m_MarginX = 0;
  m_MarginY = 0;
}

void CTextImage::SetColorKeyEnable(bool enable) {
  if (CSurface* inner = Inner()) inner->SetColorKeyEnable(enable);
}
void CTextImage::SetAlphaEnable(bool enable) {
  if (CSurface* inner = Inner()) inner->SetAlphaEnable(enable);
}
bool CTextImage::IsColorKeyEnabled() {
  CSurface* inner = Inner();
  return inner != nullptr && inner->IsColorKeyEnabled();
}
bool CTextImage::IsAlphaEnabled() {
  CSurface* inner = Inner();
  return inner != nullptr && inner->IsAlphaEnabled();
}
void CTextImage::SetColorKey(COLORREF key) {
  if (CSurface* inner = Inner()) inner->SetColorKey(key);
}
uint32_t CTextImage::GetColorKey() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetColorKey() : 0;
}
bool CTextImage::IsCreated() { return Inner() != nullptr; }
bool CTextImage::HasAlphaPlane() {
  CSurface* inner = Inner();
  return inner != nullptr && inner->HasAlphaPlane();
}

// Worked out on each call from the inner surface's depth and present flags; -1 means there is no
// picture.
int CTextImage::GetKind() {
  CSurface* inner = Inner();
  if (inner == nullptr) return -1;
  return SurfaceKind(kSurfaceBaseText, inner->GetBpp(), inner->IsAlphaEnabled(), inner->HasAlphaPlane(),
                     inner->IsColorKeyEnabled());
}

SIZE CTextImage::GetSize() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetSize() : SIZE{0, 0};
}
void CTextImage::GetSize(int* width, int* height) {
  if (CSurface* inner = Inner()) {
    inner->GetSize(width, height);
    return;
  }
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
}
int CTextImage::GetBpp() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetBpp() : 0;
}
HBITMAP CTextImage::GetBitmap() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetBitmap() : nullptr;
}
HDC CTextImage::GetDC() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetDC() : nullptr;
}
void CTextImage::ReleaseDC() {
  if (CSurface* inner = Inner()) inner->ReleaseDC();
}
bool CTextImage::Lock() {
  CSurface* inner = Inner();
  return inner != nullptr && inner->Lock();
}
void CTextImage::Unlock() {
  if (CSurface* inner = Inner()) inner->Unlock();
}
uint8_t* CTextImage::GetBits() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetBits() : nullptr;
}
int CTextImage::GetPitch() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetPitch() : 0;
}
uint8_t* CTextImage::GetAlphaBits() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetAlphaBits() : nullptr;
}
int CTextImage::GetAlphaPitch() {
  CSurface* inner = Inner();
  return inner != nullptr ? inner->GetAlphaPitch() : 0;
}
void CTextImage::FillAll(COLORREF color) {
  if (CSurface* inner = Inner()) inner->FillAll(color);
}
void CTextImage::Fill(COLORREF color, int left, int top, int right, int bottom) {
  if (CSurface* inner = Inner()) inner->Fill(color, left, top, right, bottom);
}
void CTextImage::FillAlphaAll(int value) {
  if (CSurface* inner = Inner()) inner->FillAlphaAll(value);
}
void CTextImage::FillAlpha(int value, int left, int top, int right, int bottom) {
  if (CSurface* inner = Inner()) inner->FillAlpha(value, left, top, right, bottom);
}
void CTextImage::CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                           int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom) {
  if (CSurface* inner = Inner()) {
    inner->CopyAlpha(source, destinationLeft, destinationTop, destinationRight, destinationBottom, sourceLeft,
                     sourceTop, sourceRight, sourceBottom);
  }
}

void CTextImage::SetOwner(HWND owner) {
  // Remembered here as well because each Render makes a new inner surface, which takes its owner
  // from this field.
  m_InnerOwner = owner;
  if (CSurface* inner = Inner()) inner->SetOwner(owner);
}

// Having no picture counts as success. Render replaces the inner surface, so its key and flags are
// read beforehand and put back on the new one. The font, colour and shadow used are those set now,
// not those of the earlier rendering.
bool CTextImage::Restore() {
  CSurface* inner = Inner();
  if (inner == nullptr) return true;
  const std::string text = m_Text;
  const int style = m_Style;
  const bool useDIB = m_UseDIB;
  // The key reads back as 0x00RRGGBB and is set as a COLORREF.
  const COLORREF key = SwapRedBlue(inner->GetColorKey());
  const bool keyEnabled = inner->IsColorKeyEnabled();
  const bool alphaEnabled = inner->IsAlphaEnabled();
  // Depth 0 takes the desktop's depth at this moment.
  if (!Render(text, style, 0, useDIB)) return false;
  SetColorKey(key);
  SetColorKeyEnable(keyEnabled);
  SetAlphaEnable(alphaEnabled);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text.

void CTextImage::SetColor(COLORREF color) {
  m_Font.SetColor(color);
  // Filling leaves the alpha plane alone, so the picture changes colour without its glyphs being
  // drawn again.
  FillAll(color);
}
// Negative values put the shadow to the left of the text or above it.
void CTextImage::SetShadowOffset(int x, int y) {
  m_ShadowX = x;
  m_ShadowY = y;
}
void CTextImage::SetShadowColor(COLORREF color) { m_ShadowColor = color; }
void CTextImage::SetShadowAlpha(int alpha) { m_ShadowAlpha = std::clamp(alpha, 0, 255); }
COLORREF CTextImage::GetColor() { return m_Font.GetColor(); }
void CTextImage::GetShadowOffset(int* x, int* y) {
  *x = m_ShadowX;
  *y = m_ShadowY;
}
COLORREF CTextImage::GetShadowColor() { return m_ShadowColor; }
int CTextImage::GetShadowAlpha() { return m_ShadowAlpha; }
int CTextImage::GetStyle() { return m_Style; }
CFont* CTextImage::GetFont() { return &m_Font; }
std::pair<int, int> CTextImage::GetMargin() { return {m_MarginX, m_MarginY}; }
void CTextImage::GetMargin(int* x, int* y) {
  *x = m_MarginX;
  *y = m_MarginY;
}

// The old picture is dropped before the arguments are checked, so a call with empty text or an
// unknown style returns false and leaves the image empty.
bool CTextImage::Render(const std::string& text, int style, int bpp, bool useDIB) {
  // The text may be this image's own, which Release clears.
  const std::string kept = text;
  Release();
  if (kept.empty() || !IsStyle(style)) return false;
  CGlyphPictureCache& cache = CGlyphPictureCache::Get();
  // Filled only for text the cache accepts; the Store below relies on that.
  std::string key;
  bool drawn = false;
  if (CGlyphPictureCache::IsCacheable(kept)) {
    key = CGlyphPictureCache::MakeKey(kept, style, bpp, useDIB, m_Font,
                                      GlyphShadow{m_ShadowColor, m_ShadowX, m_ShadowY, m_ShadowAlpha});
    // TakePicture can refuse a cached picture, in which case drawn stays false and the text is
    // drawn in the usual way.
    if (auto picture = cache.Find(key)) drawn = TakePicture(*picture, bpp, useDIB);
  }
  if (!drawn) {
    // Styles 0, 1 and 2 become factors 1, 2 and 4, the enlargement at which the glyphs are drawn
    // before being averaged down.
    drawn = style <= 2 ? RenderBase(kept, 1 << style, bpp, useDIB) : RenderComposed(kept, style, bpp, useDIB);
    if (drawn && !key.empty()) cache.Store(key, KeepPicture());
  }
  // A failed drawing can leave a half-built inner surface or margins behind, so everything is
  // cleared again.
  if (!drawn) {
    Release();
    return false;
  }
  // Recorded only now, because Release reset these fields at the start and Restore must find the
  // values of a finished picture.
  m_Text = kept;
  m_Style = style;
  m_UseDIB = useDIB;
  if (m_AutoRestore) GetSurfaceRegistry().Add(this, m_InnerOwner);
  return true;
}

// Replaces the inner surface with an empty one, leaving m_Inner null on failure. The new surface
// has its own restoring switched off, since this image restores itself by rendering the text
// again.
bool CTextImage::MakeInner(int width, int height, int bpp, bool useDIB) {
  if (useDIB) {
    m_Inner = std::make_unique<CDIBSurface>();
  } else {
    m_Inner = std::make_unique<CMemorySurface>();
  }
  m_Inner->SetOwner(m_InnerOwner);
  m_Inner->SetAutoRestore(false);
  if (m_Inner->Create(width, height, bpp, useDIB)) return true;
  m_Inner.reset();
  return false;
}

// Averages each factor by factor block of the 24-bit drawing into one alpha byte. The drawing is
// white on black, so a single channel serves as coverage.
void CTextImage::SampleCoverage(const uint8_t* drawing, int drawingPitch, int factor, uint8_t* alpha, int alphaPitch,
                                int width, int height) {
  // The factor must be 1, 2 or 4, whose blocks of 1, 4 or 16 pixels are divided by a shift. With
  // factor 2, a block of 255, 255, 0 and 0 sums to 510 and gives 127; a full block with factor 4
  // sums to 4080 and gives 255.
  const int shift = factor == 4 ? 4 : factor == 2 ? 2 : 0;
  const ptrdiff_t step = static_cast<ptrdiff_t>(factor) * 3;
  for (int y = 0; y < height; ++y) {
    // With factor 4, output row 3 starts at drawing row 12. Widening first keeps the product out
    // of int arithmetic.
    const uint8_t* block = drawing + static_cast<ptrdiff_t>(y) * factor * drawingPitch;
    uint8_t* out = alpha + static_cast<ptrdiff_t>(y) * alphaPitch;
    for (int x = 0; x < width; ++x, block += step) {
      unsigned sum = 0;
      for (int row = 0; row < factor; ++row) {
        const uint8_t* p = block + static_cast<ptrdiff_t>(row) * drawingPitch;
        for (int column = 0; column < factor; ++column) sum += p[column * 3];  // blue
      }
      out[x] = static_cast<uint8_t>(sum >> shift);
    }
  }
}

// Draws the text in white on an enlarged black surface and shrinks that into the alpha plane, so
// the coverage does not depend on the text's colour.
bool CTextImage::RenderBase(const std::string& text, int factor, int bpp, bool useDIB) {
  int width = 0, height = 0;
  m_Font.GetTextExtent(text, &width, &height);
  // Rejects text without an extent and sizes whose enlargement would overflow an int; with factor
  // 4 the largest width is 536870911.
  if (width <= 0 || height <= 0 || width > INT_MAX / factor || height > INT_MAX / factor) return false;

  CDIBSurface drawing;
  drawing.SetAutoRestore(false);
  // The drawing has 24 bits whatever depth was asked for, because the sampling steps three bytes
  // per pixel.
  if (!drawing.Create(factor * width, factor * height, 24, true) || !MakeInner(width, height, bpp, useDIB)) {
    m_Inner.reset();
    return false;
  }
  drawing.FillAll(0x000000);
  // A copy, so the white colour and the enlarged size do not reach the caller's font.
  CFont white(m_Font);
  white.SetColor(0xFFFFFF);
  white.SetTransparent(true);
  if (factor > 1) {
    int fontHeight = 0, fontWidth = 0;
    white.GetSize(&fontHeight, &fontWidth);
    // Height, width and line gap grow together, or the lines would not fit the extent measured at
    // plain size. With factor 2, height 12 becomes 24 and a gap of 3 becomes 6.
    white.SetSize(fontHeight * factor, fontWidth * factor);
    white.SetLineGap(white.GetLineGap() * factor);
  }
  white.DrawText(drawing.GetDC(), 0, 0, text);
  drawing.ReleaseDC();

  // The plane exists from here on; the sampling writes every byte of it.
  m_Inner->SetAlphaEnable(true);
  m_Inner->FillAlphaAll(0);
  // GDI may hold drawing calls back in a batch; unless they are flushed, the bits read below could
  // lack part of the text.
  GdiFlush();
  uint8_t* alpha = m_Inner->GetAlphaBits();
  CImageLock lock(&drawing);
  if (alpha == nullptr || !lock.IsLocked()) return false;
  SampleCoverage(drawing.GetBits(), drawing.GetPitch(), factor, alpha, m_Inner->GetAlphaPitch(), width, height);
  m_Inner->FillAll(m_Font.GetColor());
  return true;
}

// Renders the text once in a plain style, then draws that picture several times, first in the
// shadow colour and last in the text's own.
bool CTextImage::RenderComposed(const std::string& text, int style, int bpp, bool useDIB) {
  // Members 3 to 5 and 6 to 8 both map to plain styles 0 to 2: style 1207 has member 7 and uses
  // plain style 1.
  const int member = style % 100;
  CTextImage plain;
  // Keeps this temporary picture out of the surface registry.
  plain.SetAutoRestore(false);
  plain.m_Font = m_Font;
  // This goes through the cache as well, under the plain style's own key.
  if (!plain.Render(text, (member - 3) % 3, bpp, useDIB)) return false;
  int width = 0, height = 0;
  plain.GetSize(&width, &height);

  Offset shadows[4];
  int shadowCount = 0;
  Offset textAt{1, 1};
  // The outlined styles need one spare pixel on every side. The 64-bit type gives even an offset
  // of INT_MIN an absolute value and keeps the size check below from overflowing.
  int64_t marginX = 2, marginY = 2;
  if (style <= 5) {
    // Shadow and text both start at 0 on an axis the offset does not push the shadow along.
    marginX = std::llabs(static_cast<int64_t>(m_ShadowX));
    marginY = std::llabs(static_cast<int64_t>(m_ShadowY));
    if (width + marginX > INT_MAX || height + marginY > INT_MAX) return false;
    // An offset of (3, -2) gives margins 3 and 2, the shadow at (3, 0) and the text at (0, 2),
    // which leaves the shadow 3 pixels right of the text and 2 above it.
    shadows[0] = {m_ShadowX >= 1 ? m_ShadowX : 0, m_ShadowY >= 1 ? m_ShadowY : 0};
    shadowCount = 1;
    textAt = {m_ShadowX >= 1 ? 0 : static_cast<int>(marginX), m_ShadowY >= 1 ? 0 : static_cast<int>(marginY)};
  } else {
    const Outline* outline = OutlineOf(style);
    if (outline == nullptr) return false;
    shadowCount = outline->count;
    std::copy(outline->copies, outline->copies + shadowCount, shadows);
  }

  // Uses the depth the plain picture really got, so both surfaces match even when the requested
  // depth was 0.
  if (!MakeInner(width + static_cast<int>(marginX), height + static_cast<int>(marginY), plain.GetBpp(), useDIB)) {
    return false;
  }
  m_MarginX = static_cast<int>(marginX);
  m_MarginY = static_cast<int>(marginY);
  // Starts from a wholly transparent picture, so areas that no copy reaches stay invisible.
  m_Inner->FillAll(0);
  m_Inner->SetAlphaEnable(true);
  m_Inner->FillAlphaAll(0);

  // Only the colour plane changes; the glyph shapes in the alpha plane stay, so one rendering
  // serves for both shadow and text.
  plain.FillAll(m_ShadowColor);
  for (int i = 0; i < shadowCount; ++i) DrawAll(&plain, shadows[i].x, shadows[i].y, m_ShadowAlpha);
  plain.FillAll(GetColor());
  // Drawn last so that the text lies over the shadow or outline copies.
  DrawAll(&plain, textAt.x, textAt.y, 256);
  return true;
}

// Copies colour and alpha into tightly packed rows, so the kept picture does not depend on the
// pitch of the surface it came from. Returns null when the surface cannot be locked or has no
// alpha plane.
std::shared_ptr<const GlyphPicture> CTextImage::KeepPicture() {
  CSurface* inner = Inner();
  CImageLock lock(inner);
  if (inner == nullptr || !lock.IsLocked() || inner->GetAlphaBits() == nullptr) return nullptr;
  auto picture = std::make_shared<GlyphPicture>();
  inner->GetSize(&picture->width, &picture->height);
  picture->bpp = inner->GetBpp();
  picture->marginX = m_MarginX;
  picture->marginY = m_MarginY;
  const size_t rowBytes = static_cast<size_t>(picture->width) * SurfaceBytesPerPixel(picture->bpp);
  const size_t width = static_cast<size_t>(picture->width);
  picture->pixels.resize(rowBytes * picture->height);
  picture->alpha.resize(width * picture->height);
  for (int y = 0; y < picture->height; ++y) {
    // Row by row because a surface row can be longer than its pixels: five 24-bit pixels take 15
    // bytes, but a DIB row is padded to 16.
    std::memcpy(picture->pixels.data() + y * rowBytes, inner->GetBits() + static_cast<ptrdiff_t>(y) * inner->GetPitch(),
                rowBytes);
    std::memcpy(picture->alpha.data() + y * width,
                inner->GetAlphaBits() + static_cast<ptrdiff_t>(y) * inner->GetAlphaPitch(), width);
  }
  return picture;
}

// The reverse of KeepPicture: builds a new inner surface and fills both planes from the packed
// rows. On failure no inner surface is left, and Render goes on to draw the text.
bool CTextImage::TakePicture(const GlyphPicture& picture, int bpp, bool useDIB) {
  // A desktop of another depth since the picture was kept gives another image: draw it afresh.
  if (!MakeInner(picture.width, picture.height, bpp, useDIB) || m_Inner->GetBpp() != picture.bpp) {
    m_Inner.reset();
    return false;
  }
  // The alpha plane has to be enabled before its bits are asked for.
  m_Inner->SetAlphaEnable(true);
  CImageLock lock(m_Inner.get());
  if (m_Inner->GetAlphaBits() == nullptr || !lock.IsLocked()) {
    m_Inner.reset();
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(picture.width) * SurfaceBytesPerPixel(picture.bpp);
  const size_t width = static_cast<size_t>(picture.width);
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(m_Inner->GetBits() + static_cast<ptrdiff_t>(y) * m_Inner->GetPitch(),
                picture.pixels.data() + y * rowBytes, rowBytes);
    std::memcpy(m_Inner->GetAlphaBits() + static_cast<ptrdiff_t>(y) * m_Inner->GetAlphaPitch(),
                picture.alpha.data() + y * width, width);
  }
  // Render cleared the margins, and a cached picture skips the code that computes them, so they
  // travel with the picture.
  m_MarginX = picture.marginX;
  m_MarginY = picture.marginY;
  return true;
}
