// GDI colour values: 0x00BBGGRR, red in the low byte.
#pragma once

#include "platform/kernel/Types.h"

typedef DWORD COLORREF;

// RGB itself is a kernel type macro (platform/kernel/Types.h).
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
