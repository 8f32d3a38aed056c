// Inside the GDI area: walking code page 932 text character by character.
#pragma once

#include "platform/text/Cp932.h"

namespace platform::gdi {

// Calls visit(code) for each character of count bytes: (lead << 8) | trail for a double-byte
// character, the byte itself otherwise. A lead byte without its trail inside count stands
// alone, so nothing past count is ever read.
template <typename Visit>
void ForEachCharacter(const char* text, int count, Visit visit) {
  for (int i = 0; i < count;) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (IsShiftJisLeadByte(byte) && i + 1 < count) {
      visit((unsigned{byte} << 8) | static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      visit(unsigned{byte});
      ++i;
    }
  }
}

}  // namespace platform::gdi
