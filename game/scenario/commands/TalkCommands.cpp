#include "game/scenario/commands/AdvCommands.h"

bool RegisterTalkCommands() { return true; }
