// Base of the objects a device makes: they reach their device while it lives, the device
// finds them (to refuse a Reset while default-pool objects remain), and they are orphaned,
// not destroyed, when the device goes first.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class SoftDevice;

// Live objects of the whole family, for leak checks.
void CountLiveObject(int delta);
// Counts every device made, for the test seam.
void CountDeviceMade();

class DeviceChild {
 public:
  // registered: listed with the device (top-level objects); blocksReset: a default-pool object
  // that the application must release before Reset.
  DeviceChild(SoftDevice* device, bool registered, bool blocksReset);
  virtual ~DeviceChild();
  DeviceChild(const DeviceChild&) = delete;
  DeviceChild& operator=(const DeviceChild&) = delete;

  SoftDevice* Owner() const { return m_device; }
  bool BlocksReset() const { return m_blocksReset; }
  // The device is going away: forget it.
  virtual void Orphan() { m_device = nullptr; }

 protected:
  HRESULT GetOwnerInterface(IDirect3DDevice8** device);

 private:
  SoftDevice* m_device;
  bool m_registered;
  bool m_blocksReset;
};

}  // namespace platform::d3d8
