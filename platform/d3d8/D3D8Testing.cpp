#include "platform/d3d8/D3D8Testing.h"

#include <mutex>

#include "platform/d3d8/AdapterSettings.h"
#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8::testing {
namespace {

// One change to the defaults at a time.
template <class Change>
void ChangeDefaults(Change change) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  AdapterSettings settings = DefaultAdapterSettings();
  change(settings);
  SetDefaultAdapterSettings(settings);
}

}  // namespace

D3DCAPS8 DefaultCaps() { return AdapterSettings::TypicalCaps(); }

void SetCaps(const D3DCAPS8& caps) {
  ChangeDefaults([&](AdapterSettings& s) { s.caps = caps; });
}

void SetDirect3DAvailable(bool available) {
  ChangeDefaults([&](AdapterSettings& s) { s.direct3dAvailable = available; });
}

void SetDeviceTypeRefused(D3DDEVTYPE type, bool refused) {
  ChangeDefaults([&](AdapterSettings& s) { s.SetDeviceTypeRefused(type, refused); });
}

void SetFormatSupported(D3DFORMAT format, bool supported) {
  ChangeDefaults([&](AdapterSettings& s) { s.SetFormatSupported(format, supported); });
}

void SetPoolRefused(D3DPOOL pool, bool refused) {
  ChangeDefaults([&](AdapterSettings& s) { s.SetPoolRefused(pool, refused); });
}

void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes) {
  ChangeDefaults([&](AdapterSettings& s) { s.modes = modes; });
}

void ForceDeviceLost(HWND window, bool lost) { SoftDevice::SetLossCause(window, SoftDevice::LossCause::Forced, lost); }

void ResetAll() {
  SetDefaultAdapterSettings(AdapterSettings());
  SoftDevice::SetLossCause(nullptr, SoftDevice::LossCause::Forced, false);
  SoftDevice::SetLossCause(nullptr, SoftDevice::LossCause::Minimized, false);
}

}  // namespace platform::d3d8::testing
