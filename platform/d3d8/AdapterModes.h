// What the window layer tells the adapter when the display comes up: the mode list it offers
// (the desktop mode itself goes through SetDesktopMode of D3D8Testing.h), and the play tests'
// environment hook.
#pragma once

#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);

// VELMORA_TEST_REFUSE_DEVICES ("HAL,SW,REF", any of them) refuses those device types, so a play
// test can run the real program without Direct3D. Read once; nothing when it is not set.
void ApplyTestEnvironment();

}  // namespace platform::d3d8
