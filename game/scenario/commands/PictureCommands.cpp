#include "game/scenario/commands/AdvCommands.h"

bool RegisterPictureCommands() { return true; }
