// What the one adapter offers: its capabilities, the formats and pools it takes, the device
// types it makes, the display modes it lists, and whether Direct3D is there at all. A Direct3D
// object takes a copy of the process-wide defaults when it is made (a typical card of its time
// unless a test set others); it and its devices read only that copy.
#pragma once

#include <functional>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

struct AdapterSettings {
  // Textures up to 2048 without the power-of-two or square rules, two blend stages, pixel
  // shader 1.1, no hardware T&L; formats 20 to 30. No mode list: an empty one means the modes
  // of the window layer.
  AdapterSettings();
  static D3DCAPS8 TypicalCaps();

  bool IsDeviceTypeRefused(D3DDEVTYPE type) const;
  void SetDeviceTypeRefused(D3DDEVTYPE type, bool refused);
  // Texture, surface and render-target formats the device accepts.
  bool IsFormatSupported(D3DFORMAT format) const;
  void SetFormatSupported(D3DFORMAT format, bool supported);
  // Texture creation in a refused pool fails with D3DERR_OUTOFVIDEOMEMORY.
  bool IsPoolRefused(D3DPOOL pool) const;
  void SetPoolRefused(D3DPOOL pool, bool refused);
  // Whether a resource of this format and usage can be made (texture, surface, render target).
  bool FormatUsable(D3DFORMAT format, DWORD usage) const;

  D3DCAPS8 caps;
  bool direct3dAvailable = true;
  std::vector<D3DDISPLAYMODE> modes;

 private:
  bool m_refusedTypes[4] = {};                                          // by D3DDEVTYPE
  bool m_supportedFormats[static_cast<int>(D3DFMT_X4R4G4B4) + 1] = {};  // by D3DFORMAT
  bool m_refusedPools[4] = {};                                          // by D3DPOOL
};

// The settings new Direct3D objects start from; tests change them through their seam, each
// change made in place under the defaults' lock so that none is lost to another.
AdapterSettings DefaultAdapterSettings();
void ChangeDefaultAdapterSettings(const std::function<void(AdapterSettings&)>& change);

}  // namespace platform::d3d8
