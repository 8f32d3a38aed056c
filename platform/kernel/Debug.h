// Debugger output and Win32-style formatting.
#pragma once

#include <cstdarg>

#include "platform/kernel/Types.h"

// Copies the text, converted to UTF-8, to stderr when VELMORA_DEBUG_OUTPUT is set.
void OutputDebugStringA(LPCSTR text);

// Formats with the wvsprintf rules: no floating-point conversions, at most 1024 characters
// written (plus the terminator). Answers the number of characters written.
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
