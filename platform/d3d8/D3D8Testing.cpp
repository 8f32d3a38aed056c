/*
 * Turns each setter call into a small edit of the process-wide adapter defaults, run as a callback
 * by ChangeDefaultAdapterSettings, while forced loss goes to SoftDevice instead. An edit touches
 * one part and leaves the others, so successive calls add up until ResetAll.
 */
#include "platform/d3d8/D3D8Testing.h"

#include "platform/d3d8/AdapterSettings.h"
#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8::testing {

D3DCAPS8 DefaultCaps() { return AdapterSettings::TypicalCaps(); }

void SetCaps(const D3DCAPS8& caps) {
  ChangeDefaultAdapterSettings([&](AdapterSettings& s) { s.caps = caps; });
}

void SetDirect3DAvailable(bool available) {
  ChangeDefaultAdapterSettings([&](AdapterSettings& s) { s.direct3dAvailable = available; });
}

void SetDeviceTypeRefused(D3DDEVTYPE type, bool refused) {
  ChangeDefaultAdapterSettings([&](AdapterSettings& s) { s.SetDeviceTypeRefused(type, refused); });
}

void SetFormatSupported(D3DFORMAT format, bool supported) {
  ChangeDefaultAdapterSettings([&](AdapterSettings& s) { s.SetFormatSupported(format, supported); });
}

void SetPoolRefused(D3DPOOL pool, bool refused) {
  ChangeDefaultAdapterSettings([&](AdapterSettings& s) { s.SetPoolRefused(pool, refused); });
}

void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes) {
  ChangeDefaultAdapterSettings([&](AdapterSettings& s) { s.modes = modes; });
}

void ForceDeviceLost(HWND window, bool lost) { SoftDevice::SetLossCause(window, SoftDevice::LossCause::Forced, lost); }

void ResetAll() {
  ChangeDefaultAdapterSettings([](AdapterSettings& s) { s = AdapterSettings(); });
  // Loss is held per cause and one call names one cause, so Forced and Minimized are cleared
  // separately.
  SoftDevice::SetLossCause(nullptr, SoftDevice::LossCause::Forced, false);
  SoftDevice::SetLossCause(nullptr, SoftDevice::LossCause::Minimized, false);
}

// The downcast is unchecked: a non-null device must be a SoftDevice. Null counts as no kept
// blocks.
size_t KeptSurfaceStorage(IDirect3DDevice8* device) {
  return device == nullptr ? 0 : static_cast<SoftDevice*>(device)->StoragePool().KeptBlocks();
}

}  // namespace platform::d3d8::testing
