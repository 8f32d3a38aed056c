/*
 * Ties each object to its device and to a process-wide count of live objects. Construction counts
 * the object and, when registered, lists it with the device, while destruction undoes both.
 */
#include "platform/d3d8/DeviceChild.h"

#include <atomic>

#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8 {
namespace {
std::atomic<long> g_liveObjects{0};
std::atomic<long> g_devicesMade{0};
}  // namespace

void CountDeviceMade() { ++g_devicesMade; }

void CountLiveObject(int delta) { g_liveObjects += delta; }

namespace testing {
size_t LiveObjectCount() { return static_cast<size_t>(g_liveObjects.load()); }
size_t DevicesMade() { return static_cast<size_t>(g_devicesMade.load()); }
}  // namespace testing

DeviceChild::DeviceChild(SoftDevice* device, bool registered, bool blocksReset)
    : m_device(device), m_registered(registered && device != nullptr), m_blocksReset(blocksReset) {
  CountLiveObject(1);
  if (m_registered) m_device->RegisterChild(this);
}

DeviceChild::~DeviceChild() {
  // Orphan clears m_device, so an object that outlives its device skips this call and only lowers
  // the count.
  if (m_registered && m_device != nullptr) m_device->UnregisterChild(this);
  CountLiveObject(-1);
}

HRESULT DeviceChild::GetOwnerInterface(IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (m_device == nullptr) return D3DERR_INVALIDCALL;
  // The reference belongs to the caller, who has to release it.
  m_device->AddRef();
  *device = m_device;
  return D3D_OK;
}

}  // namespace platform::d3d8
