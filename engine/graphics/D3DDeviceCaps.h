// What the engine needs to know about a window's Direct3D device: the capability record of
// adapter 0, the video memory, and the derived answers texture creation, tiled images and the
// transitions ask. Building it writes the system report info.txt.
#pragma once

#include <string>
#include <utility>

#include "platform/d3d8/d3d8.h"

class CDirect3D8;

class CD3DDeviceCaps {
 public:
  CD3DDeviceCaps(CDirect3D8* owner, UINT adapter, D3DDEVTYPE type);
  virtual ~CD3DDeviceCaps() = default;
  CD3DDeviceCaps(const CD3DDeviceCaps&) = delete;
  CD3DDeviceCaps& operator=(const CD3DDeviceCaps&) = delete;

  const D3DCAPS8& GetD3DCaps() const { return m_Caps; }
  DWORD GetTotalVideoMemory() const { return m_TotalVideoMemory; }
  DWORD GetFreeVideoMemory() const { return m_FreeVideoMemory; }

  // Capped at 1024, whatever the device offers.
  int GetMaxTextureWidth() const;
  int GetMaxTextureHeight() const;
  std::pair<int, int> GetMaxTextureSize() const { return {GetMaxTextureWidth(), GetMaxTextureHeight()}; }
  DWORD GetMaxTextureBlendStages() const { return m_Caps.MaxTextureBlendStages; }

  bool HasAlphaTexture() const { return (m_Caps.TextureCaps & D3DPTEXTURECAPS_ALPHA) != 0; }
  bool HasMipMap() const { return (m_Caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0; }
  bool IsPow2Only() const { return (m_Caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0; }
  bool IsSquareOnly() const { return (m_Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0; }
  bool HasHardwareTnL() const { return (m_Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0; }
  bool HasTextureSystemMemory() const { return (m_Caps.DevCaps & D3DDEVCAPS_TEXTURESYSTEMMEMORY) != 0; }
  bool HasTextureVideoMemory() const { return (m_Caps.DevCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY) != 0; }

  // Whether the device's pixel shader version is at least major.minor.
  bool IsPixelShaderVersion(int major, int minor) const;

  bool IsTextureFormatOnMode(D3DFORMAT format, bool renderTarget, bool depthStencil, D3DFORMAT displayFormat);
  bool IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil);

  // Writes info.txt in the current folder from the record as read; the lines from the measured
  // processor clock on may follow later, from the thread of a clock measurement begun earlier.
  void WriteSystemInfo();

 private:
  UINT m_Adapter;
  D3DDEVTYPE m_DeviceType;
  CDirect3D8* m_Owner;
  D3DCAPS8 m_Caps{};
  DWORD m_TotalVideoMemory = 0;
  DWORD m_FreeVideoMemory = 0;
};

// Whether a texture can hold the whole 800 x 600 screen (one of 1024 x 1024): the effects that
// draw the screen into a texture need it, and copy the screen in pieces otherwise.
inline bool CanTextureTheScreen(const CD3DDeviceCaps* caps) {
  constexpr int kScreenTextureSide = 1024;
  return caps != nullptr && caps->GetMaxTextureWidth() >= kScreenTextureSide &&
         caps->GetMaxTextureHeight() >= kScreenTextureSide;
}

// Begins the report's processor clock measurement on a thread of its own, so that its sleep
// passes while the window, the sound and the device are made.
void StartSystemInfoClock();

// The processor's vendor and brand strings, from the process-wide processor record.
std::string GetCpuVendorString();
std::string GetCpuBrandString();
