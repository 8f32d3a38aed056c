/*
 * Owns the fonts programs create and keeps track of which are in use. CreateFontA turns its
 * arguments into a request, gets a matching instance from the glyph cache and stores a font object
 * under a new handle. SelectFont and ReleaseTextState count how many contexts hold a font, and
 * DeleteFont refuses while that count is above zero. A text state without a font stands for the
 * stock font, which is built on first need and never freed. The public calls hold GdiLock; the
 * helpers expect their caller to hold it.
 */
#include "platform/gdi/Font.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi/GdiTextTesting.h"

namespace platform::gdi {
namespace {

// Font handles are serial numbers from a range of their own, so a stale handle never reaches a
// newer font and no handle of another kind of object is ever taken for a font.
constexpr uint64_t kFirstHandle = uint64_t{0x464E54} << 32;
constexpr uint64_t kHandleStep = 0x10;

struct FontTable {
  uint64_t next = kFirstHandle;
  std::map<uint64_t, std::unique_ptr<FontObject>> fonts;
  // The stock font's key, or 0 until StockFont has made it.
  uint64_t stock = 0;
};

FontTable& Table() {
  // Never destroyed: contexts and fonts may still be released while the process ends.
  static FontTable* table = new FontTable;
  return *table;
}

uint64_t KeyOf(const void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }
// Keys lie above 32 bits, so a handle keeps its whole key only where pointers are 64 bits wide.
HGDIOBJ HandleOf(uint64_t key) { return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(key)); }

uint64_t AddFont(std::unique_ptr<FontObject> font) {
  FontTable& table = Table();
  uint64_t key = (table.next += kHandleStep);
  // The font counts as a user of its instance from here until DeleteFont takes the count back.
  ++font->instance->users;
  table.fonts.emplace(key, std::move(font));
  return key;
}

std::unique_ptr<FontObject> MakeFont(const FontRequest& request) {
  FontInstance* instance = GlyphCache::Get().Instance(request);
  if (instance == nullptr) return nullptr;
  auto font = std::make_unique<FontObject>();
  font->instance = instance;
  return font;
}

// What a fresh context has selected: the gothic face at a 16-pixel cell.
uint64_t StockFont() {
  FontTable& table = Table();
  if (table.stock == 0) {
    FontRequest request;
    request.face = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // "ＭＳ ゴシック"
    request.height = 16;
    std::unique_ptr<FontObject> font = MakeFont(request);
    // Nothing is stored on failure, so the next call tries again; callers must cope with key 0,
    // which finds no font.
    if (font == nullptr) return 0;
    font->stock = true;
    font->charSet = SHIFTJIS_CHARSET;
    font->weight = FW_NORMAL;
    table.stock = AddFont(std::move(font));
  }
  return table.stock;
}

}  // namespace

// The table keeps ownership, so the pointer is good only until DeleteFont erases the entry.
FontObject* FindFont(HGDIOBJ handle) {
  auto& fonts = Table().fonts;
  auto it = fonts.find(KeyOf(handle));
  return it == fonts.end() ? nullptr : it->second.get();
}

FontObject* CurrentFont(const DcTextState& state) {
  FontObject* font = state.font != nullptr ? FindFont(state.font) : nullptr;
  // Also catches a selected handle that no longer finds a font. The result is null only when the
  // stock font cannot be made.
  if (font == nullptr) font = FindFont(HandleOf(StockFont()));
  return font;
}

// A quality that asks for or against smoothing decides by itself; any other value follows the
// general setting.
bool IsSmooth(const FontObject& font) {
  switch (font.quality) {
    case NONANTIALIASED_QUALITY:
      return false;
    case ANTIALIASED_QUALITY:
    case CLEARTYPE_QUALITY:
      return true;
    default:
      return FontSmoothingEnabled();
  }
}

bool IsFontHandle(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  return FindFont(object) != nullptr;
}

HGDIOBJ SelectFont(DcTextState* state, HGDIOBJ font) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  FontObject* chosen = FindFont(font);
  if (state == nullptr || chosen == nullptr) return nullptr;
  HGDIOBJ previous = state->font != nullptr ? static_cast<HGDIOBJ>(state->font) : HandleOf(StockFont());
  // Selecting the same font again changes no count. This includes choosing the stock font by
  // handle in a fresh state, whose font then stays null.
  if (previous == font) return previous;
  // A null state->font means the stock font was standing in uncounted, so nothing is taken off.
  // From a fresh state, selecting A only raises A to 1; selecting B next lowers A to 0 and raises
  // B to 1.
  if (FontObject* old = FindFont(previous); old != nullptr && state->font != nullptr && old->selections > 0)
    --old->selections;
  state->font = static_cast<HFONT>(font);
  ++chosen->selections;
  return previous;
}

BOOL DeleteFont(HGDIOBJ handle) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  FontObject* font = FindFont(handle);
  if (font == nullptr) return FALSE;
  // Comes before the selection check, so the stock font answers true even while a context holds
  // it.
  if (font->stock) return TRUE;
  if (font->selections > 0) return FALSE;
  // Done before the erase, which destroys the font that leads to the instance.
  --font->instance->users;
  Table().fonts.erase(KeyOf(handle));
  return TRUE;
}

void ReleaseTextState(DcTextState* state) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (state == nullptr || state->font == nullptr) return;
  if (FontObject* font = FindFont(state->font); font != nullptr && font->selections > 0) --font->selections;
  // Back to the stock font, so a second release finds null and cannot lower the count twice.
  state->font = nullptr;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD, DWORD, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  FontRequest request;
  // Face names are at most 31 characters, as in a font description.
  if (face != nullptr) request.face.assign(face, strnlen(face, 31));
  // The sign is passed on, as it has a meaning in CreateFont: positive is the cell height,
  // negative the character height.
  request.height = height;
  request.width = width;
  // The request knows only bold or not: 600 and above is bold, 400 is not. The exact weight is
  // kept below for GetTextMetricsA.
  request.bold = weight >= FW_SEMIBOLD;
  request.italic = italic != 0;
  std::unique_ptr<FontObject> font = MakeFont(request);
  if (font == nullptr) return nullptr;
  // These attributes are not part of the request to the glyph cache; they are kept per font and
  // read back from there.
  font->escapement = escapement;
  font->orientation = orientation;
  font->weight = weight;
  font->italic = italic != 0;
  font->underline = underline != 0;
  font->strikeOut = strikeOut != 0;
  font->charSet = static_cast<int>(charSet);
  font->quality = static_cast<int>(quality);
  font->pitchAndFamily = static_cast<int>(pitchAndFamily);
  return static_cast<HFONT>(HandleOf(AddFont(std::move(font))));
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  FontObject* font = state != nullptr ? CurrentFont(*state) : nullptr;
  if (font == nullptr || metrics == nullptr) return FALSE;
  const FontMetrics& m = font->instance->Metrics();
  // Filled in a local copy, so the caller's structure is untouched when the call fails.
  TEXTMETRICA tm{};
  tm.tmHeight = m.height;
  tm.tmAscent = m.ascent;
  tm.tmDescent = m.descent;
  tm.tmInternalLeading = m.internalLeading;
  tm.tmExternalLeading = m.externalLeading;
  tm.tmAveCharWidth = m.aveCharWidth;
  tm.tmMaxCharWidth = m.maxCharWidth;
  // A font created with "don't care" reports the normal weight, 400, instead of 0.
  tm.tmWeight = font->weight == FW_DONTCARE ? FW_NORMAL : font->weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font->italic ? 0xFF : 0;
  tm.tmUnderlined = font->underline ? 0xFF : 0;
  tm.tmStruckOut = font->strikeOut ? 0xFF : 0;
  // Despite its name, TMPF_FIXED_PITCH is set for fonts with variable pitch, so it goes with
  // proportional.
  tm.tmPitchAndFamily = TMPF_TRUETYPE | TMPF_VECTOR | (m.proportional ? TMPF_FIXED_PITCH : 0);
  tm.tmCharSet = static_cast<BYTE>(font->charSet);
  *metrics = tm;
  return TRUE;
}

namespace platform::testing {

std::string FontFamilyOf(HFONT handle) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  FontObject* font = FindFont(handle);
  return font != nullptr ? font->instance->FamilyName() : std::string();
}

std::string FontFileOf(HFONT handle) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  FontObject* font = FindFont(handle);
  return font != nullptr ? font->instance->FileName() : std::string();
}

int FontFacesOpened() {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  return GlyphCache::Get().FacesOpened();
}

// Leaves the stock font out, so its creation on first use does not change the number and a test
// can spot fonts that were not deleted.
int LiveFontCount() {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  int count = 0;
  for (const auto& entry : Table().fonts)
    if (!entry.second->stock) ++count;
  return count;
}

}  // namespace platform::testing
