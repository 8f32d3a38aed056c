// Shift-JIS (code page 932) <-> UTF-8 at the platform's edges.
//
// Host names may hold characters CP932 cannot (an accented letter, an emoji) or bytes that are
// no UTF-8 at all. Each of those becomes a pair of characters from CP932's user-defined area
// (lead bytes 0xF0-0xF9), which the reverse conversion turns back, so every host path reaches
// the engine and comes back unchanged. Characters that CP932 holds only through a lossy mapping
// (U+00A5 would come back as '\') and the user-defined characters themselves are escaped too.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Shift-JIS lead bytes: the byte after one belongs to the same character, whatever its value
// (a trail byte may be '\\', '/', ' ' or '\r'), so every walk over Shift-JIS text asks this.
constexpr bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, char32_t c);

// Exact conversions for names and paths. False, with a line on stderr, when the conversion
// cannot be made: no CP932 converter on the system, or Shift-JIS bytes that name no character.
bool Cp932ToUtf8(std::string_view cp932, std::string* utf8);
bool Utf8ToCp932(std::string_view utf8, std::string* cp932);

// For text that is only shown: what does not convert becomes '?'.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The Unicode character of one code: a single byte, or (lead << 8) | trail. 0 when the code
// names no character (a lead byte alone, a bad trail byte, anything but ASCII without a
// converter).
char32_t DecodeCp932Character(unsigned code);

}  // namespace platform
