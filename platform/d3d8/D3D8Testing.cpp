#include "platform/d3d8/D3D8Testing.h"

#include <mutex>

#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8 {
namespace {

struct Settings {
  D3DCAPS8 caps = testing::DefaultCaps();
  bool available = true;
  bool refusedType[4] = {false, false, false, false};
  bool formatSupported[31] = {};
  bool poolRefused[4] = {false, false, false, false};
  D3DDISPLAYMODE mode = {1024, 768, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> modes;

  Settings() {
    for (int f = static_cast<int>(D3DFMT_R8G8B8); f <= static_cast<int>(D3DFMT_X4R4G4B4); ++f) formatSupported[f] = true;
    const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
      for (const auto& size : sizes) modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, format});
  }
};

std::mutex g_lock;

Settings& State() {
  static Settings settings;
  return settings;
}

}  // namespace

void SetDesktopMode(const D3DDISPLAYMODE& mode) { testing::SetDisplayMode(mode); }

namespace testing {

D3DCAPS8 DefaultCaps() {
  D3DCAPS8 caps = {};
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = 0;
  caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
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
  caps.MaxTextureBlendStages = 2;
  caps.MaxSimultaneousTextures = 2;
  caps.MaxActiveLights = 8;
  caps.MaxPointSize = 1.0f;
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFF;
  caps.MaxStreams = 1;
  caps.MaxStreamStride = 256;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.MaxVertexShaderConst = 96;
  caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  caps.MaxPixelShaderValue = 1.0f;
  return caps;
}

void SetCaps(const D3DCAPS8& caps) {
  std::lock_guard<std::mutex> guard(g_lock);
  State().caps = caps;
}

D3DCAPS8 GetCaps() {
  std::lock_guard<std::mutex> guard(g_lock);
  return State().caps;
}

void SetDirect3DAvailable(bool available) {
  std::lock_guard<std::mutex> guard(g_lock);
  State().available = available;
}

bool IsDirect3DAvailable() {
  std::lock_guard<std::mutex> guard(g_lock);
  return State().available;
}

void SetDeviceTypeRefused(D3DDEVTYPE type, bool refused) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (type >= 1 && type <= 3) State().refusedType[type] = refused;
}

bool IsDeviceTypeRefused(D3DDEVTYPE type) {
  std::lock_guard<std::mutex> guard(g_lock);
  return type >= 1 && type <= 3 && State().refusedType[type];
}

void SetFormatSupported(D3DFORMAT format, bool supported) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (format >= D3DFMT_R8G8B8 && format <= D3DFMT_X4R4G4B4) State().formatSupported[format] = supported;
}

bool IsFormatSupported(D3DFORMAT format) {
  std::lock_guard<std::mutex> guard(g_lock);
  return format >= D3DFMT_R8G8B8 && format <= D3DFMT_X4R4G4B4 && State().formatSupported[format];
}

void SetPoolRefused(D3DPOOL pool, bool refused) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (pool <= D3DPOOL_SCRATCH) State().poolRefused[pool] = refused;
}

bool IsPoolRefused(D3DPOOL pool) {
  std::lock_guard<std::mutex> guard(g_lock);
  return pool <= D3DPOOL_SCRATCH && State().poolRefused[pool];
}

void SetDisplayMode(const D3DDISPLAYMODE& mode) {
  std::lock_guard<std::mutex> guard(g_lock);
  State().mode = mode;
}

D3DDISPLAYMODE GetDisplayMode() {
  std::lock_guard<std::mutex> guard(g_lock);
  return State().mode;
}

void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes) {
  std::lock_guard<std::mutex> guard(g_lock);
  State().modes = modes;
}

std::vector<D3DDISPLAYMODE> GetDisplayModes() {
  std::lock_guard<std::mutex> guard(g_lock);
  return State().modes;
}

void ForceDeviceLost(HWND window, bool lost) {
  SoftDevice::SetLossCause(window, SoftDevice::LossCause::Forced, lost);
}

void ResetAll() {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    State() = Settings();
  }
  SoftDevice::SetLossCause(nullptr, SoftDevice::LossCause::Forced, false);
  SoftDevice::SetLossCause(nullptr, SoftDevice::LossCause::Minimized, false);
}

}  // namespace testing
}  // namespace platform::d3d8
