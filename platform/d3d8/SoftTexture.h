// A texture of the software device: a chain of level surfaces whose references are the
// texture's own (a level surface handed out keeps the whole texture alive).
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/DeviceChild.h"
#include "platform/d3d8/SoftSurface.h"

namespace platform::d3d8 {

class SoftTexture final : public platform::ComObject<IDirect3DTexture8>, public DeviceChild {
 public:
  SoftTexture(SoftDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);
  ~SoftTexture() override;

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  SoftSurface* Level(UINT level) { return level < m_levels.size() ? m_levels[level].get() : nullptr; }
  D3DPOOL Pool() const { return m_pool; }
  DWORD Usage() const { return m_usage; }
  D3DFORMAT Format() const { return m_format; }
  void Orphan() override;

  // Number of levels a full chain of this size has.
  static UINT FullChainLength(UINT width, UINT height);

 private:
  DWORD m_usage;
  D3DFORMAT m_format;
  D3DPOOL m_pool;
  std::vector<std::unique_ptr<SoftSurface>> m_levels;
};

}  // namespace platform::d3d8
