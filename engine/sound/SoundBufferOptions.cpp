/*
 * Gives access to the one shared set of buffer options.
 */
#include "engine/sound/SoundBufferOptions.h"

#include "engine/foundation/Singleton.h"

CSoundBufferOptions& GetSoundBufferOptions() { return EngineSingleton<CSoundBufferOptions>(); }
