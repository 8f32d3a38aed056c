#include "game/scenario/commands/AdvCommands.h"

bool RegisterAdvCommands() {
  static const bool registered = [] {
    bool ok = RegisterTalkCommands();
    ok = RegisterPictureCommands() && ok;
    ok = RegisterSoundCommands() && ok;
    return ok;
  }();
  return registered;
}
