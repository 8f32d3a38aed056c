// Off-screen surfaces and clippers. A surface's pixels are a top-down DIB section of the GDI area,
// so its device context is an ordinary memory context over the same memory a lock hands out.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/ddraw/DDrawInternal.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Window.h"

namespace platform::ddraw {
namespace {

// Implements in software the surfaces and clippers that the DirectDraw object hands out.
// CreateSoftSurface builds a surface and has it allocate its pixel memory; after that a caller
// reaches the pixels through Lock, through GetDC or by blitting from another surface. These three
// exclude one another: an outstanding lock or device context on either surface makes a blit report
// busy. Live surfaces are kept in one shared set, so that losing video memory can mark them lost,
// after which blits, locks and device contexts fail until Restore. The interface methods take the
// shared lock, and the steps the test seam can fail are asked about after the arguments and state
// have been checked.
class SoftClipper : public ComObject<IDirectDrawClipper> {
 public:
  SoftClipper() { ++LiveObjects(); }

  // A null window is accepted and clears the stored one. A non-null handle is tested with IsWindow
  // here only; GetHWnd returns whatever was stored.
  HRESULT SetHWnd(DWORD flags, HWND window) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (flags != 0 || (window != nullptr && !IsWindow(window))) return DDERR_INVALIDPARAMS;
    if (StepFails(testing::Step::kSetHWnd)) return DDERR_GENERIC;
    window_ = window;
    return DD_OK;
  }

  HRESULT GetHWnd(HWND* window) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (window == nullptr) return DDERR_INVALIDPARAMS;
    *window = window_;
    return DD_OK;
  }

 protected:
  void FinalRelease() override {
    --LiveObjects();
    delete this;
  }

 private:
  HWND window_ = nullptr;
};

class SoftSurface;
// The set is allocated once and never freed, so a surface released during static destruction still
// finds it. It holds plain pointers without references: the constructor adds a surface and
// FinalRelease takes it out.
std::set<SoftSurface*>& Surfaces() {
  static std::set<SoftSurface*>* surfaces = new std::set<SoftSurface*>;
  return *surfaces;
}

class SoftSurface : public ComObject<IDirectDrawSurface7> {
 public:
  // The surface joins the shared set before it has any pixel memory, and no lock is taken here, so
  // the creating call must already hold it, as SoftDirectDraw::CreateSurface does.
  SoftSurface(DWORD width, DWORD height, const DDPIXELFORMAT& format, DWORD caps)
      : width_(width), height_(height), format_(format), caps_(caps) {
    ++LiveObjects();
    Surfaces().insert(this);
  }

  // Makes the pixel memory; false when the section cannot be had.
  bool Allocate() {
    // The three masks must follow the header directly, because that is where a BITMAPINFO with
    // BI_BITFIELDS keeps them.
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    // The limit keeps the LONG arithmetic below from overflowing: 32767 pixels of 4 bytes make a
    // pitch of 131068.
    if (width_ > 0x7FFF || height_ > 0x7FFF) return false;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = static_cast<LONG>(width_);
    // A negative height makes the section top-down, so row 0 is at the lowest address and Lock and
    // Copy can find a row as top times pitch.
    info.header.biHeight = -static_cast<LONG>(height_);
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(format_.dwRGBBitCount);
    // A 24-bit section has one fixed layout and takes no masks. At 16 bits BI_RGB would mean
    // 5-5-5, so the masks are needed to get 5-6-5.
    info.header.biCompression = format_.dwRGBBitCount == 24 ? BI_RGB : BI_BITFIELDS;
    info.masks[0] = format_.dwRBitMask, info.masks[1] = format_.dwGBitMask, info.masks[2] = format_.dwBBitMask;
    void* bits = nullptr;
    // The global qualifier is needed because the GetDC and ReleaseDC methods of this class hide
    // the GDI functions of the same names.
    HDC screen = ::GetDC(nullptr);
    bitmap_ = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (bitmap_ == nullptr || bits == nullptr) return false;
    bits_ = static_cast<uint8_t*>(bits);
    // DIB rows are padded to a multiple of four bytes. A row of 3 pixels at 24 bits has 9 bytes,
    // and (9 + 3) & ~3 gives a pitch of 12.
    pitch_ = (static_cast<LONG>(width_) * static_cast<LONG>(format_.dwRGBBitCount / 8) + 3) & ~3;
    return true;
  }

  // Only copies from another surface, or from this one, are done: a null source or any effects are
  // refused. A null rectangle means the whole surface, differing sizes stretch, and flags other
  // than DDBLT_KEYSRC have no influence.
  HRESULT Blt(LPRECT destinationRect, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags,
              DDBLTFX* effects) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (source == nullptr || effects != nullptr) return DDERR_INVALIDPARAMS;
    // The cast is unchecked, so the source must be a surface made by CreateSoftSurface.
    auto* from = static_cast<SoftSurface*>(source);
    RECT to = destinationRect != nullptr ? *destinationRect : Whole();
    RECT take = sourceRect != nullptr ? *sourceRect : from->Whole();
    HRESULT ready = ReadyToBlit(from, to, take, (flags & DDBLT_KEYSRC) != 0);
    if (FAILED(ready)) return ready;
    if (StepFails(testing::Step::kBlt)) return DDERR_GENERIC;
    Copy(from, to, take, (flags & DDBLT_KEYSRC) != 0);
    return DD_OK;
  }

  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (source == nullptr || x > 0x7FFF || y > 0x7FFF) return DDERR_INVALIDPARAMS;
    auto* from = static_cast<SoftSurface*>(source);
    RECT take = sourceRect != nullptr ? *sourceRect : from->Whole();
    // The target takes its size from the source rectangle, so BltFast never stretches. It does not
    // clip either: a 100-wide source at x = 600 on a 640-wide surface ends at 700 and gets
    // DDERR_INVALIDRECT.
    RECT to{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + (take.right - take.left),
            static_cast<LONG>(y) + (take.bottom - take.top)};
    HRESULT ready = ReadyToBlit(from, to, take, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
    if (FAILED(ready)) return ready;
    if (StepFails(testing::Step::kBltFast)) return DDERR_GENERIC;
    Copy(from, to, take, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
    return DD_OK;
  }

  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (key == nullptr || flags != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
    if (!hasKey_) return DDERR_NOCOLORKEY;
    *key = key_;
    return DD_OK;
  }

  // Selects the section into a new memory context, so GDI draws straight into the surface's
  // pixels. One context may be out at a time, and it shuts out Lock and blits until ReleaseDC. The
  // caller's handle is null after each failure past the first check.
  HRESULT GetDC(HDC* dc) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (dc == nullptr) return DDERR_INVALIDPARAMS;
    *dc = nullptr;
    if (lost_) return DDERR_SURFACELOST;
    if (dc_ != nullptr) return DDERR_DCALREADYCREATED;
    if (locked_) return DDERR_SURFACEBUSY;
    if (StepFails(testing::Step::kGetDC)) return DDERR_GENERIC;
    HDC memory = CreateCompatibleDC(nullptr);
    if (memory == nullptr) return DDERR_GENERIC;
    // The object that was selected before is kept, because GiveBackDC must put it back before the
    // context and the bitmap are deleted.
    previous_ = SelectObject(memory, bitmap_);
    if (previous_ == nullptr) {
      DeleteDC(memory);
      return DDERR_GENERIC;
    }
    dc_ = memory;
    *dc = memory;
    return DD_OK;
  }

  // Only the context that GetDC handed out is accepted. When the seam fails the step, the context
  // stays out and the surface stays busy.
  HRESULT ReleaseDC(HDC dc) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (dc == nullptr || dc != dc_) return DDERR_INVALIDPARAMS;
    if (StepFails(testing::Step::kReleaseDC)) return DDERR_GENERIC;
    GiveBackDC();
    return DD_OK;
  }

  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    if (StepFails(testing::Step::kGetSurfaceDesc)) return DDERR_GENERIC;
    Describe(desc);
    return DD_OK;
  }

  HRESULT IsLost() override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    return lost_ ? DDERR_SURFACELOST : DD_OK;
  }

  // The rectangle only moves the returned pointer; the description still gives the size of the
  // whole surface. A surface holds one lock at a time, even for rectangles that do not overlap.
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE event) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2) || event != nullptr) return DDERR_INVALIDPARAMS;
    RECT area = rect != nullptr ? *rect : Whole();
    if (!Inside(area, Whole())) return DDERR_INVALIDRECT;
    if (lost_) return DDERR_SURFACELOST;
    if (locked_ || dc_ != nullptr) return DDERR_SURFACEBUSY;
    if (StepFails(testing::Step::kLock)) return DDERR_GENERIC;
    // Describe clears the whole structure, so the pointer and its flag have to be set after it.
    Describe(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // With a pitch of 1280 and 2 bytes a pixel, left 10 and top 2 give an offset of 2 * 1280 + 10
    // * 2 = 2580 bytes.
    desc->lpSurface = bits_ + static_cast<ptrdiff_t>(area.top) * pitch_ +
                      static_cast<ptrdiff_t>(area.left) * (format_.dwRGBBitCount / 8);
    locked_ = true;
    return DD_OK;
  }

  // On a surface that is not lost this succeeds and leaves the pixels as they are.
  HRESULT Restore() override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (StepFails(testing::Step::kRestore)) return DDERR_GENERIC;
    if (lost_) {
      // The memory comes back, its contents do not.
      std::memset(bits_, 0, static_cast<size_t>(pitch_) * height_);
      lost_ = false;
    }
    return DD_OK;
  }

  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (flags != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
    if (StepFails(testing::Step::kSetColorKey)) return DDERR_GENERIC;
    // A null key removes the key. The old value stays in key_, so readers must ask hasKey_ first.
    hasKey_ = key != nullptr;
    if (key != nullptr) key_ = *key;
    return DD_OK;
  }

  // Being lost is not checked, so a lock taken before the loss can still be given back.
  HRESULT Unlock(LPRECT) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (!locked_) return DDERR_NOTLOCKED;
    if (StepFails(testing::Step::kUnlock)) return DDERR_GENERIC;
    locked_ = false;
    return DD_OK;
  }

  // Only the flag changes: system-memory surfaces are passed over, and the pixels, an open lock
  // and a device context stay as they were. The caller holds the lock.
  void Lose() {
    if (caps_ & DDSCAPS_VIDEOMEMORY) lost_ = true;
  }

 protected:
  void FinalRelease() override {
    {
      std::lock_guard<std::recursive_mutex> guard(DDrawLock());
      // The surface must leave the set before it is deleted, or LoseAllVideoMemorySurfaces would
      // follow a dangling pointer.
      Surfaces().erase(this);
      // A context still out is given back first, since GDI does not delete a bitmap that is
      // selected into one.
      GiveBackDC();
      if (bitmap_ != nullptr) DeleteObject(bitmap_);
      bitmap_ = nullptr;
    }
    --LiveObjects();
    delete this;
  }

 private:
  RECT Whole() const { return RECT{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)}; }

  // Right and bottom are exclusive, and empty or reversed rectangles are refused, which also keeps
  // the divisions in Copy away from zero.
  static bool Inside(const RECT& r, const RECT& bounds) {
    return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom &&
           r.left < r.right && r.top < r.bottom;
  }

  bool SameFormat(const SoftSurface& other) const {
    return format_.dwRGBBitCount == other.format_.dwRGBBitCount && format_.dwRBitMask == other.format_.dwRBitMask &&
           format_.dwGBitMask == other.format_.dwGBitMask && format_.dwBBitMask == other.format_.dwBBitMask;
  }

  // Holds the checks Blt and BltFast share; Copy relies on them and checks nothing itself. The
  // order decides the error: a bad rectangle on a lost surface reports DDERR_INVALIDRECT.
  HRESULT ReadyToBlit(SoftSurface* from, const RECT& to, const RECT& take, bool keyed) const {
    if (!Inside(to, Whole()) || !Inside(take, from->Whole())) return DDERR_INVALIDRECT;
    if (lost_ || from->lost_) return DDERR_SURFACELOST;
    if (locked_ || from->locked_ || dc_ != nullptr || from->dc_ != nullptr) return DDERR_SURFACEBUSY;
    if (!SameFormat(*from)) return DDERR_INVALIDPIXELFORMAT;
    if (keyed && !from->hasKey_) return DDERR_NOCOLORKEY;
    return DD_OK;
  }

  // Nearest pixel when the sizes differ. The source is read from a copy when both are one
  // surface, so overlapping rectangles blit as if through a temporary.
  void Copy(SoftSurface* from, const RECT& to, const RECT& take, bool keyed) {
    const int bytes = static_cast<int>(format_.dwRGBBitCount / 8);
    const int64_t takeWidth = take.right - take.left, takeHeight = take.bottom - take.top;
    const int64_t toWidth = to.right - to.left, toHeight = to.bottom - to.top;
    std::vector<uint8_t> copy;
    const uint8_t* sourceBits = from->bits_;
    if (from == this) {
      copy.assign(bits_, bits_ + static_cast<size_t>(pitch_) * height_);
      sourceBits = copy.data();
    }
    // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. Two bytes
    // give 0xFFFF.
    const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    const uint32_t low = from->key_.dwColorSpaceLowValue & mask, high = from->key_.dwColorSpaceHighValue & mask;
    for (int64_t y = 0; y < toHeight; ++y) {
      // Integer division rounds down, so the result stays inside the source rectangle. Stretching
      // 4 rows to 8, target row 5 reads source row 5 * 4 / 8 = 2.
      const int64_t sy = take.top + y * takeHeight / toHeight;
      const uint8_t* sourceRow = sourceBits + sy * from->pitch_;
      uint8_t* row = bits_ + (to.top + y) * pitch_;
      // Equal widths without a key allow a whole row to be copied at once; the heights may still
      // differ.
      if (!keyed && takeWidth == toWidth) {
        std::memcpy(row + to.left * bytes, sourceRow + take.left * bytes, static_cast<size_t>(toWidth) * bytes);
        continue;
      }
      for (int64_t x = 0; x < toWidth; ++x) {
        const int64_t sx = take.left + x * takeWidth / toWidth;
        uint32_t value = 0;
        std::memcpy(&value, sourceRow + sx * bytes, bytes);
        // The key is a range with both ends included, compared on the whole pixel value and not on
        // each colour. A matching pixel leaves the target as it was.
        if (keyed && (value & mask) >= low && (value & mask) <= high) continue;
        std::memcpy(row + (to.left + x) * bytes, &value, bytes);
      }
    }
  }

  // The caller must have checked dwSize, since a full DDSURFACEDESC2 is cleared here. The size is
  // saved across the clearing.
  void Describe(LPDDSURFACEDESC2 desc) const {
    const DWORD size = desc->dwSize;
    std::memset(desc, 0, sizeof(DDSURFACEDESC2));
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = width_;
    desc->dwHeight = height_;
    desc->lPitch = pitch_;
    desc->ddpfPixelFormat = format_;
    // The seam's format changes only what is reported; blits and the pitch go on using format_.
    const DDPIXELFORMAT* reported = ReportedPixelFormat();
    if (reported != nullptr) desc->ddpfPixelFormat = *reported;
    desc->ddsCaps.dwCaps = caps_;
    if (hasKey_) desc->ddckCKSrcBlt = key_;
  }

  void GiveBackDC() {
    if (dc_ == nullptr) return;
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    dc_ = nullptr;
    previous_ = nullptr;
  }

  DWORD width_, height_;
  DDPIXELFORMAT format_;
  DWORD caps_;
  HBITMAP bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
  LONG pitch_ = 0;
  bool locked_ = false;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  bool hasKey_ = false;
  DDCOLORKEY key_{};
  bool lost_ = false;
};

}  // namespace

// A surface that fails to allocate is released rather than deleted, so that FinalRelease takes it
// out of the set and the live count. On failure the out pointer is not written.
HRESULT CreateSoftSurface(DWORD width, DWORD height, const DDPIXELFORMAT& format, DWORD caps,
                          IDirectDrawSurface7** out) {
  if (width == 0 || height == 0) return DDERR_INVALIDPARAMS;
  auto* surface = new SoftSurface(width, height, format, caps);
  if (!surface->Allocate()) {
    surface->Release();
    return (caps & DDSCAPS_VIDEOMEMORY) ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
  }
  *out = surface;
  return DD_OK;
}

HRESULT CreateSoftClipper(IDirectDrawClipper** out) {
  *out = new SoftClipper;
  return DD_OK;
}

// Surfaces created later are not affected, and each one marked here needs its own Restore.
void LoseAllVideoMemorySurfaces() {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  for (SoftSurface* surface : Surfaces()) surface->Lose();
}

}  // namespace platform::ddraw
