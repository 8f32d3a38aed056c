#include "game/scenario/commands/AdvCommands.h"

bool RegisterSoundCommands() { return true; }
