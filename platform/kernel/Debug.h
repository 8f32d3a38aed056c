// Debugger output and Win32-style formatting.
#pragma once

#include <cstdarg>

#include "platform/kernel/Types.h"

// Copies the text, converted to UTF-8, to stderr when VELMORA_DEBUG_OUTPUT is set.
void OutputDebugStringA(LPCSTR text);

namespace platform {
// Test seam: every text given to OutputDebugStringA (the engine's log lines) also goes to the
// hook, on the thread that logs it, whether or not VELMORA_DEBUG_OUTPUT is set. Null removes it.
using DebugOutputHook = void (*)(LPCSTR text);
void SetDebugOutputHook(DebugOutputHook hook);

// The play tests' trace of a run's named points (scenes made, flow states), printf-style,
// Shift-JIS: with VELMORA_TEST_TRACE naming a file (read once) each line is appended to it in
// UTF-8 and handed to the hook above, so an input script can wait for it. Never in log.txt;
// nothing at all without the variable.
void TestTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace platform

// Formats with the wvsprintf rules: %[-][#][0][width][.precision][h|l|ll|I64]type, types
// c C d i u x X s S p (C, S, lc and ls take 16-bit wide characters, written as Shift-JIS); no
// floating point and no '*'; any other character after '%' is written as it stands. At most 1024
// characters are written, plus the terminator. Answers the number of characters written.
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
