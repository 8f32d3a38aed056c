/*
 * Adds the three families' rows to the translator table, each behind its own function-local
 * static, so a repeated call returns the first result.
 */
#include "game/scenario/commands/AdvCommands.h"

namespace {

// A family's rows, added to the table once per process.
template <std::span<const AdvTranslatorRow> (*Rows)()>
bool RegisterRowsOnce() {
  static const bool registered = CAdvTranslatorTable::AddRows(Rows());
  return registered;
}

}  // namespace

bool RegisterTalkCommands() { return RegisterRowsOnce<TalkCommandRows>(); }
bool RegisterPictureCommands() { return RegisterRowsOnce<PictureCommandRows>(); }
bool RegisterSoundCommands() { return RegisterRowsOnce<SoundCommandRows>(); }

bool RegisterAdvCommands() {
  static const bool registered = [] {
    bool ok = RegisterTalkCommands();
    // The call stands before "&& ok", so a refused family does not keep the later ones from
    // registering.
    ok = RegisterPictureCommands() && ok;
    ok = RegisterSoundCommands() && ok;
    return ok;
  }();
  return registered;
}
