// The engine's description of a GDI font with the colours and line spacing text is drawn with.
// It holds no device context: every measuring or drawing operation makes the GDI font from the
// description, works with it and deletes it again. Text is Shift-JIS; lines end at '\n', and
// carriage returns are ignored.
#pragma once

#include <string>
#include <utility>

#include "platform/gdi/GdiText.h"

class CFont {
 public:
  CFont();
  // A copy takes the whole description; the cached handle stays with its owner.
  CFont(const CFont& other);
  CFont& operator=(const CFont& other);
  virtual ~CFont();

  void SetFaceName(const std::string& face) { m_Desc.faceName = face; }
  std::string GetFaceName() const { return m_Desc.faceName; }
  // 0 to 3: the gothic, proportional gothic, mincho and proportional mincho faces; any other
  // number leaves the face as it is.
  void FontFaceByType(int type);

  void SetSize(int height, int width) {
    m_Desc.height = height;
    m_Desc.width = width;
  }
  void GetSize(int* height, int* width) const {
    *height = m_Desc.height;
    *width = m_Desc.width;
  }
  std::pair<int, int> GetSizePair() const { return {m_Desc.width, m_Desc.height}; }

  void SetWeight(int weight) { m_Desc.weight = weight; }
  int GetWeight() const { return m_Desc.weight; }
  void SetEscapement(int escapement) { m_Desc.escapement = escapement; }
  int GetEscapement() const { return m_Desc.escapement; }
  void SetQuality(int quality) { m_Desc.quality = quality; }
  int GetQuality() const { return m_Desc.quality; }
  void SetItalic(bool italic) { m_Desc.italic = italic; }
  bool GetItalic() const { return m_Desc.italic; }
  void SetUnderline(bool underline) { m_Desc.underline = underline; }
  bool GetUnderline() const { return m_Desc.underline; }
  void SetStrikeOut(bool strikeOut) { m_Desc.strikeOut = strikeOut; }
  bool GetStrikeOut() const { return m_Desc.strikeOut; }
  void SetLineGap(int gap) { m_Desc.lineGap = gap; }
  int GetLineGap() const { return m_Desc.lineGap; }
  COLORREF SetColor(COLORREF color) { return m_Desc.textColor = color; }
  COLORREF GetColor() const { return m_Desc.textColor; }
  void SetBackColor(COLORREF color) { m_Desc.backColor = color; }
  COLORREF GetBackColor() const { return m_Desc.backColor; }
  void SetTransparent(bool transparent) { m_Desc.transparent = transparent; }
  bool IsTransparent() const { return m_Desc.transparent; }

  // The same description: text drawn with either looks alike.
  bool SameAs(const CFont& other) const { return m_Desc == other.m_Desc; }

  // A new GDI font from the description; the caller deletes it.
  HFONT CreateFontHandle() const;
  // Replaces the cached font by a new one, which this object keeps and deletes.
  HFONT CreateHandle();
  void ReleaseHandle();

  DWORD GetGlyphOutline(UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, void* buffer) const;
  bool GetTextMetrics(TEXTMETRICA* metrics) const;
  // Widest line and n x (line height + line gap) for n lines, the line height being that of a
  // space.
  void GetTextExtent(const std::string& text, int* width, int* height) const;
  std::pair<int, int> GetTextSize(const std::string& text) const;
  // Draws the lines at y, y + (line height + gap), ...; the context's font, colours and
  // background mode are as before afterwards. Always true.
  bool DrawText(HDC dc, int x, int y, const std::string& text) const;

 private:
  // Everything a copy takes.
  struct Description {
    std::string faceName;
    int width = 0;
    int height = 12;
    int weight = FW_DONTCARE;
    int escapement = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int quality = ANTIALIASED_QUALITY;
    int lineGap = 0;
    COLORREF textColor = 0x000000;
    COLORREF backColor = 0xFFFFFF;
    bool transparent = false;

    bool operator==(const Description&) const = default;
  };

  Description m_Desc;
  HFONT m_Handle = nullptr;
};
