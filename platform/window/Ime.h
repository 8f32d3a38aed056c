// The input method's per-window context. Every window starts with its own context; engine
// windows detach it at creation and give it back to the text box that needs it.
//
// A context that is attached to a window and open takes the desktop's input method through
// SDL's text input: SDL's editing events become the composition messages and its committed
// text the result string, in Shift-JIS, sent to the window as its pump translates them.
#pragma once

#include "platform/kernel/Types.h"

VELMORA_DECLARE_HANDLE(HIMC);

#define WM_IME_STARTCOMPOSITION 0x010Du
#define WM_IME_ENDCOMPOSITION 0x010Eu
#define WM_IME_COMPOSITION 0x010Fu
#define WM_IME_SETCONTEXT 0x0281u
#define WM_IME_NOTIFY 0x0282u

// Parts of the composition string (flags of WM_IME_COMPOSITION's lParam and the index of
// ImmGetCompositionStringA).
#define GCS_COMPSTR 0x0008u
#define GCS_CURSORPOS 0x0080u
#define GCS_RESULTSTR 0x0800u

#define NI_COMPOSITIONSTR 0x0015u
#define CPS_CANCEL 0x0004u

#define CFS_DEFAULT 0x0000u
#define CFS_FORCE_POSITION 0x0020u

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};

// Associates the context with the window (null detaches) and answers the previous one.
HIMC ImmAssociateContext(HWND window, HIMC context);
// The context attached to the window; null while it is detached.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
// Only NI_COMPOSITIONSTR with CPS_CANCEL: the running composition is dropped without a result.
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
// GCS_COMPSTR and GCS_RESULTSTR: the string's byte length, and with a buffer its bytes (at most
// bufferBytes, no terminating zero); GCS_CURSORPOS: the cursor's byte offset in the
// composition string. Negative for another index or no context.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD bufferBytes);
