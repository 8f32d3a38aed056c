// The work hub's help-line files as cfg\bell_tutorial.txt hands them over: read through the file
// layer (the 100-line bound included), every line filled with numbers, names and too few values,
// and every help line of the hub composed for a few sets of numbers.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/shell/data/ParamBlock.h"
#include "game/week/hub/BellHelpLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("cfg\\bell_tutorial.txt", data, size);
  CHelpLineTable table;
  table.Load("cfg\\bell_tutorial.txt");
  const std::vector<HelpValue> values = {std::string("ロミカ"), -2147483647 - 1, std::string(), 99};
  for (int k = 0; k < table.Count(); ++k) {
    const std::string& line = table.Line(k);
    (void)FormatHelpLine(line, values);
    (void)FormatHelpLine(line, {});
  }
  CParamBlock params;
  for (int round = 0; round < 3; ++round) {
    params.m_TotalPoints = round == 0 ? 0 : round == 1 ? 2600 : -5;
    params.m_PartTimeJobs = round * 80;
    params.m_JobValue = round == 2 ? -399 : 390;
    for (int f = 0; f < CParamBlock::kFriendCount; ++f) params.m_Experience[f] = round * 450;
    for (int n = -1; n <= 42; ++n) (void)ComposeHubHelpLine(table, params, n);
  }
  return 0;
}
