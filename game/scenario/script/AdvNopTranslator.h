// Types 0 and 1: commands that only stand in the flow. Besides the first step they do nothing
// and go on; type 0 also serves every type outside the table.
#pragma once

#include <span>

#include "game/scenario/script/AdvTranslatorTable.h"

class CAdvNopTranslator : public CAdvTranslator {
 public:
  int Execute(CAdvCommand* command) override;
};

// This family's rows of the command table.
std::span<const AdvTranslatorRow> AdvNopTranslatorRows();
