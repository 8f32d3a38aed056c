/*
 * Creates and frees screen, window and memory contexts, and records in each which object of every
 * kind is selected. GetDC and CreateCompatibleDC both build through NewContext; ReleaseDC and
 * DeleteDC both run Deselect before removing the entry, so that the objects' selection counts come
 * back down. SelectObject keeps those counts in step as objects are swapped, and SelectedTarget
 * turns the selected bitmap into the row layout that text drawing works on. The context table is
 * used under GdiLock.
 */
#include "platform/gdi/DeviceContext.h"

#include <atomic>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/gdi/WindowFrame.h"
#include "platform/window/Window.h"

using namespace platform::gdi;

namespace {

// Atomic because GdiFlush counts without taking GdiLock.
std::atomic<long> g_flushCount{0};

// Has to run before RemoveContext, since the list of selected objects goes away with the context.
// An object that can no longer be found is passed over.
void Deselect(DeviceContext* context) {
  for (auto& entry : context->selected) {
    GdiObject* object = FindObject(entry.second);
    if (object != nullptr && object->selections > 0) --object->selections;
  }
  context->selected.clear();
  ReleaseTextState(&context->text);
}

HDC NewContext(DeviceContext::Type type, HWND window) {
  auto context = std::make_unique<DeviceContext>();
  context->type = type;
  context->window = window;
  // Only memory contexts start with a recorded and counted bitmap. For everything else the map
  // stays empty, and SelectObject names the stock object as the previous one.
  if (type == DeviceContext::Type::kMemory) {
    uint64_t stock = StockObject(ObjectKind::kBitmap);
    context->selected[ObjectKind::kBitmap] = stock;
    ++FindObject(stock)->selections;
  }
  return ToDcHandle(AddContext(std::move(context)));
}

}  // namespace

HDC GetDC(HWND window) {
  if (window != nullptr && !IsWindow(window)) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (window == nullptr) return NewContext(DeviceContext::Type::kScreen, nullptr);
  if (WindowDCRefused()) return nullptr;
  DropDeadWindowFrames();
  return NewContext(DeviceContext::Type::kWindow, window);
}

int ReleaseDC(HWND, HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DeviceContext* context = FindContext(ToKey(dc));
  // A memory context answers 0 and stays alive, as it belongs to DeleteDC.
  if (context == nullptr || context->type == DeviceContext::Type::kMemory) return 0;
  // What a window context drew shows when it is given back.
  PresentIfDrawn(context);
  Deselect(context);
  RemoveContext(ToKey(dc));
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  if (FindContext(ToKey(dc)) == nullptr) return 0;
  switch (index) {
    case BITSPIXEL:
      return platform::GetDesktopBitsPerPixel();
    case PLANES:
      return 1;
    default:
      return 0;
  }
}

HDC CreateCompatibleDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  // Null stands for the screen and is accepted; a handle that is not a live context fails.
  if (dc != nullptr && FindContext(ToKey(dc)) == nullptr) return nullptr;
  return NewContext(DeviceContext::Type::kMemory, nullptr);
}

BOOL DeleteDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DeviceContext* context = FindContext(ToKey(dc));
  if (context == nullptr) return FALSE;
  Deselect(context);
  RemoveContext(ToKey(dc));
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DeviceContext* context = FindContext(ToKey(dc));
  if (context == nullptr) return nullptr;
  if (IsFontHandle(object)) return SelectFont(&context->text, object);
  GdiObject* found = FindObject(ToKey(object));
  if (found == nullptr) return nullptr;
  ObjectKind kind = found->Kind();
  auto current = context->selected.find(kind);
  uint64_t previous = current != context->selected.end() ? current->second : StockObject(kind);
  // Covers selecting the current object again, which must not count twice, and selecting the stock
  // object where it already stands in by default. For a bitmap it must also come before the check
  // below, which would find it in use by this very context.
  if (previous == ToKey(object)) return object;
  if (kind == ObjectKind::kBitmap) {
    if (context->type != DeviceContext::Type::kMemory) return nullptr;
    if (!found->stock && found->selections > 0) return nullptr;  // selected elsewhere
  }
  GdiObject* old = FindObject(previous);
  // Only an object recorded in the map was counted. A stock object that merely stood in for a
  // missing entry was not, so its count is left alone.
  if (current != context->selected.end() && old != nullptr && old->selections > 0) --old->selections;
  context->selected[kind] = ToKey(object);
  ++found->selections;
  return ToObjectHandle(previous);
}

namespace platform::gdi {

// The state lives inside the context, so the pointer holds only until ReleaseDC or DeleteDC;
// callers keep GdiLock while they use it.
DcTextState* TextStateOf(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DeviceContext* context = FindContext(ToKey(dc));
  return context != nullptr ? &context->text : nullptr;
}

bool SelectedTarget(HDC dc, TextTarget* target) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  Bitmap* bitmap = SelectedDib(FindContext(ToKey(dc)));
  if (bitmap == nullptr) return false;
  target->top = bitmap->Row(0);
  // Bottom-up rows lie in memory in reverse, so the step to the row below is negative: a stride of
  // 64 gives a pitch of -64.
  target->pitch = bitmap->topDown ? bitmap->stride : -static_cast<ptrdiff_t>(bitmap->stride);
  target->width = bitmap->width;
  target->height = bitmap->height;
  target->format = bitmap->format;
  return true;
}

}  // namespace platform::gdi

BOOL GdiFlush() {
  g_flushCount.fetch_add(1);
  return TRUE;
}

namespace platform::testing {
long GdiFlushCount() { return g_flushCount.load(); }
}  // namespace platform::testing
