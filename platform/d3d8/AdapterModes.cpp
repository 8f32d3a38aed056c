#include "platform/d3d8/AdapterModes.h"

#include "platform/d3d8/D3D8Testing.h"

namespace platform::d3d8 {

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes) { testing::SetDisplayModes(modes); }

}  // namespace platform::d3d8
