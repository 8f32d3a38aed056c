// The script an event row of the flow suites' tables names: folder category_CCC, file sc_CCC_NNN.
#pragma once

#include <cstdio>
#include <string>

inline std::string EventScriptPath(int category, int number) {
  char path[64];
  std::snprintf(path, sizeof path, "scr\\category_%03d\\sc_%03d_%03d.txt", category, category, number);
  return path;
}
