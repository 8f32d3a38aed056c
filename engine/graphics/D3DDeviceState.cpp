// The state setters, resource creation and draws of the device: each tests that the device is
// usable, makes its Direct3D call, logs a failure with the result's name and keeps what it set.
#include <array>
#include <cmath>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DError.h"
#include "engine/graphics/D3DPixelShader.h"
#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/D3DVertexBuffer.h"

namespace {

// Direct3D takes float render states through a DWORD argument that must carry the float's bits.
// 1.0f has to arrive as 0x3F800000; a plain conversion would pass 1. Copying the bytes avoids
// reading a float through a DWORD pointer, which the language does not allow.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The inverse of FloatBits. A cleared cache entry of 0 reads back as 0.0f.
float BitsFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

D3DMATRIX ToD3D(const Matrix4& matrix) {
  D3DMATRIX out;
  // The copy below moves raw bytes, so a Matrix4 of another size must stop the build rather than
  // yield a broken transform.
  static_assert(sizeof out.m == sizeof matrix.m, "sixteen floats, rows in order");
  std::memcpy(out.m, matrix.m, sizeof out.m);
  return out;
}

// How many indices the primitives read.
UINT IndexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  // Lists spend their own indices on each primitive, while strips and fans share them: 4 triangles
  // read 12 indices as a list but 6 as a strip or fan.
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The cache.

// Every device-wide cached state, so that clearing and forgetting cannot miss one.
std::array<CD3DDevice::Cached*, 25> CD3DDevice::_DeviceStates() {
  // A new device-wide Cached member must be added here and the array size raised with it;
  // otherwise its known flag survives a reset and spares a call the new device needs. The order
  // has no meaning.
  return {&m_VertexShader, &m_Dither,    &m_Specular, &m_Antialias,  &m_ShadeMode,  &m_FillMode, &m_CullMode,
          &m_ZEnable,      &m_ZWrite,    &m_ZFunc,    &m_Stencil,    &m_AlphaBlend, &m_SrcBlend, &m_DestBlend,
          &m_AlphaTest,    &m_AlphaFunc, &m_AlphaRef, &m_Lighting,   &m_Ambient,    &m_Fog,      &m_FogColor,
          &m_FogStart,     &m_FogEnd,    &m_RangeFog, &m_PixelShader};
}

// Wipes the record only; the device keeps whatever it was set to. Afterwards getters read 0 and
// each cached setter makes its call again. The stored lights go too.
void CD3DDevice::ClearStateCache() {
  for (Cached* entry : _DeviceStates()) *entry = Cached();
  m_VertexBuffer = nullptr;
  for (Stage& stage : m_Stages) stage = Stage();
  m_Lights.clear();
}

// A new or reset device holds its own defaults: the values kept stay readable, but none of
// them may spare a call any more.
void CD3DDevice::_ForgetDeviceStates() {
  for (Cached* entry : _DeviceStates()) entry->known = false;
  for (Stage& stage : m_Stages) {
    // stage.texture is left in place so GetTexture still names the last texture, but with the flag
    // down SetTexture will bind it again.
    stage.textureKnown = false;
    stage.bound = nullptr;
    // Each Cached member of Stage has to appear in this list; one left out would keep claiming
    // that a reset device holds its old value.
    for (Cached* entry : {&stage.addressU, &stage.addressV, &stage.minFilter, &stage.magFilter, &stage.colorOp,
                          &stage.colorArg1, &stage.colorArg2, &stage.alphaOp, &stage.alphaArg1, &stage.alphaArg2})
      entry->known = false;
  }
}

// Makes the call unless the device is known to hold value already; after a failure the device's
// value is unknown, so the next set calls again.
template <class Call>
bool CD3DDevice::_SetCached(Cached& entry, DWORD value, const char* message, Call&& call) {
  // Both tests are needed. After a reset the value may be equal while the device is back at its
  // default, and only known tells the two cases apart.
  if (entry.known && entry.value == value) return true;
  HRESULT hr = call();
  if (FAILED(hr)) {
    // The old value is left in entry, so getters go on showing the last value that was accepted.
    entry.known = false;
    LogD3DFailure(message, hr);
    return false;
  }
  entry.value = value;
  entry.known = true;
  return true;
}

// Does not test the device itself; callers check IsDeviceOK first, since the lambda uses m_Device
// directly. The lambda runs only when the cache cannot spare the call.
bool CD3DDevice::_SetRenderState(D3DRENDERSTATETYPE state, DWORD value, Cached& entry, const char* message) {
  return _SetCached(entry, value, message, [&] { return m_Device->SetRenderState(state, value); });
}

// As with _SetRenderState the caller tests the device, and also the stage, because entry has been
// picked out of m_Stages before this runs.
bool CD3DDevice::_SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, Cached& entry,
                                const char* message) {
  return _SetCached(entry, value, message, [&] { return m_Device->SetTextureStageState(stage, type, value); });
}

// ---------------------------------------------------------------------------------------------
// Render states.

bool CD3DDevice::SetVertexShader(DWORD fvf) {
  if (fvf == 0) {
    // Only recorded: the device keeps its format until the next real one.
    m_VertexShader.value = 0;
    // With known false, the next real format is sent even if it equals the one the device still
    // has. One extra call is the price of not remembering that format.
    m_VertexShader.known = false;
    return true;
  }
  // Tested after the zero case, so clearing the format succeeds even while the device is unusable.
  if (!IsDeviceOK()) return false;
  return _SetCached(m_VertexShader, fvf, "CD3DDevice::SetVertexShader() SetVertexShader()に失敗[APIReturnValue:%s]",
                    [&] { return m_Device->SetVertexShader(fvf); });
}

// Binds the buffer to stream 0 and then selects its vertex format, so DrawPrimitive needs no
// further vertex setup. The stream is not compared with the cache: the same buffer given twice is
// bound twice.
bool CD3DDevice::SetVertexBuffer(CD3DVertexBuffer* buffer) {
  // Cleared before anything can fail. After a failure DrawPrimitive then refuses, instead of
  // drawing from a buffer the caller meant to replace.
  m_VertexBuffer = nullptr;
  if (!IsDeviceOK()) return false;
  IDirect3DVertexBuffer8* raw = buffer != nullptr ? buffer->GetD3DVertexBuffer() : nullptr;
  UINT stride = buffer != nullptr ? buffer->GetVertexSize() : 0;
  // A null buffer passes null with stride 0, which empties the stream.
  HRESULT hr = m_Device->SetStreamSource(0, raw, stride);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetVertexBuffer() SetStreamSource()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  m_VertexBuffer = buffer;
  // A null buffer passes 0, which only clears the recorded format. If the format is refused the
  // answer is false although the buffer is already bound and kept.
  return SetVertexShader(buffer != nullptr ? buffer->GetFVF() : 0);
}

bool CD3DDevice::EnableDither(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_DITHERENABLE, on ? 1 : 0, m_Dither,
                         "CD3DDevice::EnableDither() SetRenderState(D3DRS_DITHERENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableSpecular(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_SPECULARENABLE, on ? 1 : 0, m_Specular,
                         "CD3DDevice::EnableSpecular() SetRenderState(D3DRS_SPECULARENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableAntialias(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_EDGEANTIALIAS, on ? 1 : 0, m_Antialias,
                         "CD3DDevice::EnableAntialias() SetRenderState(D3DRS_EDGEANTIALIAS)に失敗[APIReturnValue:%s]");
}

// The two states are set in turn, and the && stops at the first failure: if the shade mode fails
// the fill mode is not tried, and if the fill mode fails the new shade mode stays. The other
// setters that join calls with && behave the same way, so false can mean half done.
bool CD3DDevice::SetShadeMode(DWORD shade, DWORD fill) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_SHADEMODE, shade, m_ShadeMode,
                         "CD3DDevice::SetShadeMode() SetRenderState(D3DRS_SHADEMODE)に失敗[APIReturnValue:%s]") &&
         _SetRenderState(D3DRS_FILLMODE, fill, m_FillMode,
                         "CD3DDevice::SetShadeMode() SetRenderState(D3DRS_FILLMODE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetRenderState(DWORD cullMode) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_CULLMODE, cullMode, m_CullMode,
                         "CD3DDevice::SetRenderState() SetRenderState(D3DRS_CULLMODE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableZBuffer(bool enable, bool write) {
  if (!IsDeviceOK()) return false;
  // Without a depth buffer a request to turn depth on becomes a request to turn it off. The answer
  // is still true, so callers need no case of their own for such a device.
  if (!HasDepthBuffer()) enable = write = false;
  return _SetRenderState(D3DRS_ZENABLE, enable ? D3DZB_TRUE : D3DZB_FALSE, m_ZEnable,
                         "CD3DDevice::EnableZBuffer() SetRenderState(D3DRS_ZENABLE)に失敗[APIReturnValue:%s]") &&
         _SetRenderState(D3DRS_ZWRITEENABLE, write ? 1 : 0, m_ZWrite,
                         "CD3DDevice::EnableZBuffer() SetRenderState(D3DRS_ZWRITEENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetZBufferFunc(DWORD function) {
  // Unlike EnableZBuffer this answers false without a depth buffer, and the cached function stays
  // as it was.
  if (!IsDeviceOK() || !HasDepthBuffer()) return false;
  return _SetRenderState(D3DRS_ZFUNC, function, m_ZFunc,
                         "CD3DDevice::SetZBufferFunc() SetRenderState(D3DRS_ZFUNC)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableStencil(bool on) {
  if (!IsDeviceOK()) return false;
  // The stencil bits live in the depth buffer, so without one stencil is switched off, again with
  // a true answer.
  if (!HasDepthBuffer()) on = false;
  return _SetRenderState(D3DRS_STENCILENABLE, on ? 1 : 0, m_Stencil,
                         "CD3DDevice::EnableStencil() SetRenderState(D3DRS_STENCILENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableAlphaBlend(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(
      D3DRS_ALPHABLENDENABLE, on ? 1 : 0, m_AlphaBlend,
      "CD3DDevice::EnableAlphaBlend() SetRenderState(D3DRS_ALPHABLENDENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetAlphaBlendMode(DWORD source, DWORD destination) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_SRCBLEND, source, m_SrcBlend,
                         "CD3DDevice::SetAlphaBlendMode() SetRenderState(D3DRS_SRCBLEND)に失敗[APIReturnValue:%s]") &&
         _SetRenderState(D3DRS_DESTBLEND, destination, m_DestBlend,
                         "CD3DDevice::SetAlphaBlendMode() SetRenderState(D3DRS_DESTBLEND)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableAlphaBlendTest(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(
      D3DRS_ALPHATESTENABLE, on ? 1 : 0, m_AlphaTest,
      "CD3DDevice::EnableAlphaBlendTest() SetRenderState(D3DRS_ALPHATESTENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetAlphaBlendTestFunc(DWORD function, DWORD reference) {
  if (!IsDeviceOK()) return false;
  // The reference is compared with 8-bit alpha, so higher bits are dropped before caching: 0x180
  // is sent and remembered as 0x80, and a later call with 0x80 makes no Direct3D call.
  return _SetRenderState(
             D3DRS_ALPHAREF, reference & 0xFFu, m_AlphaRef,
             "CD3DDevice::SetAlphaBlendTestFunc() SetRenderState(D3DRS_ALPHAREF)に失敗[APIReturnValue:%s]") &&
         _SetRenderState(
             D3DRS_ALPHAFUNC, function, m_AlphaFunc,
             "CD3DDevice::SetAlphaBlendTestFunc() SetRenderState(D3DRS_ALPHAFUNC)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableLight(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_LIGHTING, on ? 1 : 0, m_Lighting,
                         "CD3DDevice::EnableLight() SetRenderState(D3DRS_LIGHTING)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetLightAmbient(D3DCOLOR color) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_AMBIENT, color, m_Ambient,
                         "CD3DDevice::SetLightAmbient() SetRenderState(D3DRS_AMBIENT)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::EnableFog(bool on) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_FOGENABLE, on ? 1 : 0, m_Fog,
                         "CD3DDevice::EnableFog() SetRenderState(D3DRS_FOGENABLE)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetFogColor(D3DCOLOR color) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_FOGCOLOR, color, m_FogColor,
                         "CD3DDevice::SetFogColor() SetRenderState(D3DRS_FOGCOLOR)に失敗[APIReturnValue:%s]");
}

// Start and end are cached and compared as bit patterns, not as numbers, so 0.0f and -0.0f count
// as different and cause a call. The range is sent whether or not fog is on; EnableFog decides
// that.
bool CD3DDevice::SetFogRange(float start, float end, bool rangeFog) {
  if (!IsDeviceOK()) return false;
  return _SetRenderState(D3DRS_FOGSTART, FloatBits(start), m_FogStart,
                         "CD3DDevice::SetFogRange() SetRenderState(D3DRS_FOGSTART)に失敗[APIReturnValue:%s]") &&
         _SetRenderState(D3DRS_FOGEND, FloatBits(end), m_FogEnd,
                         "CD3DDevice::SetFogRange() SetRenderState(D3DRS_FOGEND)に失敗[APIReturnValue:%s]") &&
         _SetRenderState(
             D3DRS_RANGEFOGENABLE, rangeFog ? 1 : 0, m_RangeFog,
             "CD3DDevice::SetFogRange() SetRenderState(D3DRS_RANGEFOGENABLE)に失敗[APIReturnValue:%s]");
}

float CD3DDevice::GetFogStart() const { return BitsFloat(m_FogStart.value); }

float CD3DDevice::GetFogEnd() const { return BitsFloat(m_FogEnd.value); }

// ---------------------------------------------------------------------------------------------
// Texture stages.

bool CD3DDevice::SetTexture(DWORD stage, ID3DTexture* texture) {
  // The range test must come before m_Stages is indexed.
  if (stage >= kStageCount || !IsDeviceOK()) return false;
  Stage& s = m_Stages[stage];
  IDirect3DTexture8* raw = texture != nullptr ? texture->GetD3DTexture() : nullptr;
  // The Direct3D pointer is compared as well as the object. If the same object now holds a newly
  // made Direct3D texture, s.texture matches but s.bound does not, and the new one is bound.
  if (s.textureKnown && s.texture == texture && s.bound == raw) return true;
  // Forgotten before the call, so a failure leaves the stage unknown and GetTexture answering null
  // until a set succeeds.
  s.texture = nullptr;
  s.bound = nullptr;
  s.textureKnown = false;
  // A null raw pointer empties the stage. That happens for a null texture, and also for a texture
  // object that has no Direct3D texture at the moment.
  HRESULT hr = m_Device->SetTexture(stage, raw);
  if (FAILED(hr)) {
    LogD3DFailure("D3DDevice::SetTexture() SetTexture()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  s.texture = texture;
  s.bound = raw;
  s.textureKnown = true;
  return true;
}

// Sets the U and V directions, each with its own cache entry, so changing only one of them costs
// one Direct3D call.
bool CD3DDevice::SetTextureAddressMode(DWORD stage, DWORD u, DWORD v) {
  if (stage >= kStageCount || !IsDeviceOK()) return false;
  Stage& s = m_Stages[stage];
  return _SetStageState(
             stage, D3DTSS_ADDRESSU, u, s.addressU,
             "CD3DDevice::SetTextureAddressMode() SetTextureStageState(D3DTSS_ADDRESSU)に失敗[APIReturnValue:%s]") &&
         _SetStageState(
             stage, D3DTSS_ADDRESSV, v, s.addressV,
             "CD3DDevice::SetTextureAddressMode() SetTextureStageState(D3DTSS_ADDRESSV)に失敗[APIReturnValue:%s]");
}

// Covers minification and magnification only. The filter between mip levels is a separate stage
// state, which this leaves alone.
bool CD3DDevice::SetTextureFilter(DWORD stage, DWORD minification, DWORD magnification) {
  if (stage >= kStageCount || !IsDeviceOK()) return false;
  Stage& s = m_Stages[stage];
  return _SetStageState(
             stage, D3DTSS_MINFILTER, minification, s.minFilter,
             "CD3DDevice::SetTextureFilter() SetTextureStageState(D3DTSS_MINFILTER)に失敗[APIReturnValue:%s]") &&
         _SetStageState(
             stage, D3DTSS_MAGFILTER, magnification, s.magFilter,
             "CD3DDevice::SetTextureFilter() SetTextureStageState(D3DTSS_MAGFILTER)に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetTextureColorBlendMode(DWORD stage, DWORD operation, DWORD argument1, DWORD argument2) {
  if (stage >= kStageCount || !IsDeviceOK()) return false;
  Stage& s = m_Stages[stage];
  // The operation is sent first and its arguments after it. A failure part way can leave the new
  // operation working on the old arguments.
  return _SetStageState(stage, D3DTSS_COLOROP, operation, s.colorOp,
                        "CD3DDevice::SetTextureColorBlendMode() "
                        "SetTextureStageState(D3DTSS_COLOROP)に失敗[APIReturnValue:%s]") &&
         _SetStageState(stage, D3DTSS_COLORARG1, argument1, s.colorArg1,
                        "CD3DDevice::SetTextureColorBlendMode() "
                        "SetTextureStageState(D3DTSS_COLORARG1)に失敗[APIReturnValue:%s]") &&
         _SetStageState(stage, D3DTSS_COLORARG2, argument2, s.colorArg2,
                        "CD3DDevice::SetTextureColorBlendMode() "
                        "SetTextureStageState(D3DTSS_COLORARG2)に失敗[APIReturnValue:%s]");
}

// The alpha half of the stage, cached apart from the colour half, so either can be changed without
// sending the other again.
bool CD3DDevice::SetTextureAlphaBlendMode(DWORD stage, DWORD operation, DWORD argument1, DWORD argument2) {
  if (stage >= kStageCount || !IsDeviceOK()) return false;
  Stage& s = m_Stages[stage];
  return _SetStageState(stage, D3DTSS_ALPHAOP, operation, s.alphaOp,
                        "CD3DDevice::SetTextureAlphaBlendMode() "
                        "SetTextureStageState(D3DTSS_ALPHAOP)に失敗[APIReturnValue:%s]") &&
         _SetStageState(stage, D3DTSS_ALPHAARG1, argument1, s.alphaArg1,
                        "CD3DDevice::SetTextureAlphaBlendMode() "
                        "SetTextureStageState(D3DTSS_ALPHAARG1)に失敗[APIReturnValue:%s]") &&
         _SetStageState(stage, D3DTSS_ALPHAARG2, argument2, s.alphaArg2,
                        "CD3DDevice::SetTextureAlphaBlendMode() "
                        "SetTextureStageState(D3DTSS_ALPHAARG2)に失敗[APIReturnValue:%s]");
}

// A stage of 8 or more answers null here and 0 in the getters below. A 0 may thus mean a bad
// stage, a state not yet set, or a real 0.
ID3DTexture* CD3DDevice::GetTexture(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].texture : nullptr; }
DWORD CD3DDevice::GetAddressU(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].addressU.value : 0; }
DWORD CD3DDevice::GetAddressV(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].addressV.value : 0; }
DWORD CD3DDevice::GetMinFilter(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].minFilter.value : 0; }
DWORD CD3DDevice::GetMagFilter(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].magFilter.value : 0; }
DWORD CD3DDevice::GetColorOp(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].colorOp.value : 0; }
DWORD CD3DDevice::GetColorArg1(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].colorArg1.value : 0; }
DWORD CD3DDevice::GetColorArg2(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].colorArg2.value : 0; }
DWORD CD3DDevice::GetAlphaOp(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].alphaOp.value : 0; }
DWORD CD3DDevice::GetAlphaArg1(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].alphaArg1.value : 0; }
DWORD CD3DDevice::GetAlphaArg2(DWORD stage) const { return stage < kStageCount ? m_Stages[stage].alphaArg2.value : 0; }

// ---------------------------------------------------------------------------------------------
// Pixel shader.

bool CD3DDevice::SetPixelShader(DWORD handle) {
  if (!IsDeviceOK()) return false;
  // Handle 0 selects the fixed-function texture stages. It goes through the cache like any handle,
  // and the first such call still reaches the device because the entry starts unknown.
  return _SetCached(m_PixelShader, handle, "CD3DTexture::SetPixelShader() SetPixelShader()に失敗[APIReturnValue:%s]",
                    [&] { return m_Device->SetPixelShader(handle); });
}

// A null shader turns pixel shading off rather than failing.
bool CD3DDevice::SetPixelShaderOf(CD3DPixelShader* shader) {
  return SetPixelShader(shader != nullptr ? shader->GetHandle() : 0);
}

// ---------------------------------------------------------------------------------------------
// Transforms.

bool CD3DDevice::_SetTransform(D3DTRANSFORMSTATETYPE state, const Matrix4& matrix, const char* message) {
  // Transforms are not cached: each call converts the matrix and sends it, and no getter can read
  // it back. A transform must therefore be set again after a reset.
  if (!IsDeviceOK()) return false;
  // A local copy is enough, since Direct3D takes the matrix over during the call.
  D3DMATRIX d3d = ToD3D(matrix);
  HRESULT hr = m_Device->SetTransform(state, &d3d);
  if (FAILED(hr)) {
    LogD3DFailure(message, hr);
    return false;
  }
  return true;
}

// Index 0 is the ordinary world matrix; the higher ones serve vertex blending.
bool CD3DDevice::SetWorldTransform(int index, const Matrix4& matrix) {
  return _SetTransform(D3DTS_WORLDMATRIX(index), matrix,
                       "CD3DDevice::SetWorldTransform() SetTransform()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetViewTransform(const Matrix4& matrix) {
  return _SetTransform(D3DTS_VIEW, matrix, "CD3DDevice::SetViewTransform() SetTransform()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetProjectionTransform(const Matrix4& matrix) {
  return _SetTransform(D3DTS_PROJECTION, matrix,
                       "CD3DDevice::SetProjectionTransform() SetTransform()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetTextureTransform(DWORD stage, const Matrix4& matrix) {
  // A stage outside 0 to 7 names no transform; Direct3D refuses it and the failure is logged.
  D3DTRANSFORMSTATETYPE state =
      stage < kStageCount ? static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage) : D3DTRANSFORMSTATETYPE(0);
  return _SetTransform(state, matrix, "CD3DDevice::SetTextureTransform() SetTransform()に失敗[APIReturnValue:%s]");
}

// Builds the view matrix from the camera's position, the point looked at and the up direction,
// then sends it as SetViewTransform does. It takes the place of any view set before.
bool CD3DDevice::SetLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
  Matrix4 view;
  MatrixLookAt(view, eye, target, up);
  return SetViewTransform(view);
}

bool CD3DDevice::SetPerspective(float nearZ, float farZ, float fieldOfView) {
  RECT client{};
  // The size is read from the window at each call and not followed afterwards, so set the
  // perspective again when the client area changes. If the call fails, client stays all zero and
  // the aspect falls back to 1.
  GetClientRect(CAppManager::GetHWnd(), &client);
  float w = static_cast<float>(client.right - client.left);
  float h = static_cast<float>(client.bottom - client.top);
  // Without a client area there is no aspect to keep.
  float aspect = (w > 0.0f && h > 0.0f) ? w / h : 1.0f;
  // fieldOfView is a full angle in radians, not degrees, and must not be 0. A quarter turn, about
  // 1.5708, gives a factor of 1.
  float cot = 1.0f / std::tan(fieldOfView / 2.0f);
  Matrix4 projection;
  projection.Set(cot * aspect, 0, 0, 0,                                  //
                 0, cot, 0, 0,                                           //
                 0, 0, farZ / (farZ - nearZ), 1,                         //
                 0, 0, -nearZ * farZ / (farZ - nearZ), 0);
  // The last two rows map view depth nearZ to 0 and farZ to 1 after the division by w, which is
  // the view depth itself. With nearZ 1 and farZ 101 the terms are 1.01 and -1.01: depth 1 gives
  // 0, and depth 101 gives (102.01 - 1.01) / 101 = 1. nearZ and farZ must differ, or the terms
  // divide by zero.
  return SetProjectionTransform(projection);
}

// ---------------------------------------------------------------------------------------------
// Lights and material.

void CD3DDevice::StoreLight(int index, const D3DLIGHT8& light, bool enabled) {
  // Only the record is written here; SetLight and EnableLightObject are what reach the device. An
  // existing entry is overwritten in place, which keeps indices unique.
  if (LightEntry* entry = FindLight(index)) {
    entry->light = light;
    entry->enabled = enabled;
    return;
  }
  LightEntry entry;
  entry.index = index;
  entry.enabled = enabled;
  entry.light = light;
  // May move the whole list, so pointers taken earlier from FindLight or GetLight end here.
  m_Lights.push_back(entry);
}

CD3DDevice::LightEntry* CD3DDevice::FindLight(int index) {
  for (LightEntry& entry : m_Lights)
    if (entry.index == index) return &entry;
  return nullptr;
}

const D3DLIGHT8* CD3DDevice::GetLight(int index) {
  LightEntry* entry = FindLight(index);
  return entry != nullptr ? &entry->light : nullptr;
}

// Answers from the record: a light that was never stored counts as off.
bool CD3DDevice::IsLightObjectEnabled(int index) {
  LightEntry* entry = FindLight(index);
  return entry != nullptr && entry->enabled;
}

void CD3DDevice::RemoveLight(int index) {
  for (auto it = m_Lights.begin(); it != m_Lights.end(); ++it) {
    if (it->index == index) {
      m_Lights.erase(it);
      // The erase makes the iterator invalid, so the loop must not go on. There can be no second
      // entry with this index to look for.
      return;
    }
  }
}

// Leaves the light switched off in either case; follow it with EnableLightObject(index, true) to
// see its effect. A null light drops the record and turns the device's light off.
bool CD3DDevice::SetLight(int index, const D3DLIGHT8* light) {
  if (!IsDeviceOK()) return false;
  if (light == nullptr) {
    RemoveLight(index);
    return EnableLightObject(index, false);
  }
  // Recorded before the device is asked, so GetLight returns the new data even when the call below
  // fails.
  StoreLight(index, *light, false);
  HRESULT hr = m_Device->SetLight(static_cast<DWORD>(index), light);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetLight() SetLight()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  // Giving Direct3D new light data does not change whether the light is on. Switching it off here
  // keeps the device in step with the entry stored above.
  return EnableLightObject(index, false);
}

bool CD3DDevice::EnableLightObject(int index, bool on) {
  if (!IsDeviceOK()) return false;
  // The flag takes the requested value whatever the device then answers. An index without an entry
  // is still passed to the device, but no entry is made for it.
  if (LightEntry* entry = FindLight(index)) entry->enabled = on;
  HRESULT hr = m_Device->LightEnable(static_cast<DWORD>(index), on ? TRUE : FALSE);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::EnableLightObject() LightEnable()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetMaterial(const CD3DMaterial* material) {
  // Kept before the device test, so a material set while the device is lost can still be read with
  // GetMaterial and applied later. Null stands for a default CD3DMaterial.
  m_Material = material != nullptr ? *material : CD3DMaterial();
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->SetMaterial(&m_Material.Get());
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetMaterial() SetMaterial()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Render targets and viewport.

bool CD3DDevice::_SetRenderTargetRaw(IDirect3DSurface8* target, IDirect3DSurface8* depth, const char* message) {
  // A null target makes Direct3D keep the current colour target, while a null depth leaves it with
  // no depth surface. The methods below depend on that difference. A successful change of colour
  // target also resets the viewport to the full new surface.
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->SetRenderTarget(target, depth);
  if (FAILED(hr)) {
    LogD3DFailure(message, hr);
    return false;
  }
  return true;
}

bool CD3DDevice::SetRenderTarget(CD3DSurface* surface) {
  if (surface == nullptr || !IsDeviceOK()) return false;
  // The null depth detaches the current depth surface, so drawing into this target has no depth
  // test. Use SetRenderTargetAndZBuffer to have both.
  return _SetRenderTargetRaw(surface->GetD3DSurface(), nullptr,
                             "CD3DDevice::SetRenderTarget() SetRenderTarget()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::DefaultRenderTarget() {
  // Brings back the colour target alone and leaves no depth surface; DefaultRenderTargetAndZBuffer
  // restores the pair.
  return _SetRenderTargetRaw(m_KeptTarget, nullptr,
                             "CD3DDevice::DefaultRenderTarget() SetRenderTarget()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetRenderZBuffer(CD3DSurface* surface) {
  if (!HasDepthBuffer() || surface == nullptr) return false;
  // The null target leaves the colour target in place, so only the depth surface changes. It must
  // suit that target, being at least as large.
  return _SetRenderTargetRaw(nullptr, surface->GetD3DSurface(),
                             "CD3DDevice::SetRenderZBuffer() SetRenderTarget()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::DefaultRenderZBuffer() {
  if (!HasDepthBuffer()) return false;
  return _SetRenderTargetRaw(nullptr, m_KeptDepth,
                             "CD3DDevice::DefaultRenderZBuffer() SetRenderTarget()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetRenderTargetAndZBuffer(CD3DSurface* target, CD3DSurface* depth) {
  // Without a depth buffer the depth argument is ignored, even when null, and only the target is
  // set. With one, both surfaces are required.
  if (!HasDepthBuffer()) return SetRenderTarget(target);
  if (target == nullptr || depth == nullptr) return false;
  return _SetRenderTargetRaw(target->GetD3DSurface(), depth->GetD3DSurface(),
                             "CD3DDevice::SetRenderTargetAndZBuffer() SetRenderTarget()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::DefaultRenderTargetAndZBuffer() {
  return _SetRenderTargetRaw(
      m_KeptTarget, HasDepthBuffer() ? m_KeptDepth : nullptr,
      "CD3DDevice::DefaultRenderTargetAndZBuffer() SetRenderTarget()に失敗[APIReturnValue:%s]");
}

bool CD3DDevice::SetRenderTargetTexture(ID3DTexture* texture) {
  if (texture == nullptr) return false;
  // Attach and detach are paired on each path, including the one where attaching fails, so the
  // texture is not left attached.
  if (!texture->AttachSurface()) {
    texture->DetachSurface();
    return false;
  }
  bool result = SetRenderTarget(texture->GetAttachedSurface());
  // The surface is needed only during the call, because Direct3D holds its own reference to the
  // current target.
  texture->DetachSurface();
  return result;
}

bool CD3DDevice::SetRenderZBufferTexture(ID3DTexture* texture) {
  // Tested before attaching, so a device without a depth buffer leaves the texture untouched.
  if (texture == nullptr || !HasDepthBuffer()) return false;
  if (!texture->AttachSurface()) {
    texture->DetachSurface();
    return false;
  }
  bool result = SetRenderZBuffer(texture->GetAttachedSurface());
  texture->DetachSurface();
  return result;
}

bool CD3DDevice::SetViewport(const CD3DViewport* viewport) {
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->SetViewport(viewport != nullptr ? &viewport->Get() : nullptr);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::SetViewport() SetViewport()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

// A default CD3DViewport comes back when the device is unusable or the call fails, so the result
// alone does not show whether it was read.
CD3DViewport CD3DDevice::GetViewport() {
  if (!IsDeviceOK()) return CD3DViewport();
  D3DVIEWPORT8 viewport{};
  HRESULT hr = m_Device->GetViewport(&viewport);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::GetViewport() GetViewport()に失敗[APIReturnValue:%s]", hr);
    return CD3DViewport();
  }
  return CD3DViewport(viewport);
}

// Render target changes reset the viewport, so call this after going back to the default target,
// not before.
bool CD3DDevice::DefaultViewport() { return SetViewport(&m_KeptViewport); }

IDirect3DSurface8* CD3DDevice::GetBackBuffer() {
  if (!IsDeviceOK()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  // Buffer 0 is the first back buffer. Direct3D adds a reference to the surface, and one still
  // held would make a later reset of the device fail.
  HRESULT hr = m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::GetBackBuffer() GetBackBuffer()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return surface;
}

IDirect3DSurface8* CD3DDevice::GetRenderTargetSurface() {
  if (!IsDeviceOK()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  // The current target, which is the back buffer only while no other target is set.
  HRESULT hr = m_Device->GetRenderTarget(&surface);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::GetRenderTargetSurface() GetRenderTarget()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return surface;
}

IDirect3DSurface8* CD3DDevice::GetRenderZBufferSurface() {
  if (!HasDepthBuffer() || !IsDeviceOK()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  HRESULT hr = m_Device->GetDepthStencilSurface(&surface);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::GetRenderZBufferSurface() GetDepthStencilSurface()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return surface;
}

bool CD3DDevice::CopyRects(IDirect3DSurface8* destination, IDirect3DSurface8* source, const POINT& destinationPoint,
                           const RECT& sourceRect) {
  if (!IsDeviceOK()) return false;
  // Copies one rectangle, its upper left corner landing on destinationPoint. Direct3D neither
  // stretches nor converts here, so both surfaces need the same format and the rectangle must fit
  // in the destination.
  HRESULT hr = m_Device->CopyRects(source, &sourceRect, 1, destination, &destinationPoint);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::CopyRects() CopyRects()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Resources.

IDirect3DSurface8* CD3DDevice::CreateSurface(UINT width, UINT height, D3DFORMAT format) {
  if (!IsDeviceOK()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  // An image surface lies in system memory, so it survives a device loss, but it cannot be drawn
  // into as a render target.
  HRESULT hr = m_Device->CreateImageSurface(width, height, format, &surface);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::CreateSurface() CreateImageSurface()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return surface;
}

IDirect3DSurface8* CD3DDevice::CreateStencilSurface(UINT width, UINT height, D3DFORMAT format) {
  if (!HasDepthBuffer() || !IsDeviceOK()) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  // Made without multisampling, so it can be paired only with a render target that has none
  // either.
  HRESULT hr = m_Device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, &surface);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::CreateStencilSurface() CreateDepthStencilSurface()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return surface;
}

IDirect3DTexture8* CD3DDevice::CreateTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                                             bool renderTarget, bool depthStencil) {
  if (!IsDeviceOK()) return nullptr;
  // The flags combine, and 0 means a plain texture. Direct3D accepts either usage only in the
  // default pool, whose resources must be released before the device is reset.
  DWORD usage = (renderTarget ? D3DUSAGE_RENDERTARGET : 0) | (depthStencil ? D3DUSAGE_DEPTHSTENCIL : 0);
  IDirect3DTexture8* texture = nullptr;
  HRESULT hr = m_Device->CreateTexture(width, height, levels, usage, format, pool, &texture);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::CreateTexture() CreateTexture()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return texture;
}

IDirect3DTexture8* CD3DDevice::CreateTextureFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info,
                                                             UINT width, UINT height, UINT levels, D3DFORMAT format,
                                                             D3DPOOL pool, bool renderTarget, D3DCOLOR colorKey) {
  if (!IsDeviceOK()) return nullptr;
  // Zeroed so that a failed load leaves no details of an earlier image. With an unusable device
  // the method has already returned and info is untouched.
  if (info != nullptr) *info = D3DXIMAGE_INFO{};
  IDirect3DTexture8* texture = nullptr;
  // The image is not scaled to width x height: a smaller one leaves the rest transparent black,
  // and a larger one is cut off. Smaller mip levels use the D3DX default filter. Pixels equal to
  // colorKey become transparent black, and a colorKey of 0 turns this off.
  HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(m_Device, data, size, width, height, levels,
                                                   renderTarget ? D3DUSAGE_RENDERTARGET : 0, format, pool,
                                                   D3DX_FILTER_NONE, D3DX_DEFAULT, colorKey, info, nullptr, &texture);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::CreateTexture() D3DXCreateTextureFromFileInMemoryEx()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return texture;
}

IDirect3DVertexBuffer8* CD3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool) {
  if (!IsDeviceOK()) return nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  // length is in bytes, not vertices: 4 vertices of 32 bytes need 128.
  HRESULT hr = m_Device->CreateVertexBuffer(length, usage, fvf, pool, &buffer);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::CreateVertexBuffer() CreateVertexBuffer()に失敗[APIReturnValue:%s]", hr);
    return nullptr;
  }
  return buffer;
}

DWORD CD3DDevice::CreatePixelShader(const DWORD* function) {
  if (!IsDeviceOK()) return 0;
  DWORD handle = 0;
  HRESULT hr = m_Device->CreatePixelShader(function, &handle);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::CreatePixelShader() CreatePixelShader()に失敗[APIReturnValue:%s]", hr);
    // 0 is no valid shader handle, so it marks failure. Passed on to SetPixelShader, it simply
    // selects the fixed-function stages.
    return 0;
  }
  return handle;
}

// m_PixelShader is not touched here, so select another shader before deleting the current one.
bool CD3DDevice::DeletePixelShader(DWORD handle) {
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->DeletePixelShader(handle);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DTexture::DeletePixelShader() DeletePixelShader()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

bool CD3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT startVertex) {
  // The vertices come from the buffer last given to SetVertexBuffer; without one there is nothing
  // to draw from.
  if (!IsDeviceOK() || m_VertexBuffer == nullptr) return false;
  // Direct3D takes the start vertex before the count, the reverse of this method. Both are UINT,
  // so the compiler would not notice a swap.
  HRESULT hr = m_Device->DrawPrimitive(type, startVertex, primitiveCount);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::DrawPrimitive() DrawPrimitive()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

// Draws from the caller's memory and needs no vertex buffer, but the format must have been chosen
// with SetVertexShader and stride must fit it. Direct3D leaves stream 0 empty afterwards, so call
// SetVertexBuffer again before the next DrawPrimitive.
bool CD3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride) {
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->DrawPrimitiveUP(type, primitiveCount, vertexData, stride);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::DrawPrimitiveUP() DrawPrimitiveUP()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

// indexDataSize is in bytes and is checked against what the primitives read. Two triangles as a
// list read 6 indices, or 12 bytes at 16 bits, so a size of 10 is refused before Direct3D is
// called.
bool CD3DDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT minIndex,
                                        D3DFORMAT indexFormat, const void* indexData, const void* vertexData,
                                        UINT indexDataSize, UINT stride) {
  // Only the two index formats have a size. Another format gives 0 and is refused on the next
  // line, which also keeps the division further down from dividing by zero.
  UINT indexSize = indexFormat == D3DFMT_INDEX16 ? 2 : (indexFormat == D3DFMT_INDEX32 ? 4 : 0);
  if (indexSize == 0 || !IsDeviceOK()) return false;
  // The device reads as many indices as the primitives need: they must lie in the data given.
  if (static_cast<uint64_t>(IndexCount(type, primitiveCount)) * indexSize > indexDataSize) return false;
  UINT vertexCount = indexDataSize / indexSize - minIndex;
  // Like DrawPrimitiveUP, this leaves stream 0 empty, and the index buffer setting as well.
  HRESULT hr = m_Device->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indexData, indexFormat,
                                                vertexData, stride);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::DrawPrimitiveUP() DrawIndexedPrimitiveUP()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}
