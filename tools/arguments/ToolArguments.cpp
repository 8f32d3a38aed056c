/*
 * Checks a tool's command line in three steps, help, then unknown options, then the operand count,
 * and stops at the first that settles the outcome.
 */
#include "tools/arguments/ToolArguments.h"

#include <cstdio>
#include <cstring>

bool CheckToolArguments(int argc, const char* const* argv, const char* name, const char* usage, int* status,
                        int operands) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      *status = 0;
      return false;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "%s: unknown option %s\n%s", name, argv[i], usage);
      *status = 2;
      return false;
    }
  }
  // argc counts the program's own name too, so one operand means argc is 2.
  if (argc != operands + 1) {
    std::fputs(usage, stderr);
    *status = 2;
    return false;
  }
  return true;
}
