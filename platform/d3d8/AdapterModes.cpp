#include "platform/d3d8/AdapterModes.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/d3d8/D3D8Testing.h"

namespace platform::d3d8 {

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes) { testing::SetDisplayModes(modes); }

void ApplyTestEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* refused = std::getenv("VELMORA_TEST_REFUSE_DEVICES");
    if (refused == nullptr) return;
    if (std::strstr(refused, "HAL") != nullptr) testing::SetDeviceTypeRefused(D3DDEVTYPE_HAL, true);
    if (std::strstr(refused, "SW") != nullptr) testing::SetDeviceTypeRefused(D3DDEVTYPE_SW, true);
    if (std::strstr(refused, "REF") != nullptr) testing::SetDeviceTypeRefused(D3DDEVTYPE_REF, true);
  });
}

}  // namespace platform::d3d8
