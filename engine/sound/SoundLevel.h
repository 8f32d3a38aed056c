// The game's sound levels: volume 0..1000 and pan -1000..1000, mapped onto the buffers' 1/100 dB
// by a logarithmic curve (level L -> -10000 + 10000 x ln(L + 1) / ln(1001), truncated) and its
// mirror for the pan.
#pragma once

// |level| clamped to 0..1000; 0 gives -10000 and 1000 gives 0 exactly.
int SoundVolumeFromLevel(int level);
// 0 gives 0, +-1000 give +-10000; pan(L) = -sign(L) x volume(1000 - |L|).
int SoundPanFromLevel(int level);
// The first level whose volume is at or above the value (0 for a value above 0).
int SoundLevelFromVolume(int volume);
// The first level (by magnitude) whose pan reaches the value on its side; 0 for 0.
int SoundLevelFromPan(int pan);
