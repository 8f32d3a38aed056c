// The input method's per-window context. Every window starts with its own context; engine
// windows detach it at creation and give it back to the text box that needs it.
#pragma once

#include "platform/kernel/Types.h"

VELMORA_DECLARE_HANDLE(HIMC);

// Associates the context with the window (null detaches) and answers the previous one.
HIMC ImmAssociateContext(HWND window, HIMC context);
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
