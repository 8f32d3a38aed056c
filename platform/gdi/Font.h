// Inside the GDI area: the font objects behind HFONT handles, and the stock font a context
// starts with.
#pragma once

#include <cstdint>

#include "platform/gdi/DcText.h"
#include "platform/gdi/GlyphCache.h"

namespace platform::gdi {

struct FontObject {
  FontInstance* instance = nullptr;
  int escapement = 0;
  int orientation = 0;
  int weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 0;
  int quality = 0;
  int pitchAndFamily = 0;
  bool stock = false;
  int selections = 0;  // contexts that have it selected
};

// The live font behind a handle, or null.
FontObject* FindFont(HGDIOBJ handle);
// The font a context draws with: its selected font, else the stock font; null when no face is
// installed.
FontObject* CurrentFont(const DcTextState& state);
// Whether glyphs of the font are drawn with anti-aliasing now.
bool IsSmooth(const FontObject& font);
bool FontSmoothingEnabled();

}  // namespace platform::gdi
