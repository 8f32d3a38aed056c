// Device-dependent objects: the notices a resource receives around a device loss, the base
// that finds the calling thread's device, and the process-wide registry that passes the
// notices on per window, in registration order.
#pragma once

#include <utility>
#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/kernel/Types.h"

class CD3DDevice;
class CD3DDeviceCaps;

class ID3DDeviceResource {
 public:
  // The device is lost or about to be reset: release the Direct3D objects, keep what is needed
  // to make them again. A second notice without a reset in between must do nothing.
  virtual void OnLostDevice() = 0;
  // The device is usable again: make the objects again from what was kept.
  virtual void OnResetDevice() = 0;
  // The device is being destroyed: release for good.
  virtual void OnDestroyDevice() = 0;
  virtual ~ID3DDeviceResource() = default;
};

class CD3DResource {
 public:
  virtual ~CD3DResource() = default;
  // The device and capabilities of the calling thread's window, or null.
  static CD3DDevice* GetDevice();
  static CD3DDeviceCaps* GetCaps();
};

CD3DDevice* GetD3DResourceDevice();
CD3DDeviceCaps* GetD3DResourceCaps();

class CD3DResourceRegistry {
 public:
  CD3DResourceRegistry() = default;
  virtual ~CD3DResourceRegistry() = default;
  CD3DResourceRegistry(const CD3DResourceRegistry&) = delete;
  CD3DResourceRegistry& operator=(const CD3DResourceRegistry&) = delete;

  // Both are ignored while a notice is being passed on, so a resource that releases or makes
  // itself again in its handler keeps its one place in the list.
  void Register(ID3DDeviceResource* resource, HWND window);
  // Removes the first entry naming the resource, whatever its window.
  void Unregister(ID3DDeviceResource* resource);

  void OnLostDevice(HWND window);
  void OnResetDevice(HWND window);
  void OnDestroyDevice(HWND window);

  // Entries listed, all or of one resource (tests).
  size_t GetCount();
  size_t CountOf(ID3DDeviceResource* resource);

 private:
  void _Broadcast(HWND window, void (ID3DDeviceResource::*notice)());

  std::vector<std::pair<ID3DDeviceResource*, HWND>> m_Entries;
  bool m_Broadcasting = false;
  CCriticalSection m_Lock;
};

CD3DResourceRegistry& GetD3DResourceRegistry();

// The form every resource uses: registered for the calling thread's window.
void RegisterD3DResource(ID3DDeviceResource* resource);
void UnregisterD3DResource(ID3DDeviceResource* resource);
