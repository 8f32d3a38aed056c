/*
 * Keeps device contexts and DIB sections as entries in one process-wide table and hands out their
 * keys, cast to pointers, as handles. Calls that take a handle turn it back into a key and look it
 * up, so a stale or foreign one finds nothing. Pixels reach text drawing in three steps:
 * CreateDIBSection allocates them, SelectObject ties them to a memory context, and SelectedTarget
 * describes them. Font handles go on to the font side together with the context's text state. A
 * bitmap has to leave its context, or the context has to be freed, before DeleteObject accepts it.
 */
#include "platform/gdi/DcStandIn.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/DcText.h"

namespace platform::gdi {
namespace {

struct StandInBitmap {
  std::vector<uint8_t> pixels;
  TextTarget target;  // top is null for the stock bitmap, which has no pixels
  // For a DIB section this is 0 or 1, because SelectObject refuses one that is already held;
  // DeleteObject needs it to be 0.
  int selections = 0;
  bool stock = false;
};

// The 1 x 1 bitmap without pixels that memory contexts start with.
constexpr uint64_t kStockBitmap = 0x1000;

struct StandInContext {
  bool memory = false;
  bool fromGetDC = false;
  // A key into the bitmap table; it stays 0 in a context from GetDC, and no entry has that key.
  uint64_t bitmap = 0;
  DcTextState text;
};

struct StandInTable {
  // Contexts and bitmaps draw from this one counter, so a key never names both kinds and is not
  // handed out twice.
  uint64_t next = kStockBitmap;
  std::map<uint64_t, std::unique_ptr<StandInContext>> contexts;
  std::map<uint64_t, std::unique_ptr<StandInBitmap>> bitmaps;

  StandInTable() {
    auto stock = std::make_unique<StandInBitmap>();
    stock->stock = true;
    bitmaps.emplace(kStockBitmap, std::move(stock));
  }
};

StandInTable& Table() {
  // Never destroyed: contexts may still be released while the process ends.
  static StandInTable* table = new StandInTable;
  return *table;
}

uint64_t KeyOf(const void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

StandInContext* FindContext(HDC dc) {
  auto it = Table().contexts.find(KeyOf(dc));
  return it == Table().contexts.end() ? nullptr : it->second.get();
}

StandInBitmap* FindBitmap(uint64_t key) {
  auto it = Table().bitmaps.find(key);
  return it == Table().bitmaps.end() ? nullptr : it->second.get();
}

HDC NewContext(bool memory, bool fromGetDC) {
  auto context = std::make_unique<StandInContext>();
  context->memory = memory;
  context->fromGetDC = fromGetDC;
  if (memory) context->bitmap = kStockBitmap;
  // The counter moves before it is used: the first handle is 0x1010, which leaves 0x1000 to the
  // stock bitmap.
  uint64_t key = (Table().next += 0x10);
  Table().contexts.emplace(key, std::move(context));
  return reinterpret_cast<HDC>(static_cast<uintptr_t>(key));
}

void FreeContext(HDC dc, StandInContext* context) {
  // A context from GetDC holds key 0, so the look-up finds nothing and no count changes. The
  // counts must drop before the erase, which destroys the context they are read from.
  if (StandInBitmap* bitmap = FindBitmap(context->bitmap)) --bitmap->selections;
  ReleaseTextState(&context->text);
  Table().contexts.erase(KeyOf(dc));
}

}  // namespace

std::recursive_mutex& GdiLock() {
  // Recursive because calls nest: SelectObject holds the lock while SelectFont takes it again on
  // the same thread.
  static std::recursive_mutex lock;
  return lock;
}

// The pointer leads into the table's own entry and dies with the context, so a caller keeps
// GdiLock for as long as it uses it.
DcTextState* TextStateOf(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  StandInContext* context = FindContext(dc);
  return context != nullptr ? &context->text : nullptr;
}

bool SelectedTarget(HDC dc, TextTarget* target) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  StandInContext* context = FindContext(dc);
  StandInBitmap* bitmap = context != nullptr ? FindBitmap(context->bitmap) : nullptr;
  // Covers a context from GetDC, which has no bitmap, and a memory context that still has the
  // stock one, whose top is null.
  if (bitmap == nullptr || bitmap->target.top == nullptr) return false;
  *target = bitmap->target;
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC GetDC(HWND) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  return NewContext(false, true);
}

int ReleaseDC(HWND, HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  StandInContext* context = FindContext(dc);
  // Memory contexts are turned away here and stay alive; DeleteDC frees them.
  if (context == nullptr || !context->fromGetDC) return 0;
  FreeContext(dc, context);
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (dc != nullptr && FindContext(dc) == nullptr) return nullptr;
  return NewContext(true, false);
}

BOOL DeleteDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  StandInContext* context = FindContext(dc);
  if (context == nullptr) return FALSE;
  FreeContext(dc, context);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  StandInContext* context = FindContext(dc);
  if (context == nullptr) return nullptr;
  if (IsFontHandle(object)) return SelectFont(&context->text, object);
  // A bitmap goes only into a memory context, and only into one at a time.
  StandInBitmap* bitmap = FindBitmap(KeyOf(object));
  if (!context->memory || bitmap == nullptr) return nullptr;
  HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(context->bitmap));
  // Must come before the check for other holders: a bitmap selected again into its own context
  // already counts 1 and would be refused.
  if (context->bitmap == KeyOf(object)) return previous;
  // The stock bitmap is exempt because many memory contexts have it selected at once.
  if (!bitmap->stock && bitmap->selections > 0) return nullptr;
  if (StandInBitmap* old = FindBitmap(context->bitmap)) --old->selections;
  context->bitmap = KeyOf(object);
  ++bitmap->selections;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (IsFontHandle(object)) return DeleteFont(object);
  StandInBitmap* bitmap = FindBitmap(KeyOf(object));
  if (bitmap == nullptr) return FALSE;
  if (bitmap->stock) return TRUE;
  // Erasing a selected bitmap would leave its context with a key that finds nothing, so the caller
  // first selects another bitmap or deletes the context.
  if (bitmap->selections > 0) return FALSE;
  Table().bitmaps.erase(KeyOf(object));
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  // Cleared first, so each failure below leaves the caller with a null pixel pointer.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int width = h.biWidth;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // With these limits the largest bitmap, 16384 x 16384 at 32 bits, takes 1 GiB.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  TextTarget::Format format;
  if (h.biBitCount == 32 && h.biCompression == BI_RGB) {
    format = TextTarget::Format::k32;
  } else if (h.biBitCount == 24 && h.biCompression == BI_RGB) {
    format = TextTarget::Format::k24;
  } else if (h.biBitCount == 16 && h.biCompression == BI_RGB) {
    format = TextTarget::Format::k555;
  } else if (h.biBitCount == 16 && h.biCompression == BI_BITFIELDS) {
    DWORD red = 0;
    // Only the red mask is read: 0xF800 selects 5-6-5, and any other value is taken as 5-5-5.
    std::memcpy(&red, reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER), sizeof red);
    format = red == 0xF800 ? TextTarget::Format::k565 : TextTarget::Format::k555;
  } else {
    return nullptr;
  }
  auto bitmap = std::make_unique<StandInBitmap>();
  // Rows are rounded up to whole 4-byte units. A 24-bit row 5 pixels wide has 120 bits: (120 + 31)
  // / 32 * 4 gives 16 bytes, of which 15 hold pixels.
  ptrdiff_t stride = (static_cast<ptrdiff_t>(width) * h.biBitCount + 31) / 32 * 4;
  bitmap->pixels.assign(static_cast<size_t>(stride) * height, 0);
  bool topDown = h.biHeight < 0;
  bitmap->target.format = format;
  bitmap->target.width = width;
  bitmap->target.height = height;
  bitmap->target.pitch = topDown ? stride : -stride;
  // A bottom-up bitmap stores its top row last. With 3 rows of 16 bytes, top is at offset 32 and
  // the pitch of -16 leads down to offsets 16 and 0.
  bitmap->target.top = bitmap->pixels.data() + (topDown ? 0 : stride * (height - 1));
  // The caller gets the start of the storage in both orders, which is the bottom row when the
  // height was positive.
  if (bits != nullptr) *bits = bitmap->pixels.data();
  uint64_t key = (Table().next += 0x10);
  // Moving the pointer leaves the bitmap and its pixel buffer where they are, so target.top and
  // the caller's bits stay valid until the erase in DeleteObject.
  Table().bitmaps.emplace(key, std::move(bitmap));
  return reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(key));
}
