// The record of the entry function's arguments for the whole run. Built first and destroyed
// last: it splits the command line and runs the start-up hooks (the program registers the CPU
// renderer's blend tables among them, so they are built before any thread that draws starts);
// its destructor stops every engine thread and runs the shutdown hooks.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/Types.h"

class CStartup {
 public:
  CStartup(HINSTANCE instance, HINSTANCE prevInstance, LPSTR commandLine, int showCommand);
  ~CStartup();
  CStartup(const CStartup&) = delete;
  CStartup& operator=(const CStartup&) = delete;

  // These read the published record: valid from its construction until its shutdown hooks ran
  // (null, 0 or "" outside that time).
  static HINSTANCE GetInstanceHandle();
  static HINSTANCE GetPrevInstance();
  static LPSTR GetCommandLine();
  static int GetShowCommand();
  // The number of arguments, the program path included (0 for an empty command line).
  static int GetArgumentCount();
  // A copy of the argument; "" when the index is not below the count.
  static std::string GetArgument(int index);

  // The quote-aware split: a quoted argument ends at a quote followed by a space or the end
  // (other quotes stay in it; without such a quote it runs to the end, opening quote included);
  // every single space separates, so two spaces make an empty argument.
  static std::vector<std::string> SplitCommandLine(const char* line);

 private:
  HINSTANCE m_hInstance;
  HINSTANCE m_hPrevInstance;
  LPSTR m_CommandLine;
  int m_ShowCommand;
  std::vector<std::string> m_Arguments;
};
