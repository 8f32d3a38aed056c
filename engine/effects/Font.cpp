/*
 * Measures and draws text with GDI fonts that are built from a stored description for one
 * operation and then deleted. Measuring and drawing strip carriage returns and split lines with
 * the same helper, so their line advances agree. The measuring methods borrow the screen's device
 * context, while drawing uses the caller's. The handle cached by CreateHandle is separate and is
 * not used by these operations.
 */
#include "engine/effects/Font.h"

#include <algorithm>

#include "engine/effects/FontSmoothing.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

namespace {

const char* const kFaces[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

// Calls line(start, length, endedByLineFeed) for every line of text: those a line feed ends and
// then the rest after the last one, even when it is empty. A line feed inside a double-byte
// character (never a real one) does not count.
template <class F>
void ForEachLine(const std::string& text, F line) {
  size_t start = 0;
  // Steps by whole characters. For "ab\ncd" it reports (0, 2, true) and then (3, 2, false); "a\n"
  // gives (0, 1, true) and an empty last line at 2.
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    n = SjisCharLength(text, i);
    if (n == 1 && text[i] == '\n') {
      line(start, i - start, true);
      start = i + 1;
    }
  }
  line(start, text.size() - std::min(start, text.size()), false);
}

// The font to be measured must already be selected into the context.
int LineHeight(HDC dc) {
  SIZE space{};
  GetTextExtentPoint32A(dc, " ", 1, &space);
  return space.cy;
}

// Each entry is a FIXED with its fraction first, so {0, 1} is 1.0.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace

CFont::CFont() {
  m_Desc.faceName = kFaces[0];
  // Only the first font turns smoothing on; the singleton's lock is not worth taking per glyph.
  static const bool smoothing = (CFontSmoothing::GetFontSmoothing(), true);
  (void)smoothing;
}

CFont::CFont(const CFont& other) : m_Desc(other.m_Desc) {}

// A handle cached here before the assignment still has the old look until CreateHandle replaces
// it.
CFont& CFont::operator=(const CFont& other) {
  m_Desc = other.m_Desc;
  return *this;
}

CFont::~CFont() { ReleaseHandle(); }

void CFont::FontFaceByType(int type) {
  if (type >= 0 && type < static_cast<int>(std::size(kFaces))) m_Desc.faceName = kFaces[type];
}

HFONT CFont::CreateFontHandle() const {
  // The escapement is passed as the orientation too, so the characters turn together with their
  // baseline.
  return CreateFontA(m_Desc.height, m_Desc.width, m_Desc.escapement, m_Desc.escapement, m_Desc.weight, m_Desc.italic, m_Desc.underline, m_Desc.strikeOut,
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, static_cast<DWORD>(m_Desc.quality), 0,
                     m_Desc.faceName.c_str());
}

HFONT CFont::CreateHandle() {
  ReleaseHandle();
  m_Handle = CreateFontHandle();
  return m_Handle;
}

void CFont::ReleaseHandle() {
  if (m_Handle != nullptr) DeleteObject(m_Handle);
  // Cleared so that a second release, such as the destructor's, does not delete the handle again.
  m_Handle = nullptr;
}

DWORD CFont::GetGlyphOutline(UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                             void* buffer) const {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontHandle();
  HGDIOBJ old = SelectObject(dc, font);
  DWORD result = GetGlyphOutlineA(dc, character, format, metrics, bufferSize, buffer, &kIdentity);
  // The font has to leave the context before it is deleted, since GDI objects must not be deleted
  // while selected.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return result;
}

bool CFont::GetTextMetrics(TEXTMETRICA* metrics) const {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontHandle();
  HGDIOBJ old = SelectObject(dc, font);
  bool ok = GetTextMetricsA(dc, metrics) != FALSE;
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return ok;
}

void CFont::GetTextExtent(const std::string& text, int* width, int* height) const {
  *width = 0;
  *height = 0;
  if (text.empty()) return;
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontHandle();
  HGDIOBJ old = SelectObject(dc, font);
  std::string lines = RemoveCarriageReturns(text);
  int lineHeight = LineHeight(dc);
  // With a line height of 24 and a gap of 4, "a\nb\n" counts as three lines and measures 84 high;
  // the gap is added after the last line too.
  ForEachLine(lines, [&](size_t start, size_t length, bool) {
    SIZE size{};
    GetTextExtentPoint32A(dc, lines.data() + start, static_cast<int>(length), &size);
    *width = std::max<int>(*width, size.cx);
    *height += m_Desc.lineGap + lineHeight;
  });
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

std::pair<int, int> CFont::GetTextSize(const std::string& text) const {
  std::pair<int, int> size;
  GetTextExtent(text, &size.first, &size.second);
  return size;
}

bool CFont::DrawText(HDC dc, int x, int y, const std::string& text) const {
  if (text.empty()) return true;
  HFONT font = CreateFontHandle();
  HGDIOBJ oldFont = SelectObject(dc, font);
  // The old colours, mode and font are kept here and put back below, because the context belongs
  // to the caller.
  COLORREF oldText = SetTextColor(dc, m_Desc.textColor);
  COLORREF oldBack = SetBkColor(dc, m_Desc.backColor);
  int oldMode = SetBkMode(dc, m_Desc.transparent ? TRANSPARENT : OPAQUE);
  std::string lines = RemoveCarriageReturns(text);
  int lineHeight = LineHeight(dc);
  int top = y;
  ForEachLine(lines, [&](size_t start, size_t length, bool endedByLineFeed) {
    TextOutA(dc, x, top, lines.data() + start, static_cast<int>(length));
    if (endedByLineFeed) top += m_Desc.lineGap + lineHeight;
  });
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  return true;
}
