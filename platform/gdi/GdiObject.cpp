/*
 * Keeps the table that turns handles into bitmaps and device contexts, and answers deletion and
 * description calls through it. The table owns what is added to it; a lookup lends a pointer that
 * lasts until the entry is removed. The add, find and remove functions take no lock themselves,
 * while the public calls hold GdiLock around them. Stock objects sit in the same table, made on
 * first request and kept through deletion.
 */
#include "platform/gdi/GdiObject.h"

#include <atomic>
#include <cstring>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiTesting.h"

namespace platform::gdi {
namespace {

struct HandleTable {
  // Objects and contexts share one serial so no handle of one kind is ever taken for the other.
  uint64_t next = 0x1000;
  std::map<uint64_t, std::unique_ptr<GdiObject>> objects;
  std::map<uint64_t, std::unique_ptr<DeviceContext>> contexts;
  std::map<ObjectKind, uint64_t> stock;
};

HandleTable& T() {
  static HandleTable table;
  return table;
}

}  // namespace

// Recursive, so a call that already holds it can enter another that locks it again.
std::recursive_mutex& GdiLock() {
  static std::recursive_mutex lock;
  return lock;
}

uint64_t AddObject(std::unique_ptr<GdiObject> object) {
  HandleTable& t = T();
  // The serial moves on before it is used, so the first key is 0x1010 and the next 0x1020, and a
  // null handle matches no entry.
  uint64_t key = (t.next += 0x10);
  t.objects[key] = std::move(object);
  return key;
}

GdiObject* FindObject(uint64_t handle) {
  auto it = T().objects.find(handle);
  return it == T().objects.end() ? nullptr : it->second.get();
}

uint64_t StockObject(ObjectKind kind) {
  HandleTable& t = T();
  auto it = t.stock.find(kind);
  if (it != t.stock.end()) return it->second;
  std::unique_ptr<GdiObject> object;
  switch (kind) {
    case ObjectKind::kBitmap:
      object = std::make_unique<Bitmap>();
      break;
  }
  object->stock = true;
  uint64_t key = AddObject(std::move(object));
  t.stock[kind] = key;
  return key;
}

void RemoveObject(uint64_t handle) { T().objects.erase(handle); }

uint64_t AddContext(std::unique_ptr<DeviceContext> context) {
  HandleTable& t = T();
  uint64_t key = (t.next += 0x10);
  t.contexts[key] = std::move(context);
  return key;
}

DeviceContext* FindContext(uint64_t handle) {
  auto it = T().contexts.find(handle);
  return it == T().contexts.end() ? nullptr : it->second.get();
}

void RemoveContext(uint64_t handle) { T().contexts.erase(handle); }

Bitmap* SelectedDib(DeviceContext* context) {
  if (context == nullptr) return nullptr;
  auto it = context->selected.find(ObjectKind::kBitmap);
  if (it == context->selected.end()) return nullptr;
  GdiObject* object = FindObject(it->second);
  if (object == nullptr || object->Kind() != ObjectKind::kBitmap) return nullptr;
  Bitmap* bitmap = static_cast<Bitmap*>(object);
  // The stock bitmap is found like any other but has no pixels, so a context still holding it
  // gives null.
  return bitmap->HasPixels() ? bitmap : nullptr;
}

int Bitmap::Describe(int size, void* buffer) const {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = width;
  bm.bmHeight = height;
  // The stock bitmap's row is a single one-bit pixel, rounded up to a 16-bit word, hence 2 bytes.
  bm.bmWidthBytes = HasPixels() ? stride : 2;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bitCount);
  bm.bmBits = bits.get();
  int full = HasPixels() ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
  if (buffer == nullptr) return full;
  // A buffer too small for DIBSECTION but large enough for BITMAP gets just the BITMAP part; a
  // smaller one gets nothing and the answer 0.
  if (HasPixels() && size >= static_cast<int>(sizeof(DIBSECTION))) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = header;
    std::memcpy(ds.dsBitfields, masks, sizeof masks);
    std::memcpy(buffer, &ds, sizeof ds);
    return sizeof ds;
  }
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  std::memcpy(buffer, &bm, sizeof bm);
  return sizeof bm;
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (IsFontHandle(object)) return DeleteFont(object);
  GdiObject* found = FindObject(ToKey(object));
  if (found == nullptr) return FALSE;
  // Tested before the selection count, so a stock object answers TRUE even while contexts have it
  // selected.
  if (found->stock) return TRUE;
  if (found->selections > 0) return FALSE;
  RemoveObject(ToKey(object));
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  GdiObject* found = FindObject(ToKey(object));
  if (found == nullptr || (buffer != nullptr && size <= 0)) return 0;
  return found->Describe(size, buffer);
}

namespace platform::testing {

int GdiObjectCount() {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  int count = static_cast<int>(T().contexts.size());
  for (const auto& entry : T().objects) {
    if (!entry.second->stock) ++count;
  }
  return count;
}

}  // namespace platform::testing
