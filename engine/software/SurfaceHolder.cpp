/*
 * Stands in for an image whose storage class is picked when it is created or loaded. Calls are
 * forwarded while a created image is held; otherwise setters do nothing and getters answer false,
 * zero, null or, for the kind, -1. Owner and auto-restore are kept in the holder and handed to
 * each new image, while the colour key and the alpha and key switches live in the image and go
 * with it. The second class adds a list of changed rectangles, fed by its fills and by the
 * notifications that follow drawing.
 */
#include "engine/software/SurfaceHolder.h"

#include "engine/foundation/app/AppManager.h"
#include "engine/software/DDSurface.h"
#include "engine/software/DIBSurface.h"
#include "engine/software/DirectDraw.h"
#include "engine/software/MemorySurface.h"

CSurfaceHolder::CSurfaceHolder() : m_Owner(CAppManager::GetHWnd()) {}

// The qualified call spells out that no override in a derived class runs here, since the derived
// part is already destroyed by this point.
CSurfaceHolder::~CSurfaceHolder() { CSurfaceHolder::Release(); }

// DirectDraw comes first when preferred and obtainable, and then useDIB has no say; a null manager
// result falls back to the DIB or memory image. The result is only constructed, so IsCreated is
// expected to stay false until the caller runs Create or Load on it.
void CSurfaceHolder::MakeSurface(bool useDIB) {
  m_Surface.reset();
  CDirectDraw* directDraw = m_PreferDirectDraw ? CDirectDrawManager::Get(m_Owner) : nullptr;
  if (directDraw != nullptr) {
    m_Surface = std::make_unique<CDDSurface>(directDraw);
  } else if (useDIB) {
    m_Surface = std::make_unique<CDIBSurface>();
  } else {
    m_Surface = std::make_unique<CMemorySurface>();
  }
  // Before anything creates it, so that its registration carries them.
  m_Surface->SetOwner(m_Owner);
  // Set on the image directly, because the holder's own setters forward only to a created image
  // and would skip this one.
  m_Surface->SetAutoRestore(m_AutoRestore);
}

// The old image is released before the new one is tried, so a failure leaves the holder empty, not
// with its former picture. Pointers and locks taken from the old image end here.
bool CSurfaceHolder::Create(int width, int height, int bpp, bool useDIB) {
  Release();
  MakeSurface(useDIB);
  if (m_Surface->Create(width, height, bpp, useDIB)) return true;
  Release();
  return false;
}

// Follows the same order as Create, so a file that fails to load also costs the previous image.
bool CSurfaceHolder::Load(const std::string& fileName, int bpp, bool useDIB) {
  Release();
  MakeSurface(useDIB);
  if (m_Surface->Load(fileName, bpp, useDIB)) return true;
  Release();
  return false;
}

// An image that was constructed but never created, as after a failed Create, skips its own Release
// but is still destroyed. A second call finds no image and does nothing.
void CSurfaceHolder::Release() {
  if (IsCreated()) m_Surface->Release();
  m_Surface.reset();
}

// Tests the pointer first, then asks the image, so the forwarders below need only this one check.
bool CSurfaceHolder::IsCreated() { return m_Surface != nullptr && m_Surface->IsCreated(); }

bool CSurfaceHolder::SaveBMP(const std::string& fileName) { return IsCreated() && m_Surface->SaveBMP(fileName); }

void CSurfaceHolder::SetColorKeyEnable(bool enable) {
  if (IsCreated()) m_Surface->SetColorKeyEnable(enable);
}

void CSurfaceHolder::SetAlphaEnable(bool enable) {
  if (IsCreated()) m_Surface->SetAlphaEnable(enable);
}

bool CSurfaceHolder::IsColorKeyEnabled() { return IsCreated() && m_Surface->IsColorKeyEnabled(); }

bool CSurfaceHolder::IsAlphaEnabled() { return IsCreated() && m_Surface->IsAlphaEnabled(); }

void CSurfaceHolder::SetColorKey(COLORREF key) {
  if (IsCreated()) m_Surface->SetColorKey(key);
}

// With no image the answer is 0, which is also the value of a black key.
uint32_t CSurfaceHolder::GetColorKey() { return IsCreated() ? m_Surface->GetColorKey() : 0; }

bool CSurfaceHolder::HasAlphaPlane() { return IsCreated() && m_Surface->HasAlphaPlane(); }

// SurfaceKind gives the same -1 for an unsupported depth, so a negative kind means nothing can be
// drawn from it.
int CSurfaceHolder::GetKind() { return IsCreated() ? m_Surface->GetKind() : -1; }

SIZE CSurfaceHolder::GetSize() { return IsCreated() ? m_Surface->GetSize() : SIZE{0, 0}; }

// Writes zeros when empty, so callers that build a rectangle from the size get an empty one. Null
// pointers are checked here only for that case; otherwise they go on to the image as they are.
void CSurfaceHolder::GetSize(int* width, int* height) {
  if (IsCreated()) {
    m_Surface->GetSize(width, height);
    return;
  }
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
}

// 0 is none of the four depths, so SurfaceDepthIndex turns it into -1 and the stretch locking
// stops.
int CSurfaceHolder::GetBpp() { return IsCreated() ? m_Surface->GetBpp() : 0; }

HBITMAP CSurfaceHolder::GetBitmap() { return IsCreated() ? m_Surface->GetBitmap() : nullptr; }

HDC CSurfaceHolder::GetDC() { return IsCreated() ? m_Surface->GetDC() : nullptr; }

void CSurfaceHolder::ReleaseDC() {
  if (IsCreated()) m_Surface->ReleaseDC();
}

// False when empty, so a CImageLock on an empty holder never calls Unlock.
bool CSurfaceHolder::Lock() { return IsCreated() && m_Surface->Lock(); }

void CSurfaceHolder::Unlock() {
  if (IsCreated()) m_Surface->Unlock();
}

// The pointer belongs to the held image and dies with it at the next Release, Create or Load. Null
// when empty, which SetPixel and GetPixel test for.
uint8_t* CSurfaceHolder::GetBits() { return IsCreated() ? m_Surface->GetBits() : nullptr; }

int CSurfaceHolder::GetPitch() { return IsCreated() ? m_Surface->GetPitch() : 0; }

uint8_t* CSurfaceHolder::GetAlphaBits() { return IsCreated() ? m_Surface->GetAlphaBits() : nullptr; }

int CSurfaceHolder::GetAlphaPitch() { return IsCreated() ? m_Surface->GetAlphaPitch() : 0; }

void CSurfaceHolder::FillAll(COLORREF color) {
  if (IsCreated()) m_Surface->FillAll(color);
}

void CSurfaceHolder::Fill(COLORREF color, int left, int top, int right, int bottom) {
  if (IsCreated()) m_Surface->Fill(color, left, top, right, bottom);
}

void CSurfaceHolder::FillAlphaAll(int value) {
  if (IsCreated()) m_Surface->FillAlphaAll(value);
}

void CSurfaceHolder::FillAlpha(int value, int left, int top, int right, int bottom) {
  if (IsCreated()) m_Surface->FillAlpha(value, left, top, right, bottom);
}

void CSurfaceHolder::CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                               int destinationBottom, int sourceLeft, int sourceTop, int sourceRight,
                               int sourceBottom) {
  if (IsCreated())
    m_Surface->CopyAlpha(source, destinationLeft, destinationTop, destinationRight, destinationBottom, sourceLeft,
                         sourceTop, sourceRight, sourceBottom);
}

bool CSurfaceHolder::Restore() { return IsCreated() && m_Surface->Restore(); }

// Stored even when empty, so a value set before Create reaches the image through MakeSurface.
void CSurfaceHolder::SetAutoRestore(bool enable) {
  m_AutoRestore = enable;
  if (IsCreated()) m_Surface->SetAutoRestore(enable);
}

// The stored window also selects the DirectDraw object in MakeSurface. Changing it on a live image
// informs that image but does not choose its storage class again.
void CSurfaceHolder::SetOwner(HWND owner) {
  m_Owner = owner;
  if (IsCreated()) m_Surface->SetOwner(owner);
}

// ---------------------------------------------------------------------------------------------

CDirtySurfaceHolder::CDirtySurfaceHolder() { m_DirtyList.Clear(); }

// The bounds of the list follow the new image's size; a failed creation returns before touching
// them.
bool CDirtySurfaceHolder::Create(int width, int height, int bpp, bool useDIB) {
  if (!CSurfaceHolder::Create(width, height, bpp, useDIB)) return false;
  m_DirtyList.SetBounds(0, 0, width, height);
  return true;
}

// The size comes from the file, so it can be asked for only after the load has succeeded.
bool CDirtySurfaceHolder::Load(const std::string& fileName, int bpp, bool useDIB) {
  if (!CSurfaceHolder::Load(fileName, bpp, useDIB)) return false;
  int width = 0, height = 0;
  GetSize(&width, &height);
  m_DirtyList.SetBounds(0, 0, width, height);
  return true;
}

// With no image the size reads 0 x 0, so the rectangle added is empty.
void CDirtySurfaceHolder::FillAll(COLORREF color) {
  CSurfaceHolder::FillAll(color);
  int width = 0, height = 0;
  GetSize(&width, &height);
  m_DirtyList.AddRectXYWH(0, 0, width, height);
}

// The edges are passed on as given, not clipped to the image here.
void CDirtySurfaceHolder::Fill(COLORREF color, int left, int top, int right, int bottom) {
  CSurfaceHolder::Fill(color, left, top, right, bottom);
  m_DirtyList.AddRect(left, top, right, bottom);
}

// A change of opacity alone counts as a change, so the whole image is marked just as for a colour
// fill.
void CDirtySurfaceHolder::FillAlphaAll(int value) {
  CSurfaceHolder::FillAlphaAll(value);
  int width = 0, height = 0;
  GetSize(&width, &height);
  m_DirtyList.AddRectXYWH(0, 0, width, height);
}

void CDirtySurfaceHolder::FillAlpha(int value, int left, int top, int right, int bottom) {
  CSurfaceHolder::FillAlpha(value, left, top, right, bottom);
  m_DirtyList.AddRect(left, top, right, bottom);
}

// Only the destination rectangle matters to the list; the source image is read, not changed.
void CDirtySurfaceHolder::CopyAlpha(CSurface* source, int destinationLeft, int destinationTop,
                                    int destinationRight, int destinationBottom, int sourceLeft, int sourceTop,
                                    int sourceRight, int sourceBottom) {
  CSurfaceHolder::CopyAlpha(source, destinationLeft, destinationTop, destinationRight, destinationBottom, sourceLeft,
                            sourceTop, sourceRight, sourceBottom);
  m_DirtyList.AddRect(destinationLeft, destinationTop, destinationRight, destinationBottom);
}

// The stretches in CSurface run with the holder as the destination, so the notification arrives
// here and not at the held image. It comes after the pixels are written and carries the clipped
// area: only that is recorded, not the full destination rectangle.
int CDirtySurfaceHolder::OnStretchBlt(CSurface*, const RECT*, const RECT*, const RECT*, int, int, int left, int top,
                                      int right, int bottom) {
  m_DirtyList.AddRect(left, top, right, bottom);
  return 0;
}

// The returned 0 becomes the result of Blt, and of BltRect when it copies.
int CDirtySurfaceHolder::OnBlt(CSurface*, const POINT*, const RECT*, const RECT*, int, int, int left, int top,
                               int right, int bottom) {
  m_DirtyList.AddRect(left, top, right, bottom);
  return 0;
}

// Progress is ignored: each notification adds the area of its own step.
int CDirtySurfaceHolder::OnEffect(CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const SIZE*,
                                  const RECT*, int, int left, int top, int right, int bottom) {
  m_DirtyList.AddRect(left, top, right, bottom);
  return 0;
}

// Both images' placements are ignored too, since the four edges at the end already describe the
// changed area.
int CDirtySurfaceHolder::OnTransition(CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const POINT*,
                                      const SIZE*, const SIZE*, const RECT*, int, int left, int top, int right,
                                      int bottom) {
  m_DirtyList.AddRect(left, top, right, bottom);
  return 0;
}
