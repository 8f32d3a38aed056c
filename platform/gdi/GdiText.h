// GDI fonts and text: fonts made from a description and matched to installed faces, the text
// attributes of a device context, drawing and measuring Shift-JIS strings, text metrics, glyph
// bitmaps, and the font-smoothing setting. Strings are code page 932 bytes, as the engine holds
// them; a lead byte (0x81-0x9F, 0xE0-0xFC) and the byte after it are one character.
#pragma once

#include "platform/kernel/Types.h"
#include "platform/window/SystemParameters.h"

typedef DWORD COLORREF;

#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu

// Weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// Character sets, precisions, qualities, pitch and family.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// tmPitchAndFamily bits (the "fixed pitch" bit is set for variable-pitch fonts).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA* LPTEXTMETRICA;

struct FIXED {
  WORD fract;
  short value;
};

struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};

struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;  // left of the black box from the origin, top above the baseline
  short gmCellIncX;
  short gmCellIncY;
};
typedef GLYPHMETRICS* LPGLYPHMETRICS;

// GetGlyphOutlineA formats. Bitmap rows are padded to 4 bytes and run top-down; GGO_BITMAP is
// one bit per pixel, most significant first; the gray formats one byte per pixel holding 0-4,
// 0-16 or 0-64. GGO_NATIVE and GGO_BEZIER outlines are not offered (GDI_ERROR).
#define GGO_METRICS 0u
#define GGO_BITMAP 1u
#define GGO_NATIVE 2u
#define GGO_BEZIER 3u
#define GGO_GRAY2_BITMAP 4u
#define GGO_GRAY4_BITMAP 5u
#define GGO_GRAY8_BITMAP 6u
#define GGO_GLYPH_INDEX 0x0080u
#define GGO_UNHINTED 0x0100u


// A font from a description. Height > 0 asks for the cell height (ascent + descent), < 0 for
// the character (em) height, 0 for a default cell height of 16. Width 0 keeps the face's
// proportions, else it is the average character width. The four Japanese face names the
// system uses ("ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝" in code page 932)
// map to IPA Gothic, IPA P Gothic, IPA Mincho and IPA P Mincho; any other face to the closest
// installed face, with characters it lacks taken from the best Japanese face. Weights from 600
// up and italics are synthesised when the face has no such style. Lines are always drawn
// horizontally: escapement and orientation are kept but not applied. Null when no face is
// installed at all.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);

// Device-context text attributes; each answers the previous value (CLR_INVALID / 0 for a
// handle that is not a context). A new context draws black on white, opaque.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int GetBkMode(HDC dc);

// Draws count bytes of text with the selected font into the context's selected DIB, the top
// left of the first character's cell at (x, y). The text colour is blended over the pixels by
// each glyph's coverage (anti-aliased for ANTIALIASED_QUALITY and CLEARTYPE_QUALITY, and for
// the default qualities while font smoothing is on; two-level otherwise). An opaque background
// first fills the text's cell box with the back colour. A context without pixels draws nothing.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// Width of count bytes of text (sum of the characters' advances) and the font's cell height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
// One glyph of the selected font: a single-byte code, (lead << 8) | trail for a double-byte
// character, or a glyph index of the face with GGO_GLYPH_INDEX. Answers the bytes the bitmap
// takes (written when buffer is given and large enough), 0 for GGO_METRICS or an empty glyph,
// GDI_ERROR for a format not offered, a too small buffer or a context without a font.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics, DWORD bufferSize,
                       LPVOID buffer, const MAT2* matrix);

