/*
 * Manages one texture taken from the device's texture pool, along with its lock, its attached
 * surface and what is needed to make it again. Every creation path ends in _Create, which adapts
 * format, size and pool to what the device accepts. IsCreated also compares the pool's generation,
 * so a pointer left from an earlier generation is not used. Restorable textures are registered for
 * device notices: OnLostDevice saves a record past Release, and OnResetDevice rebuilds from the
 * file or as an empty texture.
 */
#include "engine/graphics/D3DTexture.h"

#include "engine/foundation/DebugLog.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/D3DError.h"
#include "engine/graphics/D3DTexturePool.h"
#include "engine/graphics/PixelConvert.h"
#include "engine/graphics/picture/ImageFile.h"
#include "platform/d3d8/d3dx8.h"

namespace {

// The answer goes to both the capability check and the pool, so a depth format absent from this
// list would be requested as an ordinary texture.
bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
      return true;
    default:
      return false;
  }
}

}  // namespace

// 300 gives 512, 256 stays 256, and zero or less gives 1. The loop stops at 1 << 30 because one
// more shift would overflow an int.
int PowerOfTwoAtLeast(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

CD3DTexture::~CD3DTexture() { Release(); }

bool CD3DTexture::IsCreated() {
  return m_Texture != nullptr && m_Generation == CD3DTexturePool::GetGeneration();
}

IDirect3DTexture8* CD3DTexture::GetD3DTexture() { return IsCreated() ? m_Texture : nullptr; }

// The size asked for, as opposed to GetTextureSize: a 300 by 200 picture on a device limited to
// powers of two has a texture of 512 by 256.
void CD3DTexture::GetSize(int* width, int* height) {
  if (width != nullptr) *width = m_Width;
  if (height != nullptr) *height = m_Height;
}

void CD3DTexture::GetTextureSize(int* width, int* height) {
  if (width != nullptr) *width = m_TextureWidth;
  if (height != nullptr) *height = m_TextureHeight;
}

bool CD3DTexture::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget, bool restorable) {
  return _Create(width, height, format, pool, renderTarget, restorable);
}

bool CD3DTexture::_Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget,
                          bool restorable) {
  Release();
  CD3DDevice* device = GetDevice();
  CD3DDeviceCaps* caps = GetCaps();
  if (device == nullptr || caps == nullptr || width <= 0 || height <= 0) return false;
  bool depth = IsDepthFormat(format);
  if (!caps->IsTextureFormat(format, renderTarget, depth)) {
    // A4R4G4B4 is not one of the two formats tested, so this retry happens once at most.
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)
      return _Create(width, height, D3DFMT_A4R4G4B4, pool, renderTarget, restorable);
    DebugPrintf("CD3DTexture::Create() 対応しないテクスチャフォーマット[%d]", static_cast<int>(format));
    return false;
  }
  int textureWidth = width, textureHeight = height;
  if (caps->IsPow2Only()) {
    textureWidth = PowerOfTwoAtLeast(textureWidth);
    textureHeight = PowerOfTwoAtLeast(textureHeight);
  }
  // Done after the rounding, so the square keeps a power-of-two side: 300 by 100 becomes 512 by
  // 128 and then 512 by 512.
  if (caps->IsSquareOnly()) textureWidth = textureHeight = std::max(textureWidth, textureHeight);
  // The enlarged size is what counts, so a picture within the limits can still be refused after
  // rounding.
  if (textureWidth > caps->GetMaxTextureWidth() || textureHeight > caps->GetMaxTextureHeight()) {
    DebugPrintf("CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:%d,%d][最大サイズ:%d,%d]", width, height,
                caps->GetMaxTextureWidth(), caps->GetMaxTextureHeight());
    return false;
  }
  CD3DTexturePool* texturePool = device->GetTexturePool();
  m_Texture = texturePool != nullptr
                  ? texturePool->CreateTexture(static_cast<UINT>(textureWidth), static_cast<UINT>(textureHeight), 1,
                                               format, pool, renderTarget, depth)
                  : nullptr;
  if (m_Texture == nullptr) {
    Release();
    // The retry names another pool and so cannot come back here a second time.
    if (pool == D3DPOOL_DEFAULT) return _Create(width, height, format, D3DPOOL_MANAGED, renderTarget, restorable);
    return false;
  }
  // Must precede GetDesc, which goes through IsCreated and would answer an empty description under
  // the old generation.
  m_Generation = CD3DTexturePool::GetGeneration();
  D3DSURFACE_DESC desc = GetDesc();
  m_Width = width;
  m_Height = height;
  // Read back from the texture, as are format and pool, so the members tell what was really made.
  m_TextureWidth = static_cast<int>(desc.Width);
  m_TextureHeight = static_cast<int>(desc.Height);
  m_Format = desc.Format;
  m_Pool = desc.Pool;
  m_RenderTarget = renderTarget;
  m_Restorable = restorable;
  m_ColorKey = false;
  SetUseAlpha(true);
  if (restorable) RegisterD3DResource(this);
  return true;
}

bool CD3DTexture::CreateFromImage(IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                  bool restorable) {
  Release();
  if (GetDevice() == nullptr || image == nullptr || !image->IsOpen()) return false;
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  // Created as not restorable for now; registration waits until the picture has been converted.
  if (!_Create(width, height, format, pool, false, false)) return false;
  if (!_ConvertImage(image, colorKey)) {
    Release();
    return false;
  }
  // OnResetDevice reloads by this name. A picture without one comes back as an empty texture of
  // the same size.
  m_FileName = image->GetFileName();
  // _Create has reset this to false, so it can only be set afterwards.
  m_ColorKey = colorKey;
  m_RenderTarget = false;
  m_Restorable = restorable;
  SetUseAlpha(true);
  if (restorable) RegisterD3DResource(this);
  return true;
}

// The picture fits because CreateFromImage has just made the texture at least as large; any area
// beyond the picture is not part of the conversion.
bool CD3DTexture::_ConvertImage(IImageFile* image, bool colorKey) {
  if (!Lock()) return false;
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  // By the format the texture really has, which may be a fall-back of the one asked for.
  ConvertImagePixels(m_Bits, image->GetBits(), image->GetAlpha(), m_Pitch, image->GetPitch(), image->GetAlphaPitch(),
                     width, height, colorKey, image->GetBitCount(), m_Format);
  Unlock();
  return true;
}

bool CD3DTexture::CreateFromFile(const std::string& name, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                 bool restorable) {
  Release();
  if (GetDevice() == nullptr) return false;
  CImageFile image;
  if (!image.Open(name)) return false;
  bool created = CreateFromImage(&image, format, pool, colorKey, restorable);
  if (!created) Release();
  image.Close();
  return created;
}

bool CD3DTexture::SaveToFile(const std::string& name) {
  if (!IsCreated() || !AttachSurface()) return false;
  // The attached surface is the whole top level, so the file has the texture's size, not the
  // picture's.
  bool saved = m_Surface.SaveToFile(name);
  DetachSurface();
  return saved;
}

void CD3DTexture::Release() {
  UnregisterD3DResource(this);
  // Unlock and the surface release need the texture pointer and generation, so both come before
  // those are cleared.
  Unlock();
  DetachSurface();
  if (m_Texture != nullptr) {
    CD3DDevice* device = GetDevice();
    if (device != nullptr) {
      // The device refers to this object by pointer, so every stage still showing it is emptied
      // before the texture is given back.
      for (DWORD stage = 0; stage < CD3DDevice::kStageCount; ++stage)
        if (device->GetTexture(stage) == this) device->SetTexture(stage, nullptr);
      // A texture of an earlier generation went with its device and has no record any more.
      if (m_Generation == CD3DTexturePool::GetGeneration() && device->GetTexturePool() != nullptr)
        device->GetTexturePool()->ReleaseTexture(m_Texture);
    }
  }
  m_Texture = nullptr;
  m_Generation = 0;
  m_FileName.clear();
  m_Width = m_Height = m_TextureWidth = m_TextureHeight = 0;
  m_Format = D3DFMT_UNKNOWN;
  m_Pool = D3DPOOL_DEFAULT;
  m_RenderTarget = m_Locked = m_ColorKey = m_Restorable = m_UseAlpha = m_SurfaceAttached = false;
  m_Pitch = 0;
  m_Bits = nullptr;
  // The restore record goes too, so OnLostDevice stores it after Release and OnResetDevice copies
  // it before.
  m_Restore = RestoreRecord();
}

bool CD3DTexture::Lock() {
  if (!IsCreated() || m_Locked) return false;
  D3DLOCKED_RECT locked{};
  HRESULT hr = m_Texture->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) {
    DebugPrintf("CD3DTexture::Lock() LockRect()に失敗[APIReturnValue：%d]", static_cast<int>(hr));
    return false;
  }
  m_Locked = true;
  m_Pitch = locked.Pitch;
  m_Bits = locked.pBits;
  return true;
}

bool CD3DTexture::Unlock() {
  if (!IsCreated() || !m_Locked) return false;
  HRESULT hr = m_Texture->UnlockRect(0);
  // Cleared even when UnlockRect fails, so the stale pointer is dropped and Lock can be tried
  // again.
  m_Locked = false;
  m_Pitch = 0;
  m_Bits = nullptr;
  if (FAILED(hr)) {
    DebugPrintf("CD3DTexture::Unlock() UnlockRect()に失敗[APIReturnValue：%d]", static_cast<int>(hr));
    return false;
  }
  return true;
}

// GetSurfaceLevel adds a reference that the caller must give back: AttachSurface hands it to
// m_Surface, and LoadFromFileInMemory releases it itself.
IDirect3DSurface8* CD3DTexture::GetSurface() {
  if (!IsCreated()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  HRESULT hr = m_Texture->GetSurfaceLevel(0, &surface);
  if (FAILED(hr)) {
    DebugPrintf("CD3DTexture::GetSurface() GetSurfaceLevel()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return nullptr;
  }
  return surface;
}

D3DSURFACE_DESC CD3DTexture::GetDesc() {
  D3DSURFACE_DESC desc{};
  if (!IsCreated()) return desc;
  HRESULT hr = m_Texture->GetLevelDesc(0, &desc);
  if (FAILED(hr)) {
    DebugPrintf("CD3DTexture::GetDesc() GetLevelDesc()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return D3DSURFACE_DESC{};
  }
  return desc;
}

bool CD3DTexture::AttachSurface() {
  if (!IsCreated() || m_SurfaceAttached) return false;
  // A null from GetSurface makes Attach answer false, so that failure needs no test of its own.
  if (m_Surface.Attach(GetSurface())) {
    m_SurfaceAttached = true;
    return true;
  }
  DetachSurface();
  return false;
}

bool CD3DTexture::DetachSurface() {
  if (!m_SurfaceAttached) return false;
  m_Surface.Release();
  m_SurfaceAttached = false;
  return true;
}

void CD3DTexture::OnLostDevice() {
  // On a second notice the pointer is already null, and the record from the first one survives.
  // The test is on the pointer and not on IsCreated, so a texture of an earlier generation is
  // recorded as well.
  if (m_Texture == nullptr) return;
  RestoreRecord record;
  record.valid = true;
  // The picture's size, from which _Create works out the texture size again.
  record.width = m_Width;
  record.height = m_Height;
  // The format really obtained, so a fall-back made at creation is not gone through again.
  record.format = m_Format;
  record.pool = m_Pool;
  record.renderTarget = m_RenderTarget;
  record.restorable = m_Restorable;
  record.colorKey = m_ColorKey;
  record.fileName = m_FileName;
  Release();
  m_Restore = record;
}

void CD3DTexture::OnResetDevice() {
  if (!m_Restore.valid) return;
  // A copy, because Release clears m_Restore and m_FileName while the creation calls still need
  // the values.
  RestoreRecord record = m_Restore;
  Release();
  // Only a texture with a file name gets its pixels back; the others return with the same size and
  // settings but without their contents.
  if (!record.fileName.empty())
    CreateFromFile(record.fileName, record.format, record.pool, record.colorKey, record.restorable);
  else
    Create(record.width, record.height, record.format, record.pool, record.renderTarget, record.restorable);
}

bool CD3DTexture::LoadFromFileInMemory(const void* bytes, size_t size, const RECT* source, D3DCOLOR colorKey,
                                       int* width, int* height) {
  IDirect3DSurface8* surface = GetSurface();
  if (surface == nullptr) return false;
  D3DXIMAGE_INFO info{};
  // With no destination rectangle the picture is scaled to fill the whole top level. The size
  // reported through info is that of the file's picture, not of this texture.
  HRESULT result = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes, static_cast<UINT>(size), source,
                                                   D3DX_FILTER_TRIANGLE, colorKey, &info);
  // Released before the result is tested, so the failure path gives the reference back too.
  surface->Release();
  if (FAILED(result)) return false;
  if (width != nullptr) *width = static_cast<int>(info.Width);
  if (height != nullptr) *height = static_cast<int>(info.Height);
  return true;
}
