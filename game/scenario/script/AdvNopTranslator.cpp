#include "game/scenario/script/AdvNopTranslator.h"

int CAdvNopTranslator::Execute(CAdvCommand* command) {
  AdvTranslatorPrologue(command, GetScene());
  return kAdvDoneGoOn;
}

std::span<const AdvTranslatorRow> AdvNopTranslatorRows() {
  // Two objects of one class, as every slot owns its own translator.
  static const AdvTranslatorRow kRows[] = {
      AdvRow<CAdvNopTranslator>(AdvCommandId::kFlow0),
      AdvRow<CAdvNopTranslator>(AdvCommandId::kFlow1),
  };
  return kRows;
}
