// What the parts of the DirectSound area tell each other: the faults the tests set and the
// counters they read. Internal to platform/dsound.
#pragma once

namespace platform {

bool AudioOpenFails();
void CountAudioOpen();
bool NotifyQueryFails();
void CountSoundBuffer(int change);

}  // namespace platform
