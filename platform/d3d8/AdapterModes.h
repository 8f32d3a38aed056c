// What the adapter learns from the window layer when the display comes up or its depth changes:
// the desktop mode and the modes the window layer offers, so that both layers agree; and the play
// tests' environment hook.
#pragma once

namespace platform::d3d8 {

// Reads the desktop mode and the mode list through EnumDisplaySettingsA (16-bit modes as
// D3DFMT_R5G6B5, 32-bit ones as D3DFMT_X8R8G8B8) into the adapter.
void SyncAdapterWithDesktop();

// VELMORA_TEST_REFUSE_DEVICES ("HAL,SW,REF", any of them) refuses those device types, so a play
// test can run the real program without Direct3D. Read once; nothing when it is not set.
void ApplyTestEnvironment();

}  // namespace platform::d3d8
