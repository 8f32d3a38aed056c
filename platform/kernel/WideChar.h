// UTF-16 text at the edges that speak it (the movie layer takes its file name so): the system's
// ANSI code page is CP932, and host names it cannot spell come through the escapes of
// platform/text unchanged.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

#define CP_ACP 0u

// As the system call: length -1 converts up to and with the terminating zero; a buffer size of
// 0 answers the length needed. 0 for a conversion that fails or does not fit.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outLength);

namespace platform {

// UTF-16 (up to its zero) to CP932; false when it names no character or has a lone surrogate.
bool WideToCp932(LPCWSTR text, std::string* cp932);

}  // namespace platform
