// A vertex buffer that remembers how it was made, so that it can be made again (empty) after
// the device was lost.
#pragma once

#include "engine/graphics/D3DResource.h"
#include "platform/d3d8/d3d8.h"

// The minimal view of a vertex buffer: a holder can release or delete it without knowing the
// concrete class.
class ID3DVertexBuffer {
 public:
  virtual void Release() = 0;
  virtual ~ID3DVertexBuffer() = default;
};

// Owns its Direct3D buffer, hence no copying. It is either empty, with m_Buffer null and sizes 0,
// or created, and only a created buffer can be locked.
class CD3DVertexBuffer : public ID3DVertexBuffer, public CD3DResource, public ID3DDeviceResource {
 public:
  CD3DVertexBuffer() = default;
  ~CD3DVertexBuffer() override;
  CD3DVertexBuffer(const CD3DVertexBuffer&) = delete;
  CD3DVertexBuffer& operator=(const CD3DVertexBuffer&) = delete;

  bool Create(UINT vertexSize, DWORD fvf, UINT vertexCount, D3DPOOL pool, bool dynamic, bool writeOnly,
              bool restorable);
  bool Lock();
  void Unlock();
  void Release() override;

  bool IsCreated() const { return m_Buffer != nullptr; }
  bool IsLocked() const { return m_Bits != nullptr; }
  // Null unless locked; the pointer must not be used after Unlock or Release.
  BYTE* GetBits() const { return m_Bits; }
  UINT GetVertexSize() const { return m_VertexSize; }
  UINT GetVertexCount() const { return m_VertexCount; }
  UINT GetSize() const { return m_VertexSize * m_VertexCount; }
  DWORD GetFVF() const { return m_FVF; }
  DWORD GetUsage() const { return m_Usage; }
  IDirect3DVertexBuffer8* GetD3DVertexBuffer() const { return m_Buffer; }

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;

 private:
  // What Create needs to build the buffer again; the dynamic and write-only flags are recovered
  // from usage.
  struct Creation {
    UINT vertexSize = 0;
    UINT vertexCount = 0;
    DWORD fvf = 0;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
  };

  IDirect3DVertexBuffer8* m_Buffer = nullptr;
  UINT m_VertexSize = 0;
  UINT m_VertexCount = 0;
  DWORD m_FVF = 0;
  DWORD m_Usage = 0;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
  bool m_Restorable = false;
  BYTE* m_Bits = nullptr;
  // True between device loss and reset, while m_KeptCreation is valid and m_Buffer is null.
  bool m_Kept = false;
  Creation m_KeptCreation;
};
