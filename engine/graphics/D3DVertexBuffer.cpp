/*
 * Wraps one Direct3D 8 vertex buffer through creation, locking and device loss. Create stores the
 * parameters beside the buffer, Lock and Unlock bracket access to its memory through m_Bits, and
 * Release undoes everything. When the device is lost, the parameters move to m_KeptCreation, from
 * which the reset handler calls Create again.
 */
#include "engine/graphics/D3DVertexBuffer.h"

#include "engine/foundation/DebugLog.h"
#include "engine/graphics/D3DDevice.h"

CD3DVertexBuffer::~CD3DVertexBuffer() { Release(); }

bool CD3DVertexBuffer::Create(UINT vertexSize, DWORD fvf, UINT vertexCount, D3DPOOL pool, bool dynamic,
                              bool writeOnly, bool restorable) {
  Release();
  // Dynamic takes precedence: when both flags are set, only D3DUSAGE_DYNAMIC is used.
  DWORD usage = dynamic ? D3DUSAGE_DYNAMIC : (writeOnly ? D3DUSAGE_WRITEONLY : 0);
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  IDirect3DVertexBuffer8* buffer = device->CreateVertexBuffer(vertexSize * vertexCount, usage, fvf, pool);
  if (buffer == nullptr) return false;
  m_Buffer = buffer;
  m_VertexSize = vertexSize;
  m_VertexCount = vertexCount;
  m_FVF = fvf;
  m_Usage = usage;
  m_Pool = pool;
  m_Restorable = restorable;
  if (restorable) RegisterD3DResource(this);
  return true;
}

// Maps the whole buffer and refuses a second lock while one is open. A dynamic buffer is locked
// with discard, so its old vertices are lost and all needed ones must be written again.
bool CD3DVertexBuffer::Lock() {
  if (m_Buffer == nullptr || m_Bits != nullptr) return false;
  BYTE* bits = nullptr;
  HRESULT hr = m_Buffer->Lock(0, 0, &bits, (m_Usage & D3DUSAGE_DYNAMIC) != 0 ? D3DLOCK_DISCARD : 0);
  if (FAILED(hr)) {
    DebugPrintf("CD3DVertexBuffer::Lock() Lock()に失敗[APIReturnValue：%d]", static_cast<int>(hr));
    return false;
  }
  m_Bits = bits;
  return true;
}

void CD3DVertexBuffer::Unlock() {
  if (m_Buffer == nullptr || m_Bits == nullptr) return;
  HRESULT hr = m_Buffer->Unlock();
  if (FAILED(hr)) DebugPrintf("CD3DVertexBuffer::Unlock() Unlock()に失敗[APIReturnValue：%d]", static_cast<int>(hr));
  m_Bits = nullptr;
}

void CD3DVertexBuffer::Release() {
  Unlock();
  UnregisterD3DResource(this);
  CD3DDevice* device = GetDevice();
  // The device must not keep pointing at this object as its current vertex buffer once the buffer
  // is gone.
  if (device != nullptr && device->GetVertexBuffer() == this) device->SetVertexBuffer(nullptr);
  if (m_Buffer != nullptr) m_Buffer->Release();
  m_Buffer = nullptr;
  m_VertexSize = m_VertexCount = 0;
  m_FVF = m_Usage = 0;
  m_Pool = D3DPOOL_DEFAULT;
  m_Restorable = false;
  m_Bits = nullptr;
  m_Kept = false;
  m_KeptCreation = Creation();
}

void CD3DVertexBuffer::OnLostDevice() {
  if (m_Buffer == nullptr) return;
  // Copied first and stored after Release, which resets both the fields and the kept record.
  Creation kept{m_VertexSize, m_VertexCount, m_FVF, m_Usage, m_Pool};
  Release();
  m_KeptCreation = kept;
  m_Kept = true;
}

void CD3DVertexBuffer::OnResetDevice() {
  if (!m_Kept) return;
  Creation kept = m_KeptCreation;
  Release();
  Create(kept.vertexSize, kept.fvf, kept.vertexCount, kept.pool, (kept.usage & D3DUSAGE_DYNAMIC) != 0,
         (kept.usage & D3DUSAGE_WRITEONLY) != 0, true);
}

void CD3DVertexBuffer::OnDestroyDevice() { Release(); }
