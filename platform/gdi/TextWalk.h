// Inside the GDI area: walking code page 932 text character by character.
#pragma once

namespace platform::gdi {

inline bool IsLeadByte(unsigned byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Calls visit(code) for each character of count bytes: (lead << 8) | trail for a double-byte
// character, the byte itself otherwise. A lead byte without its trail inside count stands
// alone, so nothing past count is ever read.
template <typename Visit>
void ForEachCharacter(const char* text, int count, Visit visit) {
  for (int i = 0; i < count;) {
    unsigned byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte) && i + 1 < count) {
      visit((byte << 8) | static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      visit(byte);
      ++i;
    }
  }
}

}  // namespace platform::gdi
