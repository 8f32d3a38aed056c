// The one place where the device's textures are made and given back: every texture handed
// out is recorded with its creation values and its size, and all of them are released when
// the device is made anew, released or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/D3DResource.h"
#include "platform/d3d8/d3d8.h"

class CD3DTexturePool : public CD3DResource, public ID3DDeviceResource {
 public:
  struct Record {
    IDirect3DTexture8* texture = nullptr;  // the record holds this reference
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool renderTarget = false;
    bool depthStencil = false;
    uint32_t bytes = 0;  // level 0 only
  };

  CD3DTexturePool();
  ~CD3DTexturePool() override;
  CD3DTexturePool(const CD3DTexturePool&) = delete;
  CD3DTexturePool& operator=(const CD3DTexturePool&) = delete;

  // The caller uses the texture but gives it back through ReleaseTexture, never Release.
  IDirect3DTexture8* CreateTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                                   bool renderTarget, bool depthStencil);
  void ReleaseTexture(IDirect3DTexture8* texture);
  void ReleaseInUseList();
  void ReleaseReuseList();
  Record* FindInUse(IDirect3DTexture8* texture);
  Record* FindReusable(IDirect3DTexture8* texture);
  Record* FindReusableMatch(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool, bool renderTarget,
                            bool depthStencil);
  void TrimReuseList();
  void SetReuseLimit(uint32_t bytes) { m_ReuseLimit = bytes; }

  uint32_t GetInUseBytes() const { return m_InUseBytes; }
  uint32_t GetReuseBytes() const { return m_ReuseBytes; }
  size_t GetInUseCount() const { return m_InUse.size(); }
  size_t GetReuseCount() const { return m_Reuse.size(); }

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;

  // Bytes per pixel of a format; 0 for compressed, video and unknown formats.
  static uint32_t BytesPerPixel(D3DFORMAT format);

  // Counts the times a pool gave back every texture it had handed out (a device made anew,
  // released or destroyed). A holder that made its texture in an earlier generation holds a
  // texture that is gone.
  static uint64_t GetGeneration();

 private:
  std::vector<std::unique_ptr<Record>> m_InUse;
  uint32_t m_InUseBytes = 0;
  std::vector<std::unique_ptr<Record>> m_Reuse;
  uint32_t m_ReuseBytes = 0;
  uint32_t m_ReuseLimit = 0;
};
