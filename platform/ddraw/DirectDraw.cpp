// The DirectDraw object, its class registration and the area's test seam.
#include <map>

#include "platform/ddraw/DDrawInternal.h"
#include "platform/ddraw/DDrawTesting.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/window/Window.h"

namespace platform::ddraw {
namespace {

// Provides the DirectDraw object that COM creation hands out, together with the shared settings by
// which tests steer it and the surfaces. A created object must first be initialized and then given
// a cooperative level before it makes surfaces; changing the display mode needs the exclusive
// level. Mode changes go through ChangeDisplaySettingsA and are noted in a display record that all
// the objects share. The seam functions write the settings, and the object and the surfaces read
// them through small accessors under the same lock.
struct Settings {
  // A step with no entry does not fail.
  std::map<testing::Step, bool> failing;
  bool videoMemoryRefused = false;
  bool format555 = false;
  bool hasReportedFormat = false;
  DDPIXELFORMAT reportedFormat{};
  testing::DisplayRecord display;
};

// Allocated once and never freed, so objects released during static destruction can still use it.
// The reference is unguarded: callers take DDrawLock first.
Settings& TheSettings() {
  static Settings* settings = new Settings;
  return *settings;
}

// The initialized flag, the level and the mode flag belong to each object, while the display
// record is shared, so the record shows the latest change by any of them.
class SoftDirectDraw : public ComObject<IDirectDraw7> {
 public:
  SoftDirectDraw() { ++LiveObjects(); }

  HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (clipper == nullptr || flags != 0) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (!initialized_) return DDERR_NOTINITIALIZED;
    if (StepFails(testing::Step::kCreateClipper)) return DDERR_GENERIC;
    return CreateSoftClipper(clipper);
  }

  // Checks the request, settles the format and the memory, and leaves the pixels to
  // CreateSoftSurface. The out pointer is cleared before the other checks, so a failed call leaves
  // it null.
  HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (surface == nullptr) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (!initialized_) return DDERR_NOTINITIALIZED;
    // SetCooperativeLevel never stores 0, so 0 means that no level has been set.
    if (level_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
    const DWORD needed = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    if ((desc->dwFlags & needed) != needed) return DDERR_INVALIDPARAMS;
    const DWORD caps = desc->ddsCaps.dwCaps;
    // Only plain off-screen surfaces are made, and asking for system and video memory together is
    // refused.
    if (!(caps & DDSCAPS_OFFSCREENPLAIN) || ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)))
      return DDERR_INVALIDPARAMS;
    // Without DDSD_PIXELFORMAT the surface takes the display's format, so a later blit between it
    // and one of another format is refused.
    DDPIXELFORMAT format = DisplayPixelFormat();
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
      format = desc->ddpfPixelFormat;
      if (format.dwSize != sizeof(DDPIXELFORMAT) || !(format.dwFlags & DDPF_RGB) || !SupportedFormat(format))
        return DDERR_INVALIDPIXELFORMAT;
    }
    if (StepFails(testing::Step::kCreateSurface)) return DDERR_GENERIC;
    // Without a memory asked for, the surface goes where a card would put it.
    const bool video = !(caps & DDSCAPS_SYSTEMMEMORY);
    // There is no fallback to system memory here; the caller has to ask again with
    // DDSCAPS_SYSTEMMEMORY.
    if (video && VideoMemoryRefused()) return DDERR_OUTOFVIDEOMEMORY;
    // The stored caps name exactly one kind of memory. DDSCAPS_OFFSCREENPLAIN alone gains
    // DDSCAPS_VIDEOMEMORY, which is also what lets the surface be lost later.
    const DWORD placed = (caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) |
                         (video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    return CreateSoftSurface(desc->dwWidth, desc->dwHeight, format, placed, surface);
  }

  // The caps must be given but their contents are not looked at. Either result may be null, though
  // not both.
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, LPDWORD total, LPDWORD free) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (caps == nullptr || (total == nullptr && free == nullptr)) return DDERR_INVALIDPARAMS;
    if (!initialized_) return DDERR_NOTINITIALIZED;
    if (StepFails(testing::Step::kGetAvailableVidMem)) return DDERR_GENERIC;
    DWORD t = 0, f = 0;
    GetVideoMemoryFigure(&t, &f);
    if (total != nullptr) *total = t;
    if (free != nullptr) *free = f;
    return DD_OK;
  }

  // The driver is compared as a pointer and never read: null, DDCREATE_HARDWAREONLY and
  // DDCREATE_EMULATIONONLY are accepted, and the GUID of a particular device is refused.
  HRESULT Initialize(GUID* driver) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (initialized_) return DDERR_ALREADYINITIALIZED;
    const bool emulation = driver == DDCREATE_EMULATIONONLY;
    if (driver != nullptr && driver != DDCREATE_HARDWAREONLY && !emulation) return DDERR_INVALIDPARAMS;
    // Null counts as hardware. After a failure the object stays uninitialized, so a caller can try
    // again, for example with emulation only.
    if (StepFails(emulation ? testing::Step::kInitializeEmulation : testing::Step::kInitializeHardware))
      return DDERR_GENERIC;
    initialized_ = true;
    return DD_OK;
  }

  // Succeeds even when this object set no mode; the display is then left alone, but the call still
  // counts as a restore. If the display change fails, modeSet_ stays true and FinalRelease tries
  // once more.
  HRESULT RestoreDisplayMode() override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (!initialized_) return DDERR_NOTINITIALIZED;
    if (StepFails(testing::Step::kRestoreDisplayMode)) return DDERR_GENERIC;
    // The window's own mode change, as the system changer makes it.
    if (modeSet_ && ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) return DDERR_GENERIC;
    // The record is read, changed and written back whole, so the lock must be held throughout or
    // another object's change could be overwritten.
    testing::DisplayRecord record = CurrentDisplay();
    record.modeSet = false;
    ++record.restores;
    RecordDisplay(record);
    modeSet_ = false;
    return DD_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (!initialized_) return DDERR_NOTINITIALIZED;
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    // Exactly one of normal and full screen must be asked for; both or neither is refused.
    if (normal == fullScreen) return DDERR_INVALIDPARAMS;
    // Full screen needs the exclusive flag and a live window. For the normal level the window is
    // not checked at all.
    if (fullScreen && (!(flags & DDSCL_EXCLUSIVE) || !IsWindow(window))) return DDERR_INVALIDPARAMS;
    if (normal && (flags & DDSCL_EXCLUSIVE)) return DDERR_INVALIDPARAMS;
    if (StepFails(testing::Step::kSetCooperativeLevel)) return DDERR_GENERIC;
    // Going from full screen back to normal does not undo a display mode; that takes
    // RestoreDisplayMode or the object's release.
    level_ = flags;
    testing::DisplayRecord record = CurrentDisplay();
    record.cooperativeLevel = flags;
    RecordDisplay(record);
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags) override {
    std::lock_guard<std::recursive_mutex> guard(DDrawLock());
    if (!initialized_) return DDERR_NOTINITIALIZED;
    if (flags != 0 || width == 0 || height == 0 || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
      return DDERR_INVALIDPARAMS;
    // The exclusive flag is only ever stored along with full screen, so this one test covers both.
    if (!(level_ & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    if (StepFails(testing::Step::kSetDisplayMode)) return DDERR_GENERIC;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = bpp;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    // A rate of 0 leaves the frequency out of dmFields, so the choice is left to the display
    // change.
    if (refreshRate != 0) {
      mode.dmFields |= DM_DISPLAYFREQUENCY;
      mode.dmDisplayFrequency = refreshRate;
    }
    // The record and modeSet_ change only after the display has, so a refused mode leaves both as
    // they were.
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return DDERR_GENERIC;
    testing::DisplayRecord record = CurrentDisplay();
    record.modeSet = true;
    record.width = width;
    record.height = height;
    record.bpp = bpp;
    record.refreshRate = refreshRate;
    RecordDisplay(record);
    modeSet_ = true;
    return DD_OK;
  }

 protected:
  // Unlike RestoreDisplayMode this does not ask the seam, ignores a failed display change and does
  // not add to the count of restores.
  void FinalRelease() override {
    {
      std::lock_guard<std::recursive_mutex> guard(DDrawLock());
      // An object released in full screen gives the display back, as the system does.
      if (modeSet_) {
        ChangeDisplaySettingsA(nullptr, 0);
        testing::DisplayRecord record = CurrentDisplay();
        record.modeSet = false;
        RecordDisplay(record);
      }
    }
    --LiveObjects();
    delete this;
  }

 private:
  bool initialized_ = false;
  DWORD level_ = 0;
  bool modeSet_ = false;
};

// Makes an object that still has to be initialized. The result is cast to the interface before it
// becomes a void pointer, because the caller turns that pointer straight back into an
// IDirectDraw7. On failure it is not written.
HRESULT CreateDirectDraw(REFIID iid, void** object) {
  if (!(iid == IID_IDirectDraw7)) return E_NOINTERFACE;
  if (StepFails(testing::Step::kCreateInstance)) return E_FAIL;
  *object = static_cast<IDirectDraw7*>(new SoftDirectDraw);
  return S_OK;
}

// Naming the class id links this file, and with it the class's registration.
struct Registration {
  // Runs during static initialization. The class id at the end of the file is a constant, so it
  // already has its value by then.
  Registration() { RegisterComClass(CLSID_DirectDraw, CreateDirectDraw); }
} g_registration;

}  // namespace

// Recursive because calls nest: CreateSurface holds the lock while StepFails and
// VideoMemoryRefused take it again. It is never freed, so late releases can still lock it.
std::recursive_mutex& DDrawLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

// Atomic because the count also changes outside the lock, for instance in CreateDirectDraw and at
// the end of each FinalRelease.
std::atomic<size_t>& LiveObjects() {
  static std::atomic<size_t> count{0};
  return count;
}

bool StepFails(testing::Step step) {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  auto found = TheSettings().failing.find(step);
  return found != TheSettings().failing.end() && found->second;
}

bool VideoMemoryRefused() {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  return TheSettings().videoMemoryRefused;
}

bool DisplayFormat555() {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  return TheSettings().format555;
}

// The pointer leads into the shared settings, so the caller must hold the lock for as long as it
// reads through it, as the surface's Describe does through its callers.
const DDPIXELFORMAT* ReportedPixelFormat() {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  return TheSettings().hasReportedFormat ? &TheSettings().reportedFormat : nullptr;
}

void RecordDisplay(const testing::DisplayRecord& record) {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  TheSettings().display = record;
}

testing::DisplayRecord CurrentDisplay() {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  return TheSettings().display;
}

// Asks the desktop for its depth at each call, so the answer follows a mode change.
DDPIXELFORMAT DisplayPixelFormat() {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof(DDPIXELFORMAT);
  format.dwFlags = DDPF_RGB;
  HDC screen = ::GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ::ReleaseDC(nullptr, screen);
  // The seam matters only at a depth of 16. A 15-bit desktop also stores 16 bits a pixel, hence
  // the bit count below.
  if (depth == 15 || (depth == 16 && DisplayFormat555())) {
    format.dwRGBBitCount = 16;
    format.dwRBitMask = 0x7C00, format.dwGBitMask = 0x03E0, format.dwBBitMask = 0x001F;
  } else if (depth == 16) {
    format.dwRGBBitCount = 16;
    format.dwRBitMask = 0xF800, format.dwGBitMask = 0x07E0, format.dwBBitMask = 0x001F;
  } else {
    // Any depth other than 15, 16 and 24 is described as 32 bits.
    format.dwRGBBitCount = depth == 24 ? 24 : 32;
    format.dwRBitMask = 0xFF0000, format.dwGBitMask = 0xFF00, format.dwBBitMask = 0xFF;
  }
  return format;
}

// The masks must match as a set: red 0x7C00 with green 0x7E0 is refused. Surfaces rely on the bit
// count being whole bytes, since they divide it by 8.
bool SupportedFormat(const DDPIXELFORMAT& f) {
  if (f.dwRGBBitCount == 16)
    return f.dwBBitMask == 0x1F && ((f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x3E0) ||
                                    (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x7E0));
  if (f.dwRGBBitCount == 24 || f.dwRGBBitCount == 32)
    return f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF;
  return false;
}

namespace testing {

// The setting holds for each later call of the step, not just the next, until it is cleared or
// ResetAll runs.
void FailStep(Step step, bool fail) {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  TheSettings().failing[step] = fail;
}

void SetVideoMemoryRefused(bool refused) {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  TheSettings().videoMemoryRefused = refused;
}

void SetDisplayFormat555(bool on) {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  TheSettings().format555 = on;
}

// The format is copied, so the caller's own need not outlive the call.
void SetReportedPixelFormat(const DDPIXELFORMAT* format) {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  TheSettings().hasReportedFormat = format != nullptr;
  if (format != nullptr) TheSettings().reportedFormat = *format;
}

void LoseVideoMemorySurfaces() { LoseAllVideoMemorySurfaces(); }

DisplayRecord GetDisplayRecord() { return CurrentDisplay(); }

size_t LiveObjectCount() { return LiveObjects().load(); }

// Only the settings and the record go back. Existing objects keep their state: a lost surface
// stays lost, and the live count is untouched.
void ResetAll() {
  std::lock_guard<std::recursive_mutex> guard(DDrawLock());
  TheSettings() = Settings();
}

}  // namespace testing
}  // namespace platform::ddraw

// Class and interface ids of this system's own.
const CLSID CLSID_DirectDraw = {0x7D1C2A01, 0x5E3B, 0x4C8F, {0x9A, 0x10, 0x3D, 0x62, 0x44, 0x8E, 0x01, 0x21}};
const IID IID_IDirectDraw7 = {0x7D1C2A02, 0x5E3B, 0x4C8F, {0x9A, 0x10, 0x3D, 0x62, 0x44, 0x8E, 0x01, 0x22}};
