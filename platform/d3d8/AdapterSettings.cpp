/*
 * Holds the capabilities and refusals an adapter reports, and answers whether a device type, pool
 * or format may be used. One process-wide default object sits behind a mutex: readers take a copy
 * of it, and writers change it in place through a callback. A change therefore reaches copies
 * taken afterwards, not those already handed out.
 */
#include "platform/d3d8/AdapterSettings.h"

#include <mutex>

#include "platform/d3d8/PixelFormat.h"

namespace platform::d3d8 {
namespace {

std::mutex g_defaultsLock;

// Built on first use. The reference is unguarded once returned, so callers must hold
// g_defaultsLock for as long as they use it.
AdapterSettings& Defaults() {
  static AdapterSettings* defaults = new AdapterSettings;  // outlives static destructors
  return *defaults;
}

}  // namespace

AdapterSettings::AdapterSettings() : caps(TypicalCaps()) {
  // The format's enum value is itself the array index, so the bounds here must match those in
  // IsFormatSupported and SetFormatSupported.
  for (int f = static_cast<int>(D3DFMT_R8G8B8); f <= static_cast<int>(D3DFMT_X4R4G4B4); ++f)
    m_supportedFormats[f] = true;
}

D3DCAPS8 AdapterSettings::TypicalCaps() {
  // Zeroing first means that any capability not set below is reported as absent.
  D3DCAPS8 caps = {};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = 0;
  caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  // D3DDEVCAPS_HWTRANSFORMANDLIGHT is left out, so a program that checks it will choose software
  // vertex processing.
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                 D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                 D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWRASTERIZATION;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  caps.ZCmpCaps = D3DPCMPCAPS_ALL;
  caps.SrcBlendCaps = D3DPBLENDCAPS_ALL;
  caps.DestBlendCaps = D3DPBLENDCAPS_ALL;
  caps.AlphaCmpCaps = D3DPCMPCAPS_ALL;
  caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                           D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
  caps.MaxTextureWidth = 2048;
  caps.MaxTextureHeight = 2048;
  caps.MaxTextureRepeat = 8192;
  // Equal to the largest side, so even a 2048x1 texture is within the ratio.
  caps.MaxTextureAspectRatio = 2048;
  caps.MaxAnisotropy = 1;
  caps.MaxVertexW = 1.0e10f;
  caps.GuardBandLeft = -8192.0f;
  caps.GuardBandTop = -8192.0f;
  caps.GuardBandRight = 8192.0f;
  caps.GuardBandBottom = 8192.0f;
  caps.FVFCaps = 2;
  caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                       D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                       D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
                       D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA;
  caps.MaxTextureBlendStages = 4;  // and a pixel shader's four texture registers
  caps.MaxSimultaneousTextures = 4;
  caps.MaxActiveLights = 0;  // lit vertices take the material's emissive and ambient colours
  caps.MaxPointSize = 1.0f;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFF;
  caps.MaxStreams = 1;
  caps.MaxStreamStride = 256;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  // Constant registers c0 to c95.
  caps.MaxVertexShaderConst = 96;
  caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  caps.MaxPixelShaderValue = 1.0f;
  return caps;
}

bool AdapterSettings::IsDeviceTypeRefused(D3DDEVTYPE type) const {
  // The range test comes first because the type indexes the array; a value outside it counts as
  // not refused.
  return type >= D3DDEVTYPE_HAL && type <= D3DDEVTYPE_SW && m_refusedTypes[type];
}

void AdapterSettings::SetDeviceTypeRefused(D3DDEVTYPE type, bool refused) {
  if (type >= D3DDEVTYPE_HAL && type <= D3DDEVTYPE_SW) m_refusedTypes[type] = refused;
}

bool AdapterSettings::IsFormatSupported(D3DFORMAT format) const {
  // Unlike device types and pools, a format outside the range gets the negative answer: it is
  // unsupported.
  return format >= D3DFMT_R8G8B8 && format <= D3DFMT_X4R4G4B4 && m_supportedFormats[format];
}

void AdapterSettings::SetFormatSupported(D3DFORMAT format, bool supported) {
  if (format >= D3DFMT_R8G8B8 && format <= D3DFMT_X4R4G4B4) m_supportedFormats[format] = supported;
}

// D3DPOOL_DEFAULT is 0, so only the upper end needs a test.
bool AdapterSettings::IsPoolRefused(D3DPOOL pool) const { return pool <= D3DPOOL_SCRATCH && m_refusedPools[pool]; }

void AdapterSettings::SetPoolRefused(D3DPOOL pool, bool refused) {
  if (pool <= D3DPOOL_SCRATCH) m_refusedPools[pool] = refused;
}

bool AdapterSettings::FormatUsable(D3DFORMAT format, DWORD usage) const {
  // Depth usage is decided first and by format kind alone, so SetFormatSupported has no effect on
  // it, and a render target flag given with it is ignored.
  if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) return IsDepthFormat(format);
  // Supported is necessary but not enough for a render target: D3DFMT_R8G8B8 passes as supported
  // by default, yet is turned down by the list below.
  if (!IsColorFormat(format) || !IsFormatSupported(format)) return false;
  // Render targets are the formats a back buffer can have, and 16-bit ones.
  if ((usage & D3DUSAGE_RENDERTARGET) != 0)
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_X4R4G4B4;
  return true;
}

AdapterSettings DefaultAdapterSettings() {
  std::lock_guard<std::mutex> guard(g_defaultsLock);
  // The copy is made before the guard is released, so a caller never sees a half-made change.
  return Defaults();
}

void ChangeDefaultAdapterSettings(const std::function<void(AdapterSettings&)>& change) {
  std::lock_guard<std::mutex> guard(g_defaultsLock);
  // The callback runs with the lock held, and std::mutex is not recursive: it must not call
  // DefaultAdapterSettings or this function, nor keep the reference after it returns. If it
  // throws, the lock is released but the edits already made stay.
  change(Defaults());
}

}  // namespace platform::d3d8
