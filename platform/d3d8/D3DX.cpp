/*
 * Supplies the D3DX helpers that need no device: byte buffers, error names, pixel shader assembly
 * and point transformation. The assembler entry hands its text to AssemblePixelShader, then
 * returns either the tokens or the message in buffers made by D3DXCreateBuffer.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/DeviceChild.h"
#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/d3dx8.h"

namespace {

class Buffer final : public platform::ComObject<ID3DXBuffer> {
 public:
  // The vector zero-fills the bytes, and its size stays fixed, so the pointer handed out holds for
  // the buffer's life. The count raised here is lowered in the destructor.
  explicit Buffer(DWORD size) : m_data(size) { platform::d3d8::CountLiveObject(1); }
  virtual ~Buffer() { platform::d3d8::CountLiveObject(-1); }
  // A buffer of size 0 can be made; it answers null here.
  void* GetBufferPointer() override { return m_data.empty() ? nullptr : m_data.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(m_data.size()); }

 private:
  std::vector<unsigned char> m_data;
};

struct ErrorName {
  HRESULT code;
  const char* name;
};

const ErrorName kErrorNames[] = {
    {D3D_OK, "D3D_OK"},
    {S_FALSE, "S_FALSE"},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
    {D3DXERR_CANNOTMODIFYINDEXBUFFER, "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {D3DXERR_INVALIDMESH, "D3DXERR_INVALIDMESH"},
    {D3DXERR_CANNOTATTRSORT, "D3DXERR_CANNOTATTRSORT"},
    {D3DXERR_SKINNINGNOTSUPPORTED, "D3DXERR_SKINNINGNOTSUPPORTED"},
    {D3DXERR_TOOMANYINFLUENCES, "D3DXERR_TOOMANYINFLUENCES"},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
    {D3DXERR_LOADEDMESHASNODATA, "D3DXERR_LOADEDMESHASNODATA"},
    {E_FAIL, "E_FAIL"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_POINTER, "E_POINTER"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = new Buffer(size);
  return D3D_OK;
}

// Looks the code up by a linear scan. A code not in the table still succeeds, with the text
// "Unknown".
HRESULT D3DXGetErrorStringA(HRESULT hr, LPSTR buffer, UINT bufferLength) {
  if (buffer == nullptr || bufferLength == 0) return D3DERR_INVALIDCALL;
  std::string text = "Unknown";
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == hr) {
      text = entry.name;
      break;
    }
  }
  // Cuts the name to leave room for the terminator: "E_FAIL" with a bufferLength of 5 copies 4
  // characters and gives "E_FA". The zero-length check above keeps the subtraction from wrapping.
  size_t n = std::min<size_t>(text.size(), bufferLength - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return D3D_OK;
}

HRESULT D3DXAssembleShader(LPCVOID source, UINT sourceLength, DWORD, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* errors) {
  // Outputs are cleared before the source is checked, so a failed call leaves no stale pointer for
  // the caller to release.
  if (constants != nullptr) *constants = nullptr;
  if (compiledShader != nullptr) *compiledShader = nullptr;
  if (errors != nullptr) *errors = nullptr;
  if (source == nullptr || sourceLength == 0) return D3DERR_INVALIDCALL;
  std::vector<DWORD> tokens;
  std::string message;
  if (!platform::d3d8::AssemblePixelShader(static_cast<const char*>(source), sourceLength, tokens, message)) {
    if (errors != nullptr) {
      // The extra byte carries the terminator, letting callers read the buffer as a C string.
      D3DXCreateBuffer(static_cast<DWORD>(message.size() + 1), errors);
      std::memcpy((*errors)->GetBufferPointer(), message.c_str(), message.size() + 1);
    }
    return D3DXERR_INVALIDDATA;
  }
  if (compiledShader != nullptr) {
    // Buffer sizes are in bytes, so 3 tokens make a 12-byte buffer.
    D3DXCreateBuffer(static_cast<DWORD>(tokens.size() * sizeof(DWORD)), compiledShader);
    std::memcpy((*compiledShader)->GetBufferPointer(), tokens.data(), tokens.size() * sizeof(DWORD));
  }
  return D3D_OK;
}

// Treats v as a row vector with a fourth component of 1, which is why the _41 to _43 translation
// is added whole.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  if (out == nullptr || v == nullptr || m == nullptr) return out;
  float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  // Projects back to w = 1: x = 4 with w = 2 gives 2. A w of 0 leaves the sums undivided, and 1
  // needs no division.
  if (w != 0.0f && w != 1.0f) {
    x /= w;
    y /= w;
    z /= w;
  }
  // Stored only after all sums are done, so out may be the same vector as v.
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}
