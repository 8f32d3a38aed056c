#include "game/scenario/script/AdvNopTranslator.h"

int CAdvNopTranslator::Execute(CAdvCommand* command) {
  AdvTranslatorPrologue(command, GetScene());
  return kAdvDoneGoOn;
}

std::span<const AdvTranslatorRow> AdvNopTranslatorRows() {
  // Two objects of one class, as every slot owns its own translator.
  static const AdvTranslatorRow kRows[] = {
      {0, MakeAdvTranslator<CAdvNopTranslator>},
      {1, MakeAdvTranslator<CAdvNopTranslator>},
  };
  return kRows;
}
