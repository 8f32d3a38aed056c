// The command line of a tool that takes a fixed count of arguments (a folder, a program, or none):
// asked for help, or handed an option it does not know, it answers before it writes anything.
#pragma once

// Looks at argv before the tool does anything. --help or -h anywhere prints usage on stdout and
// the tool ends with 0; any other word starting with '-' is refused on stderr, with usage, and so
// is any count of arguments but operands: the tool ends with 2. Answers true when the tool goes
// on; otherwise *status is what it ends with.
bool CheckToolArguments(int argc, const char* const* argv, const char* name, const char* usage, int* status,
                        int operands = 1);
