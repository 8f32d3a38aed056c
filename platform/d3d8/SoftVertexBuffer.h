// A vertex buffer of the software device: plain bytes in memory, whatever the pool.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/DeviceChild.h"

namespace platform::d3d8 {

// The array gets its length in the constructor and no method here resizes it, so a pointer from
// Data or Lock holds for the life of the buffer.
class SoftVertexBuffer final : public platform::ComObject<IDirect3DVertexBuffer8>, public DeviceChild {
 public:
  SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~SoftVertexBuffer() override;

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  // The flags have no effect: a lock with D3DLOCK_DISCARD still shows the old bytes.
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const uint8_t* Data() const { return m_data.data(); }
  UINT Length() const { return static_cast<UINT>(m_data.size()); }
  bool IsLocked() const { return m_locked; }

 private:
  DWORD m_usage;
  DWORD m_fvf;
  D3DPOOL m_pool;
  std::vector<uint8_t> m_data;
  bool m_locked = false;
};

}  // namespace platform::d3d8
