/*
 * Makes textures through the device and keeps a record of each one until it is released, along
 * with a running byte total. Single textures go back through ReleaseTexture; the whole in-use list
 * goes when the device or the pool is destroyed, or when ReleaseInUseList is called. Such a mass
 * release raises a generation number shared by all pools, by which holders learn that their
 * pointers are dead. A second list, with its own total and limit, holds reusable textures and is
 * also emptied on device loss.
 */
#include "engine/graphics/D3DTexturePool.h"

#include <algorithm>
#include <atomic>

#include "engine/graphics/D3DDevice.h"

namespace {

// Starts at 1, so a holder whose stored generation is still 0 never passes for current.
std::atomic<uint64_t> g_Generation{1};

}  // namespace

uint64_t CD3DTexturePool::GetGeneration() { return g_Generation.load(); }

CD3DTexturePool::CD3DTexturePool() { RegisterD3DResource(this); }

CD3DTexturePool::~CD3DTexturePool() {
  // Comes first, so that no device notice can reach the pool while its lists are being torn down.
  UnregisterD3DResource(this);
  ReleaseReuseList();
  ReleaseInUseList();
}

uint32_t CD3DTexturePool::BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_W11V11U10:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
      return 1;
    // Textures of these formats therefore add nothing to the byte totals.
    default:
      return 0;
  }
}

IDirect3DTexture8* CD3DTexturePool::CreateTexture(UINT width, UINT height, UINT levels, D3DFORMAT format,
                                                  D3DPOOL pool, bool renderTarget, bool depthStencil) {
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return nullptr;
  IDirect3DTexture8* texture = device->CreateTexture(width, height, levels, format, pool, renderTarget, depthStencil);
  if (texture == nullptr) return nullptr;
  auto record = std::make_unique<Record>();
  record->texture = texture;
  record->width = width;
  record->height = height;
  record->levels = levels;
  record->format = format;
  record->pool = pool;
  record->renderTarget = renderTarget;
  record->depthStencil = depthStencil;
  record->bytes = BytesPerPixel(format) * width * height;
  // System memory textures stay out of the total. ReleaseTexture must apply the same test, or the
  // unsigned total would drift or wrap.
  if (pool != D3DPOOL_SYSTEMMEM) m_InUseBytes += record->bytes;
  m_InUse.push_back(std::move(record));
  return texture;
}

void CD3DTexturePool::ReleaseTexture(IDirect3DTexture8* texture) {
  if (texture == nullptr) return;
  auto it = std::find_if(m_InUse.begin(), m_InUse.end(), [&](const auto& r) { return r->texture == texture; });
  // An unknown pointer is only compared, never used, so giving back a texture that
  // ReleaseInUseList already released does nothing.
  if (it == m_InUse.end()) return;
  if ((*it)->pool != D3DPOOL_SYSTEMMEM) m_InUseBytes -= (*it)->bytes;
  // The record holds a plain pointer and erasing it releases nothing, so the reference must be
  // given up here.
  texture->Release();
  m_InUse.erase(it);
}

void CD3DTexturePool::ReleaseInUseList() {
  // An empty list leaves the generation alone, as no holder has lost a texture.
  if (!m_InUse.empty()) ++g_Generation;
  for (auto& record : m_InUse) record->texture->Release();
  m_InUse.clear();
  m_InUseBytes = 0;
}

void CD3DTexturePool::ReleaseReuseList() {
  for (auto& record : m_Reuse) record->texture->Release();
  m_Reuse.clear();
  m_ReuseBytes = 0;
}

// The record is allocated on its own, so the result survives growth of the list, but not the
// release of its texture.
CD3DTexturePool::Record* CD3DTexturePool::FindInUse(IDirect3DTexture8* texture) {
  for (auto& record : m_InUse)
    if (record->texture == texture) return record.get();
  return nullptr;
}

CD3DTexturePool::Record* CD3DTexturePool::FindReusable(IDirect3DTexture8* texture) {
  for (auto& record : m_Reuse)
    if (record->texture == texture) return record.get();
  return nullptr;
}

// All seven values must be equal; a larger texture is no match. The record stays in the list.
CD3DTexturePool::Record* CD3DTexturePool::FindReusableMatch(UINT width, UINT height, UINT levels, D3DFORMAT format,
                                                            D3DPOOL pool, bool renderTarget, bool depthStencil) {
  for (auto& r : m_Reuse) {
    if (r->width == width && r->height == height && r->levels == levels && r->format == format && r->pool == pool &&
        r->renderTarget == renderTarget && r->depthStencil == depthStencil)
      return r.get();
  }
  return nullptr;
}

void CD3DTexturePool::TrimReuseList() {
  // Drops from the front until the total fits. With a limit of 100 and three records of 60, the
  // total goes 180, 120, 60 and one remains. A limit of 0 drops every record that counts bytes.
  while (!m_Reuse.empty() && m_ReuseBytes > m_ReuseLimit) {
    m_ReuseBytes -= m_Reuse.front()->bytes;
    m_Reuse.front()->texture->Release();
    m_Reuse.erase(m_Reuse.begin());
  }
}

// The in-use textures are given back by their owners' own loss notices.
void CD3DTexturePool::OnLostDevice() { ReleaseReuseList(); }

void CD3DTexturePool::OnResetDevice() {}

// Unlike a loss, this also takes the textures still in use, which raises the generation.
void CD3DTexturePool::OnDestroyDevice() {
  ReleaseReuseList();
  ReleaseInUseList();
}
