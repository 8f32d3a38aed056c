// Inside the GDI area: what text drawing needs of a device context, and what a context needs of
// fonts. The context side keeps a DcTextState per context, answers the two look-ups below,
// hands font handles in SelectObject and DeleteObject to the font side (IsFontHandle), and
// calls ReleaseTextState when a context goes away. Everything here runs under GdiLock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/gdi/GdiText.h"

namespace platform::gdi {

// One lock for the whole area: every call holds it for its run.
std::recursive_mutex& GdiLock();

struct DcTextState {
  HFONT font = nullptr;  // null: the stock font
  COLORREF textColor = 0x000000;
  COLORREF backColor = 0xFFFFFF;
  int backMode = OPAQUE;
};

// The pixel layouts of a DIB section.
enum class DibFormat { k555, k565, k24, k32 };

// The pixels of the bitmap a context has selected, rows from the top.
struct TextTarget {
  uint8_t* top = nullptr;  // first byte of the top row
  ptrdiff_t pitch = 0;     // bytes from one row to the one below (negative for bottom-up rows)
  int width = 0;
  int height = 0;
  DibFormat format = DibFormat::k32;
};

// Context side. Null / false for a handle that is not a live context; false also when the
// context has no pixels (the screen's, or a memory context without a DIB selected).
DcTextState* TextStateOf(HDC dc);
bool SelectedTarget(HDC dc, TextTarget* target);

// Font side.
bool IsFontHandle(HGDIOBJ object);
// Selects the font into the state and answers the font it replaces (the stock font at first).
HGDIOBJ SelectFont(DcTextState* state, HGDIOBJ font);
// False while some context has the font selected; stock fonts are never freed and answer true.
BOOL DeleteFont(HGDIOBJ font);
void ReleaseTextState(DcTextState* state);

}  // namespace platform::gdi
