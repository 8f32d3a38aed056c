// Test seam of the software Direct3D device that the product never uses: capabilities, refused
// device types and formats, forced device loss, the display modes.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// The desktop mode the adapter reports (1024 x 768, X8R8G8B8 until told); the window layer sets
// it from the desktop it shows, a 16-bit desktop giving D3DFMT_R5G6B5.
void SetDesktopMode(const D3DDISPLAYMODE& mode);

namespace testing {

// The capability record of a typical card of its time: textures up to 2048 without the
// power-of-two or square rules, two blend stages, pixel shader 1.1, no hardware T&L.
D3DCAPS8 DefaultCaps();
void SetCaps(const D3DCAPS8& caps);
D3DCAPS8 GetCaps();

void SetDirect3DAvailable(bool available);
bool IsDirect3DAvailable();
void SetDeviceTypeRefused(D3DDEVTYPE type, bool refused);
bool IsDeviceTypeRefused(D3DDEVTYPE type);
// Texture, surface and render-target formats the device accepts (formats 20 to 30 by default).
void SetFormatSupported(D3DFORMAT format, bool supported);
bool IsFormatSupported(D3DFORMAT format);
// Texture creation in a refused pool fails with D3DERR_OUTOFVIDEOMEMORY.
void SetPoolRefused(D3DPOOL pool, bool refused);
bool IsPoolRefused(D3DPOOL pool);

void SetDisplayMode(const D3DDISPLAYMODE& mode);
D3DDISPLAYMODE GetDisplayMode();
void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes);
std::vector<D3DDISPLAYMODE> GetDisplayModes();

// Loses (lost true) every device of the window (null: of every window) until called again
// with false; the devices then need a Reset.
void ForceDeviceLost(HWND window, bool lost);

// Every setting back to its default.
void ResetAll();

// Objects of the device family alive now (interfaces, surfaces, textures, buffers, devices).
size_t LiveObjectCount();

}  // namespace testing
}  // namespace platform::d3d8
