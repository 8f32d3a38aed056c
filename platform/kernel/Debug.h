// Debugger output and Win32-style formatting.
#pragma once

#include <cstdarg>

#include "platform/kernel/Types.h"

// Copies the text, converted to UTF-8, to stderr when VELMORA_DEBUG_OUTPUT is set.
void OutputDebugStringA(LPCSTR text);

// Formats with the wvsprintf rules: %[-][#][0][width][.precision][h|l|ll|I64]type, types
// c C d i u x X s S p (C, S, lc and ls take 16-bit wide characters, written as Shift-JIS); no
// floating point and no '*'; any other character after '%' is written as it stands. At most 1024
// characters are written, plus the terminator. Answers the number of characters written.
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
