// Test seam of the software Direct3D device that the product never uses. The adapter's settings
// here change the defaults that Direct3D objects made afterwards start from; forced loss reaches
// the devices that exist. The desktop mode the adapter reports is the window layer's (its test
// seam sets the depth).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::testing {

// The capability record of a typical card of its time: textures up to 2048 without the
// power-of-two or square rules, four texture stages, pixel shader 1.1, no hardware T&L.
D3DCAPS8 DefaultCaps();
void SetCaps(const D3DCAPS8& caps);
// Direct3DCreate8 answers null while Direct3D is unavailable.
void SetDirect3DAvailable(bool available);
void SetDeviceTypeRefused(D3DDEVTYPE type, bool refused);
// Texture, surface and render-target formats the device accepts (formats 20 to 30 by default).
void SetFormatSupported(D3DFORMAT format, bool supported);
// Texture creation in a refused pool fails with D3DERR_OUTOFVIDEOMEMORY.
void SetPoolRefused(D3DPOOL pool, bool refused);
// The modes the adapter lists.
void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes);

// Loses (lost true) every device of the window (null: of every window) until called again
// with false; the devices then need a Reset.
void ForceDeviceLost(HWND window, bool lost);

// Every setting back to its default, and no device lost.
void ResetAll();

// Blocks of released surface storage the device keeps for reuse.
size_t KeptSurfaceStorage(IDirect3DDevice8* device);

// Objects of the device family alive now (interfaces, surfaces, textures, buffers, devices).
size_t LiveObjectCount();
// Devices made in the process so far: a device made again after a loss counts as a new one.
size_t DevicesMade();

}  // namespace platform::d3d8::testing
