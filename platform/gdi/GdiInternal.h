// Inside the GDI area: the objects behind the handles and the table that checks every handle.
// Handles are serial numbers, never addresses, so a stale handle can never reach a newer object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DcText.h"
#include "platform/kernel/Types.h"

namespace platform::gdi {

enum class ObjectKind { kBitmap };

class GdiObject {
 public:
  virtual ~GdiObject() = default;
  virtual ObjectKind Kind() const = 0;
  // The GetObjectA answer: bytes written into buffer (size bytes long), or needed when it is null.
  virtual int Describe(int size, void* buffer) const = 0;

  bool stock = false;
  int selections = 0;  // contexts that have it selected
};

// A DIB section, or the 1 x 1 stock bitmap (no pixels) every memory context starts with.
class Bitmap : public GdiObject {
 public:
  ObjectKind Kind() const override { return ObjectKind::kBitmap; }
  int Describe(int size, void* buffer) const override;

  bool HasPixels() const { return bits != nullptr; }
  int BytesPerPixel() const { return bitCount / 8; }
  // Row y counted from the top, whichever way the rows are stored.
  uint8_t* Row(int y) const {
    int stored = topDown ? y : height - 1 - y;
    return bits.get() + static_cast<ptrdiff_t>(stored) * stride;
  }

  BITMAPINFOHEADER header{};
  DWORD masks[3] = {};
  int width = 1;
  int height = 1;
  int bitCount = 1;
  int stride = 0;
  bool topDown = true;
  DibFormat format = DibFormat::k32;
  std::unique_ptr<uint8_t[]> bits;
};

struct DeviceContext {
  enum class Type { kScreen, kWindow, kMemory };
  Type type = Type::kScreen;
  HWND window = nullptr;
  std::map<ObjectKind, uint64_t> selected;  // handles of the objects selected, by kind
  DcTextState text;                          // the font lives here, not in selected
  bool drawn = false;                        // a window context drew into the window's picture
};

uint64_t AddObject(std::unique_ptr<GdiObject> object);
GdiObject* FindObject(uint64_t handle);
// The handle of the stock object of a kind (made on first use).
uint64_t StockObject(ObjectKind kind);
void RemoveObject(uint64_t handle);

uint64_t AddContext(std::unique_ptr<DeviceContext> context);
DeviceContext* FindContext(uint64_t handle);
void RemoveContext(uint64_t handle);

// The bitmap a context has selected, when it is a DIB section with pixels.
Bitmap* SelectedDib(DeviceContext* context);

inline uint64_t ToKey(const void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }
inline HGDIOBJ ToObjectHandle(uint64_t key) { return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(key)); }
inline HDC ToDcHandle(uint64_t key) { return reinterpret_cast<HDC>(static_cast<uintptr_t>(key)); }

}  // namespace platform::gdi
