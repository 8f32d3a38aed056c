// The process's command line and module path in their Windows shapes.
#pragma once

#include "platform/kernel/Types.h"

// The command line as one string: the program's arguments joined by single spaces, each one
// that is empty or holds a space put in double quotes, in Shift-JIS.
LPSTR GetCommandLineA();

// The full path of the running program on drive Z: ("Z:\home\me\velmora"); hModule must be null
// (the program itself). Answers the length copied; when the buffer is too small the path is cut
// to size - 1 characters, size is answered and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

namespace platform {

// main hands its arguments over before anything asks for the command line. Without it the
// arguments are read from /proc/self/cmdline.
void SetCommandLineFromArgs(int argc, char** argv);
// Test seam: the command line exactly as given.
void SetCommandLine(const char* commandLine);

}  // namespace platform
