/*
 * Keeps the vertex data in one zero-filled byte array and hands out pointers into it, one lock at
 * a time: Lock sets a flag, and another Lock fails until Unlock clears it.
 */
#include "platform/d3d8/SoftVertexBuffer.h"

namespace platform::d3d8 {

SoftVertexBuffer::SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceChild(device, true, pool == D3DPOOL_DEFAULT), m_usage(usage), m_fvf(fvf), m_pool(pool),
      m_data(length, 0) {}

SoftVertexBuffer::~SoftVertexBuffer() = default;

HRESULT SoftVertexBuffer::GetDevice(IDirect3DDevice8** device) { return GetOwnerInterface(device); }

HRESULT SoftVertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (m_locked || offset > m_data.size()) return D3DERR_INVALIDCALL;
  // Subtracting cannot wrap, since offset is known to be within the data, while offset + size
  // could. With 100 bytes, offset 60 allows a size up to 40; size 0 skips the check.
  if (size != 0 && size > m_data.size() - offset) return D3DERR_INVALIDCALL;
  m_locked = true;
  *data = m_data.data() + offset;
  return D3D_OK;
}

HRESULT SoftVertexBuffer::Unlock() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  return D3D_OK;
}

HRESULT SoftVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = m_usage;
  desc->Pool = m_pool;
  desc->Size = static_cast<UINT>(m_data.size());
  desc->FVF = m_fvf;
  return D3D_OK;
}

}  // namespace platform::d3d8
